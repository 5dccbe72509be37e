// What the batch mode reaches: every item of the interface file's menu bar,
// the runtime's own items included, and waits for a key that no step
// gives, which the runner answers with Escape instead of waiting for ever.

#include <algorithm>

#include "app_fixture.h"
#include "events/queues.h"
#include "text/screen.h"
#include "tools/log.h"
#include "windows/window.h"

using namespace apptest;

namespace {

int64_t Count(const std::vector<std::string>& lines, const std::string& line)
{
    return std::count(lines.begin(), lines.end(), line);
}

class BatchReach : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
};

TEST_F(BatchReach, RuntimeItemsOfTheInterfaceFileCanBeChosen)
{
    // The text window in front, its text copied; the copy is the screen's
    // text with CR between the lines.
    Batch({Menu("Fenster/Fenster 0 zeigen"), Menu("Bearbeiten/Bildschirmtext kopieren")});
    EXPECT_EQ(BatchHeadlessPlatform().pasteboardText(), "Operation = Neue Grafik");
    // The monochrome window in front, its picture copied.
    Batch({Menu("Fenster/Fenster 2 zeigen"), Menu("Bearbeiten/Fensterbild kopieren")});
    const std::optional<PlatformPicture> picture = BatchHeadlessPlatform().pasteboardPicture();
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->Width, 640);
    EXPECT_EQ(picture->Height, 400);

    // The window menu shows and hides windows.
    const struct {
        const char* item;
        int window;
        bool visible;
    } cases[] = {
        {"Fenster/Fenster 1 ausblenden", 1, false}, {"Fenster/Fenster 1 zeigen", 1, true},
        {"Fenster/Drucker zeigen", 9, true},        {"Fenster/Drucker ausblenden", 9, false},
        {"Fenster/Konsole zeigen", 10, true},       {"Fenster/Konsole ausblenden", 10, false},
    };
    for (const auto& c : cases) {
        Batch({Menu(c.item)});
        EXPECT_EQ(BatchHeadlessPlatform().windowStateOf(c.window).Visible, c.visible) << c.item;
    }

    // A window the program never set up cannot come to the front; the
    // runtime says so, as on the desktop.
    LogCapture log;
    Batch({Menu("Fenster/Fenster 5 zeigen")});
    EXPECT_TRUE(containsLine(log.lines(), "t_MenuEventHandler: Window #5 not initialized."));
    // A runtime item reaches the program as a menu event too, which it
    // logs and has no command for.
    EXPECT_TRUE(containsLine(log.lines(), "PictoframeMenu: Fenster-Menü, Menübefehl = Fenster 5 zeigen"));
    EXPECT_FALSE(
        containsLine(log.lines(), "RasterbenchBatchMain: There is no menu item \"Fenster/Fenster 5 zeigen\"."));
}

TEST_F(BatchReach, QuitEndsTheBatch)
{
    LogCapture log;
    EXPECT_EQ(Batch({Menu("Ablage/Beenden"), Menu("Bearbeiten/Kopieren")}), "Operation = Neue Grafik\n");
    const auto lines = log.lines();
    EXPECT_TRUE(containsLine(lines, "applicationWillTerminate: Called."));
    EXPECT_TRUE(containsLine(
        lines, "RasterbenchBatchMain: \"Ablage/Beenden\" ends the batch; the steps after it are skipped."));
    EXPECT_FALSE(containsLine(lines, "PictoframeMenu: Bearbeiten-Menü, Menübefehl = Kopieren"));
}

TEST_F(BatchReach, HelpListsEveryItemOfTheMenuBar)
{
    const std::string usage = RasterbenchUsage();
    for (const char* item :
         {"  Ablage/Neu\n", "  Bearbeiten/Bildschirmtext kopieren\n", "  Bearbeiten/Fensterbild kopieren\n",
          "  Fenster/Fenster 7 ausblenden\n", "  Fenster/Konsole zeigen\n", "  Ablage/Beenden\n",
          "  Fenstergröße/aRGB Fenster 1280 x 800\n"}) {
        EXPECT_NE(usage.find(item), std::string::npos) << item;
    }
    for (const std::string& command : RasterbenchMenuCommands())
        EXPECT_NE(usage.find("  " + command + "\n"), std::string::npos) << command;
}

// Keys that end in Ctrl-S make the next print pause the output, and the
// pause empties the key queue; a line input after it finds no keys. Each
// wait gets one Escape, logged, and the batch goes on.
TEST_F(BatchReach, WaitsWithoutKeysGetEscape)
{
    const std::string pause = "RasterbenchBatchMain: No key left to resume the paused output; Escape typed.";
    const std::string line = "RasterbenchBatchMain: No keys left for the line input; Escape typed.";
    const std::string key = "RasterbenchBatchMain: No key left for the key wait; Escape typed.";
    const std::string folder = makeTempFolder();
    ByteArray data(16 * 8, 1);
    const std::string gr = WriteGraphic(folder, "mono.gr", MakeGraphic(0, 16, 8, data));
    Batch({Open(gr)});
    const struct {
        const char* name;
        std::vector<BatchStep> steps;
        std::string lastLine;
        int64_t pauses, lineInputs;
    } cases[] = {
        {"a pause before a command without input",
         {Keys("\\x13"), Menu("Ablage/Neu")},
         "Operation = Neue Grafik",
         1,
         0},
        {"a pause before a line input",
         {Open(gr), Keys("1\\r\\x13"), Menu("Transformieren/Bildausschnitt freistellen")},
         "Operation = Bildausschnitt freistellen",
         1,
         1},
        {"a line input without keys",
         {Open(gr), Menu("Transformieren/Bildausschnitt freistellen")},
         "Operation = Bildausschnitt freistellen",
         0,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(LastLine(Batch(c.steps)), c.lastLine);
        EXPECT_EQ(Count(log.lines(), pause), c.pauses);
        EXPECT_EQ(Count(log.lines(), line), c.lineInputs);
        EXPECT_EQ(t_KeyWaitNow(), t_KeyWait::None);
        EXPECT_EQ(t_QueueLength(t_EventQueue), 0u);
    }
    // A plain key wait of the program.
    LogCapture log;
    std::string typed;
    OnProgramThread([&typed] { typed = t_WaitKey(0); });
    EXPECT_EQ(typed, "\x1b");
    EXPECT_EQ(Count(log.lines(), key), 1);
}

}  // namespace

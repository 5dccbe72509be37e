// The emulated memory, the window table, readiness, the window check, the
// number look-ups, the overview and the menus trimmed at start.

#include "windows/lifecycle.h"
#include "windows/runtime_fixture.h"

#include "windows/menus.h"
#include "windows/window_image.h"
#include "windows/window_init.h"

namespace {

using Lines = std::vector<std::string>;

PlatformMenuItem menuItem(const std::string& title, int64_t tag, bool separator = false)
{
    // Fields not set here keep their defaults.
    PlatformMenuItem item;
    item.Title = title;
    item.Tag = tag;
    item.Separator = separator;
    return item;
}

TEST_F(RuntimeTest, InitMemoryBuildsEverythingOnceAndTrimsTheMenus)
{
    LogCapture log;
    t_InitMemory();
    t_InitMemory();  // a second call does nothing and logs nothing
    const std::string notFound = "t_MenuItemIndex: Menu not found.";
    // The headless menu bar is German, so every English look-up misses.
    Lines expected = {"t_InitMemory: Start.",
                      notFound,
                      notFound,
                      notFound,
                      notFound,
                      notFound,
                      "t_MenuItemTitle: Menu not found.",
                      "t_MenuItemDelete: Menu not found.",
                      notFound,
                      notFound,
                      "*** Found Fenster Menu Item Vollbildmodus",
                      notFound,
                      "t_InitMemory: End."};
    // The whole list is compared, so the order of the look-ups counts too. A second run of the
    // set-up would repeat the Start and End lines.
    EXPECT_EQ(log.lines(), expected);
    EXPECT_TRUE(t_IsReady());

    EXPECT_EQ(t_param_highmemory.load(), 0xFFFFFF);
    // Untouched memory holds 255 from the first byte to the last. A window opened later still
    // starts black, so its block has to be cleared when it is opened.
    const uint8_t* m = t_MemoryBase();
    ASSERT_NE(m, nullptr);
    for (int64_t a : {int64_t(0), int64_t(0x10000), int64_t(0xFFFFFF), t_MemorySize - 1}) EXPECT_EQ(m[a], 255) << a;
    for (uint8_t n = 0; n < 8; ++n) {
        const t_Window& w = t_WindowRecord(n);
        EXPECT_FALSE(w.Initialized);
        // -1 means that no block is assigned; 0 could not, because it is a valid address.
        EXPECT_EQ(w.MemoryStart, -1);
        EXPECT_EQ(w.TextMemoryStart, -1);
        EXPECT_EQ(w.RefreshRate, 30);
        EXPECT_TRUE(w.VerticalBlank);
        EXPECT_EQ(w.TextRedirectOutput, 1);
        EXPECT_EQ(w.Font.HeaderSize, 16);
        EXPECT_EQ(w.Font.Identifier, t_FontIdentifier());
    }

    // The automatic edit items and one trailing separator are gone.
    std::vector<std::string> edit;
    // Separators are written as "-" so that the comparison below shows that exactly one is left at
    // the end.
    for (const auto& item : menuOf("Bearbeiten")) edit.push_back(item.Separator ? "-" : item.Title);
    EXPECT_EQ(edit, (Lines{"Kopieren", "Text kopieren", "Einsetzen", "-"}));
    EXPECT_EQ(menuOf("Fenster").size(), 2u);

    // The pasteboard's text view is prepared.
    auto pb = hp_.textViewState(PlatformTextWindow::Pasteboard);
    EXPECT_TRUE(pb.Configured);
    EXPECT_EQ(pb.FontName, "Menlo");
    EXPECT_EQ(pb.FontSize, 12);
    // The set-up was called from the test thread, yet its work on menus and views must reach the
    // platform on the main thread.
    EXPECT_EQ(hp_.offMainThreadCalls(), 0);
}

TEST_F(RuntimeTest, MenuActionTableHasTheRuntimeTags)
{
    ready();
    ASSERT_EQ(t_MenuActionCount, 37u);
    // The table holds the tags 200 to 231 at the indexes 0 to 31 and the tags 110 to 114 at 32 to
    // 36, which makes 37 entries. An unknown tag such as 115 gives -1.
    EXPECT_EQ(t_MenuActionIndex(200), 0);
    EXPECT_EQ(t_MenuActionIndex(231), 31);
    EXPECT_EQ(t_MenuActionIndex(110), 32);
    EXPECT_EQ(t_MenuActionIndex(114), 36);
    EXPECT_EQ(t_MenuActionIndex(0), -1);
    EXPECT_EQ(t_MenuActionIndex(115), -1);
    for (int64_t i = 0; i < static_cast<int64_t>(t_MenuActionCount); ++i) {
        const t_MenuAction a = t_MenuActionAt(i);
        // At the start each entry's action equals its own tag, and no title or path is set.
        EXPECT_EQ(a.Tag, a.Action);
        EXPECT_TRUE(a.Title.empty() && a.FilePath.empty());
    }
}

// An index outside the table reads an empty record and changes nothing.
TEST_F(RuntimeTest, MenuActionsOutsideTheTableAreRefused)
{
    ready();
    t_MenuAction changed;
    // No entry has the tag 999, so looking it up at the end shows whether any of the refused calls
    // stored something.
    changed.Tag = 999;
    changed.Title = "x";
    // One below the first index, one above the last (36), and the smallest possible value.
    for (const int64_t index : {int64_t{-1}, int64_t{37}, INT64_MIN}) {
        SCOPED_TRACE(index);
        LogCapture log;
        EXPECT_EQ(t_MenuActionAt(index).Tag, 0);
        EXPECT_FALSE(t_SetMenuAction(index, changed));
        // Setting a path outside the table is refused silently, which is why three calls leave
        // only two lines.
        t_SetMenuActionPath(index, "/tmp/x.gr");
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"t_MenuActionAt: Index out of range.",
                                                         "t_SetMenuAction: Index out of range."}));
    }
    EXPECT_EQ(t_MenuActionIndex(999), -1);
    for (int64_t i = 0; i < static_cast<int64_t>(t_MenuActionCount); ++i)
        EXPECT_TRUE(t_MenuActionAt(i).FilePath.empty());
}

TEST_F(RuntimeTest, MenuOperationsReportMissingMenusAndPositions)
{
    ready();
    // Replaces the whole menu bar: one menu is empty, one has two items, and "Fenster" is now
    // absent, which the cases below rely on.
    hp_.setMenuBar({{"Leer", {}}, {"Ablage", {menuItem("Neu", 7), menuItem("", 0, true)}}});
    struct Case {
        std::function<void()> call;
        std::string line;
    };
    // Position 65535 stands for the last item, so it is out of range only in an empty menu.
    // Position 2 is one past the end of "Ablage", and -1 is not accepted as a way to name the last
    // item.
    std::vector<Case> cases = {
        {[] { t_MenuItemDelete("Leer", 65535); }, "t_MenuItemDelete: Item position out of range"},
        {[] { t_MenuItemDelete("Ablage", 2); }, "t_MenuItemDelete: Item position out of range"},
        {[] { t_MenuItemDelete("Ablage", -1); }, "t_MenuItemDelete: Item position out of range"},
        {[] { t_MenuItemDelete("Fenster", 0); }, "t_MenuItemDelete: Menu not found."},
        {[] { EXPECT_EQ(t_MenuItemTitle("Ablage", -1), ""); }, "t_MenuItemTitle: Item position out of range"},
        {[] { EXPECT_EQ(t_MenuItemTitle("Fenster", 0), ""); }, "t_MenuItemTitle: Menu not found."},
        {[] { EXPECT_EQ(t_MenuItemIndex("Fenster", "Vollbildmodus"), -2); }, "t_MenuItemIndex: Menu not found."},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // Each call may write exactly one line; the capture is new for each case, so no line
        // carries over.
        c.call();
        EXPECT_EQ(log.lines(), Lines{c.line});
    }
    EXPECT_EQ(menuOf("Ablage").size(), 2u);  // nothing was removed

    LogCapture log;
    EXPECT_EQ(t_MenuItemIndex("Ablage", "Neu"), 0);
    // -1 means that the menu exists without such an item; a missing menu gives -2 in the cases
    // above.
    EXPECT_EQ(t_MenuItemIndex("Ablage", "Alt"), -1);
    EXPECT_EQ(t_MenuItemTitle("Ablage", 0), "Neu");
    EXPECT_EQ(t_MenuItemTitle("Ablage", 65535), "");  // a separator has no title
    // Removes the last item, here the separator, so that only "Neu" stays.
    t_MenuItemDelete("Ablage", 65535);
    EXPECT_EQ(menuOf("Ablage").size(), 1u);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(hp_.offMainThreadCalls(), 0);
}

TEST_F(RuntimeTest, EnglishMenuBarReportsTheGermanLookUps)
{
    // The reverse of the German menu bar: both menus have English names, so the German look-ups
    // are the ones that miss.
    hp_.setMenuBar({{"Edit", {menuItem("Copy", 110), menuItem("Special Characters\u2026", 0)}},
                    {"Window", {menuItem("Tile Window to Left of Screen", 0)}}});
    LogCapture log;
    // Builds the memory on its first call, which trims the menus and writes the lines below.
    t_MemoryReady();
    const std::string notFound = "t_MenuItemIndex: Menu not found.";
    Lines expected = {"t_InitMemory: Start.",
                      notFound,
                      notFound,
                      notFound,
                      notFound,
                      notFound,
                      "t_MenuItemTitle: Menu not found.",
                      "t_MenuItemDelete: Menu not found.",
                      notFound,
                      "*** Found Window Menu Item Tile Window to Left of Screen",
                      notFound,
                      notFound,
                      "t_InitMemory: End."};
    EXPECT_EQ(log.lines(), expected);
    // "Copy" stays because it belongs to the program, while the special characters item is
    // removed. The window menu loses its only item and ends up empty.
    ASSERT_EQ(menuOf("Edit").size(), 1u);
    EXPECT_EQ(menuOf("Edit")[0].Title, "Copy");
    EXPECT_TRUE(menuOf("Window").empty());
}

TEST_F(RuntimeTest, FreshOverviewHasTheTopAndTheProgramLine)
{
    ready();
    // The prefix goes before each line, lines are separated by a carriage return, and none follows
    // the last one. The size is 0x1000000 / 1024 = 16384 K, written with a dot between the
    // thousands.
    EXPECT_EQ(t_MemoryOverview("// "),
              "// 00FF.FFFF           = Oberste Speicheradresse (t_param_topMemory) (16.384 K)\r"
              "// 0000.0000-00FF.FFFF : Freier Anwenderspeicher (t_param_highmemory) (16.384 K)");
}

TEST_F(RuntimeTest, OverviewIsTheFirstCallOfAProgram)
{
    // Without t_InitMemory before, the overview builds the memory itself.
    LogCapture quiet;
    std::string overview = t_MemoryOverview("");
    EXPECT_TRUE(t_IsReady());
    EXPECT_EQ(overview.substr(0, 9), "00FF.FFFF");
}

TEST_F(RuntimeTest, WindowCheckMessages)
{
    struct Case {
        uint8_t n;
        bool initialise;
        std::string line;
    };
    ready();
    {
        // The capture ends with this block, so the messages of opening window 2 stay out of the
        // logs checked below.
        LogCapture quiet;
        t_InitWindow(2, 8, false, 64, 64, 0, 0, t_EmptyFont(), true);
        settleUpdateProcess();
    }
    // Numbers such as 8 and 255 fail because they are no graphic windows; 3 is one, but only
    // window 2 has been opened.
    std::vector<Case> cases = {
        {8, false, "t_ColorBorder: Window is not a graphic window."},
        {255, false, "t_ColorBorder: Window is not a graphic window."},
        {3, false, "t_ColorBorder: Window #3 not initialized."},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(t_CheckWindow("t_ColorBorder", c.n));
        EXPECT_EQ(log.lines(), Lines{c.line});
    }
    LogCapture log;
    // A check that succeeds writes nothing, so the two lines below come from the two calls that
    // follow.
    EXPECT_TRUE(t_CheckWindow("g_GotoXY", 2));
    EXPECT_FALSE(t_CheckGraphicWindow("g_GotoXY", 3));
    // With the runtime ready, a graphic window that was never opened is reported; compare
    // CheckBeforeReadyReportsUninitialised, where the same request stays silent.
    EXPECT_FALSE(t_WindowImage(3).has_value());
    EXPECT_EQ(log.lines(), (Lines{"g_GotoXY: Graphic window #3 not initialized.",
                                  "t_WindowImage: Graphic window #3 not initialized."}));
}

TEST_F(RuntimeTest, CheckBeforeReadyReportsUninitialised)
{
    LogCapture log;
    EXPECT_FALSE(t_CheckWindow("t_Print", 0));
    EXPECT_FALSE(t_WindowImage(0).has_value());  // not ready: no message at all
    EXPECT_EQ(log.lines(), Lines{"t_Print: Window #0 not initialized."});
}

TEST_F(RuntimeTest, WindowNumbersOfPlatformWindows)
{
    ready();
    // Goes there and back for each number: 0 to 7 are the program windows, 8 to 12 the named ones.
    for (uint8_t n = 0; n <= 12; ++n) {
        PlatformWindow w = t_WindowOfNumber(n);
        ASSERT_TRUE(w) << int(n);
        EXPECT_EQ(t_WindowNumber(w), n);
    }
    EXPECT_FALSE(t_WindowOfNumber(13));
    EXPECT_FALSE(t_WindowOfNumber(255));
    // 255 is the answer for a window that has no number, whether it is a stray one or an empty
    // handle.
    EXPECT_EQ(t_WindowNumber(hp_.addStrayWindow()), 255);
    EXPECT_EQ(t_WindowNumber(PlatformWindow{}), 255);
    // 7 is the last number with a program view; 8 is already a text window.
    EXPECT_TRUE(t_ViewOfWindow(7));
    EXPECT_FALSE(t_ViewOfWindow(8));

    // Missing outlets are skipped.
    PlatformWindow printer = t_WindowOfNumber(9);
    hp_.removeNamedWindow(PlatformNamedWindow::VirtualPrinter);
    EXPECT_FALSE(t_WindowOfNumber(9));
    EXPECT_EQ(t_WindowNumber(printer), 255);
    hp_.removeProgramView(3);
    EXPECT_FALSE(t_ViewOfWindow(3));
    // A program window is found through its view, so without the view the window is gone as well.
    EXPECT_FALSE(t_WindowOfNumber(3));
    EXPECT_EQ(hp_.offMainThreadCalls(), 0);
}

TEST_F(RuntimeTest, SecondCallerWaitsUntilTheMemoryIsReady)
{
    // Two threads ask at once; whichever loses must not see a half-built
    // memory.
    std::atomic<int> sawReady{0};
    LogCapture quiet;
    std::thread a([&] {
        t_MemoryReady();
        // Tag 114 is in the last entry of the menu action table, at index 36, so a table that is
        // only partly filled would fail here even if the ready flag were already set.
        if (t_IsReady() && t_MenuActionIndex(114) == 36) ++sawReady;
    });
    std::thread b([&] {
        t_MemoryReady();
        if (t_IsReady() && t_MenuActionIndex(114) == 36) ++sawReady;
    });
    a.join();
    b.join();
    EXPECT_EQ(sawReady.load(), 2);
    auto lines = quiet.lines();
    // Both threads write to the same capture; a single Start line shows that only one of them
    // built the memory.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "t_InitMemory: Start."), 1);
}

}  // namespace

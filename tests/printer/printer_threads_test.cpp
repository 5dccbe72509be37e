#include "printer/printer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "seam/platform.h"
#include "tools/log.h"
#include "tools/numbers.h"

namespace {

constexpr PlatformTextWindow kPrinter = PlatformTextWindow::VirtualPrinter;

class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installplatform(&hp_);
        p_StopPrinterForTesting();
    }
    void TearDown() override
    {
        LogCapture quiet;
        p_StopPrinterForTesting();
        installplatform(nullptr);
    }
    // Waits (up to 20 s: a loaded machine may hold the update process back
    // for long) until the printer's view shows the text.
    bool waitForView(const std::string& text)
    {
        for (int i = 0; i < 2000; ++i) {
            if (hp_.textViewState(kPrinter).Text == text) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // The process notes the time of an update just after it has shown the
    // text, so a test that has seen the text may still read the note of the
    // update before. Waits (up to 20 s) until the note differs from before
    // and returns it.
    static int64_t waitForTimeNoteAfter(int64_t before)
    {
        for (int i = 0; i < 2000 && p_PrinterLastUpdate() == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return p_PrinterLastUpdate();
    }
    HeadlessPlatform hp_;
};

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

TEST_F(PrinterTest, InitPreparesViewAndStartsOneProcess)
{
    LogCapture log;
    hp_.setTextViewText(kPrinter, "old");  // as if left from before
    p_Print("dropped");
    p_InitPrinter();
    const auto state = hp_.textViewState(kPrinter);
    EXPECT_EQ(state.Ruler, rulerstring(160, false, true));
    ASSERT_EQ(state.Ruler.size(), 160u);
    EXPECT_EQ(state.Ruler.front(), 'L');
    EXPECT_EQ(state.Ruler.back(), 'R');
    EXPECT_TRUE(state.Configured);
    EXPECT_EQ(state.FontName, "Menlo");
    EXPECT_EQ(state.FontSize, 12);
    EXPECT_EQ(state.Text, "");
    EXPECT_TRUE(p_PrinterText().empty());

    p_SetPrinter("something");
    p_InitPrinter();  // again: empties the view, starts nothing
    EXPECT_EQ(p_GetPrinter(), "");
    // The process logs its start on its own thread, at a moment no sleep can
    // promise; wait (bounded) for that line instead.
    auto starts = [&log] {
        int count = 0;
        for (const std::string& line : log.lines())
            if (startsWith(line, "p_PrinterAutoUpdateProcess: Start as thread #")) ++count;
        return count;
    };
    for (int i = 0; i < 2000 && starts() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(starts(), 1);
    EXPECT_TRUE(p_PrinterProcessRunning());
}

TEST_F(PrinterTest, PrintedTextReachesTheViewAtMostEvery101Ms)
{
    LogCapture quiet;
    p_InitPrinter();
    p_Print("Hallo ");
    ASSERT_TRUE(waitForView("Hallo "));
    const int64_t first = waitForTimeNoteAfter(0);
    ASSERT_NE(first, 0);
    p_Print("Welt\n");
    ASSERT_TRUE(waitForView("Hallo Welt\n"));
    EXPECT_GE(waitForTimeNoteAfter(first) - first, 101);
    EXPECT_FALSE(p_PrinterUpdatePending());
}

TEST_F(PrinterTest, InvalidUtf8IsShownThroughLatin1)
{
    LogCapture quiet;
    p_InitPrinter();
    p_Print("K\xE4se");  // a Latin-1 byte, not UTF-8
    EXPECT_TRUE(waitForView("K\xC3\xA4se"));
}

TEST_F(PrinterTest, SetAndGetText)
{
    p_SetPrinter("Zeile 1\nZeile \xE2\x80\xA6");
    EXPECT_EQ(p_GetPrinter(), "Zeile 1\nZeile \xE2\x80\xA6");
    EXPECT_GE(hp_.textViewState(kPrinter).NeedsDisplayCount, 1);
    p_SetRuler("L....R");
    EXPECT_EQ(hp_.textViewState(kPrinter).Ruler, "L....R");
}

TEST_F(PrinterTest, MissingTextViewIsReportedByEachOperation)
{
    hp_.removeTextView(kPrinter);
    LogCapture log;
    p_InitPrinter();
    p_SetRuler("x");
    p_SetPrinter("x");
    EXPECT_EQ(p_GetPrinter(), "");
    EXPECT_FALSE(p_ClearPrinter());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "p_InitPrinter: Virtual printer window is nil, resource undefined.",
                               "p_SetRuler: Virtual printer window is nil, resource undefined.",
                               "p_SetPrinter: Virtual printer window is nil, resource undefined.",
                               "p_GetPrinter: Virtual printer window is nil, resource undefined.",
                           }));
    EXPECT_FALSE(p_PrinterProcessRunning());
}

TEST_F(PrinterTest, ClearEmptiesBufferAndView)
{
    p_Print("pending");
    p_SetPrinter("shown");
    EXPECT_TRUE(p_ClearPrinter());
    EXPECT_TRUE(p_PrinterText().empty());
    EXPECT_FALSE(p_PrinterUpdatePending());
    EXPECT_EQ(p_GetPrinter(), "");
    t_ConsoleAppend("console");
    hp_.setTextViewText(PlatformTextWindow::SystemConsole, "console");
    EXPECT_TRUE(t_ClearConsole());
    EXPECT_TRUE(t_ConsoleText().empty());
    EXPECT_EQ(hp_.textViewState(PlatformTextWindow::SystemConsole).Text, "");
}

// The program thread prints while the update process takes the text and
// the main thread clears: every step is whole under the buffer's lock.
TEST_F(PrinterTest, PrintingTakingAndClearingAtOnce)
{
    LogCapture quiet;
    p_InitPrinter();
    std::thread program([] {
        for (int i = 0; i < 2000; ++i) p_Print("0123456789");
    });
    for (int i = 0; i < 20; ++i) {
        hp_.runOnMainSync([] { p_ClearPrinter(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    program.join();
    const ByteArray all = p_PrinterText();
    EXPECT_EQ(all.size() % 10, 0u);  // pieces are never split
    for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], '0' + i % 10);
    p_Print("!");
    const std::string expected = std::string(all.begin(), all.end()) + "!";
    EXPECT_TRUE(waitForView(expected));
}

}  // namespace

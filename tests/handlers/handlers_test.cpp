// The key, mouse and menu handlers on the headless platform: what reaches
// the queues, what the runtime's menu commands do, and what is logged.

#include "handlers/handlers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "events/queues.h"
#include "platform/headless/headless_platform.h"
#include "seam/platform.h"
#include "printer/printer.h"
#include "support/testing.h"
#include "records/font.h"
#include "text/output.h"
#include "tools/log.h"
#include "windows/lifecycle.h"
#include "windows/memory.h"
#include "windows/menus.h"
#include "windows/window.h"
#include "windows/window_geometry.h"
#include "windows/window_init.h"
#include "windows/window_update.h"

namespace {

// Feeds key, mouse and menu events to the handlers on the headless platform's main thread and
// checks what comes out: queue records, log lines, beeps, pasteboard contents and window states.
// The fixture's helpers hand each event over synchronously, so a test can read the queues as soon
// as a helper returns. The program's own procedures run in the background instead; here they just
// raise atomic counters, which the tests poll with a time limit. SetUp installs the platform
// before it resets the runtime, and TearDown takes it away only after the final reset.
constexpr uint64_t kShift = kPlatformModShift;
constexpr uint64_t kControl = kPlatformModControl;
constexpr uint64_t kOption = kPlatformModOption;

// GoogleTest builds a new fixture object for each test, so hp_ starts with fresh beep counts,
// panel answers and window states. The three counters are static and outlive the object, which is
// why SetUp has to zero them.
class HandlersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installplatform(&hp_);
        // Without the sound file every beep is the platform's beep, which
        // the headless platform counts.
        hp_.setSoundAvailable(false);
        LogCapture quiet;
        t_ResetRuntimeForTesting();
        t_MemoryReady();
        // The counters are zeroed before the counting procedures are set, so a count can only come
        // from the test that is about to run.
        mouseCalls.store(0);
        menuCalls.store(0);
        pasteCalls.store(0);
        t_SetProcedure(t_ProgramMouseHandler, [] { mouseCalls.fetch_add(1); });
        t_SetProcedure(t_ProgramMenuHandler, [] { menuCalls.fetch_add(1); });
        t_SetProcedure(t_PasteHandler, [] { pasteCalls.fetch_add(1); });
    }
    void TearDown() override
    {
        // Let background procedures started by the handlers finish.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Empty procedures replace the counting ones, so nothing started from here on can raise a
        // counter that the next test has already zeroed.
        t_SetProcedure(t_ProgramMouseHandler, [] {});
        t_SetProcedure(t_ProgramMenuHandler, [] {});
        t_SetProcedure(t_PasteHandler, [] {});
        LogCapture quiet;
        p_StopPrinterForTesting();
        t_ResetRuntimeForTesting();
        // hp_ is destroyed with the fixture after TearDown, so the installed pointer has to be
        // dropped here, once the last reset is done with it.
        installplatform(nullptr);
    }
    // Opens a window with the same border in both directions and waits up to about 2 s (2000 steps
    // of 1 ms) for the update process. If that process is already running, as for a second window,
    // the wait ends at once. A failed assertion in here leaves only this helper; the calling test
    // goes on.
    void openWindow(uint8_t n, int64_t width, int64_t height, int64_t border = 0, const t_Font& font = t_EmptyFont())
    {
        LogCapture quiet;
        t_InitWindow(n, 8, false, width, height, border, border, font, true);
        ASSERT_TRUE(t_WindowRecord(n).Initialized);
        // The update process starts on a thread of its own; let it log its
        // start into the quiet capture rather than into a test's capture.
        for (int i = 0; i < 2000 && !t_param_autoUpdateRunning.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The handlers run on the main thread, as the platform calls them.
    void key(uint8_t window, int64_t code, const std::string& chars, uint64_t mods = 0)
    {
        // The call blocks until the handler has returned, so the queue record and the modifier
        // states are in place when the test looks at them. The lambda can therefore capture its
        // arguments by reference.
        hp_.runOnMainSync([&] { t_KeyEventHandler(window, PlatformKeyEvent{code, chars, mods}); });
    }
    void click(uint8_t window, double x, double y, uint64_t buttons = 1, uint64_t mods = 0)
    {
        // The position is passed twice, inside the event and as separate arguments, with the same
        // values in both, so these tests do not tell the two apart.
        hp_.runOnMainSync([&] { t_MouseEventHandler(window, PlatformMouseEvent{buttons, mods, x, y}, x, y); });
    }
    void choose(const PlatformMenuItem& item)
    {
        hp_.runOnMainSync([&] { t_MenuEventHandler(item); });
    }
    // HasMenu is what marks an item as belonging to a menu. An item built without this helper
    // stays loose and is treated differently by the handler, whatever its tag says.
    static PlatformMenuItem item(const std::string& menu, const std::string& title, int64_t tag)
    {
        PlatformMenuItem i;
        i.Title = title;
        i.Tag = tag;
        i.HasMenu = true;
        i.MenuTitle = menu;
        return i;
    }
    // Makes the window of number n the application's main window.
    void setFront(uint8_t n)
    {
        const PlatformWindow w = t_WindowOfNumber(n);
        hp_.setMainWindow(w);
    }
    int64_t beeps() const { return hp_.beepCount(); }
    // Polls for up to 1.5 s (300 steps of 5 ms) and then asks for equality, not for at least the
    // value. A procedure that was called too often by then fails the test just as a missing call
    // does.
    static bool waitFor(const std::atomic<int>& counter, int value)
    {
        for (int i = 0; i < 300 && counter.load() < value; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return counter.load() == value;
    }
    // Reading the records does not take them out: the tests still find the queue pending
    // afterwards.
    std::vector<t_Event> keys() const { return t_QueueRecords(t_EventQueue); }

    HeadlessPlatform hp_;
    static std::atomic<int> mouseCalls, menuCalls, pasteCalls;
};

std::atomic<int> HandlersTest::mouseCalls{0};
std::atomic<int> HandlersTest::menuCalls{0};
std::atomic<int> HandlersTest::pasteCalls{0};

// One row per kind of row of the key-code table, and the paths by character.
TEST_F(HandlersTest, KeyPressesBecomeCharacterCodes)
{
    const struct {
        int64_t code;
        std::string chars;
        uint64_t mods;
        int64_t value;  // -1: no event
        bool cursor, function;
    } cases[] = {
        {0, "a", 0, 97, false, false},                     // plain character
        {0, "\xC3\xA5", kOption, 176, false, false},       // Option-A reporting å
        {0, "\xC3\xA6", kOption, 230, false, false},       // another layout: æ is below 256
        {14, "\xE2\x82\xAC", kOption, 164, false, false},  // Option-E: €
        {15, "\xE2\x82\xAC", kOption, -1, false, false},   // € from another key: above 255, dropped
        {35, "\xCF\x80", kOption, 240, false, false},      // P: π
        {35, "\xE2\x88\x8F", kOption, 208, false, false},  // P: ∏
        {50, "\xE2\x89\xA5", kOption, 198, false, false},  // ≥
        {10, "", 0, 94, false, false},                     // dead key left of 1
        {10, "<", 0, 60, false, false},                    // the same key reporting a character
        {24, "", 0, 180, false, false},                    // dead acute
        {24, "", kShift, 96, false, false},                // dead grave
        {45, "", kOption, 126, false, false},              // Option-N: ~
        {45, "", 0, 0, false, false},                      // no characters, no Option: code 0
        {37, "\x0C", kOption | kControl, 0, false, false},
        {37, "\x0C", kControl, 12, false, false},
        {48, "\x19", kShift, 20, false, false},  // Shift-Tab
        {48, "\t", 0, 9, false, false},
        {51, "\x7F", 0, 127, false, false},         // Delete
        {71, "", 0, 27, false, false},              // keypad Clear
        {76, "\x03", 0, 13, false, false},          // keypad Enter
        {117, "\xEF\x9C\xA8", 0, 7, false, false},  // Forward Delete
        {82, "0", kOption, 216, false, false},      // Option-keypad 0
        {82, "0", 0, 48, false, false},
        {91, "8", kOption | kControl, 230, false, false},  // Option wins over Control
        {115, "\xEF\x9C\xA9", 0, 2, true, false},          // Home
        {116, "", 0, 18, true, false},                     // Page Up
        {119, "", 0, 5, true, false},                      // End
        {121, "", 0, 3, true, false},                      // Page Down
        {123, "", 0, 8, true, false},                      // Left
        {124, "", 0, 21, true, false},                     // Right
        {125, "", 0, 10, true, false},                     // Down
        {126, "\xEF\x9C\x80", 0, 11, true, false},         // Up (reports U+F700)
        {122, "\xEF\x9C\x84", 0, 129, false, true},        // F1: U+F704
        {120, "\xEF\x9C\x85", 0, 130, false, true},        // F2
        {200, "x", 0, 120, false, false},                  // codes from 127 on: by character
        {3, "\xF0\x9F\x98\x80", 0, -1, false, false},      // an emoji is no function key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.code) + " \"" + c.chars + "\"");
        // The queue is emptied for each row, because the checks below expect exactly one record
        // and would otherwise count the rows before.
        t_QueueClear(t_EventQueue);
        key(4, c.code, c.chars, c.mods);
        const std::vector<t_Event> q = keys();
        if (c.value < 0) {
            // A dropped key must leave neither a record nor a pending mark, or a program waiting
            // for input would be woken for nothing.
            EXPECT_TRUE(q.empty());
            EXPECT_FALSE(t_QueuePending(t_EventQueue));
            continue;
        }
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].Kind, 1);
        EXPECT_EQ(q[0].Value, c.value);
        // Index keeps the raw key code and Description the characters as reported, so a program
        // can still tell keypad Enter (76) from another key that gives 13.
        EXPECT_EQ(q[0].Index, c.code);
        EXPECT_EQ(q[0].Description, c.chars);
        EXPECT_EQ(q[0].Window, 4);
        EXPECT_EQ(q[0].CursorKeyPressed, c.cursor);
        EXPECT_EQ(q[0].FunctionKeyPressed, c.function);
        EXPECT_TRUE(t_QueuePending(t_EventQueue));
    }
}

TEST_F(HandlersTest, KeyEventCarriesModifiers)
{
    // The low bits 0x1234 are noise. Mods is the upper half of the value, (mods >> 16) & 0xFFFF,
    // so they are shifted out and must not show up, while bit 23 ends up as bit 7.
    const uint64_t mods = kPlatformModCapsLock | kShift | kPlatformModCommand | kPlatformModNumericPad |
                          kPlatformModHelp | kPlatformModFunction | 0x1234;
    key(2, 0, "A", mods);
    const std::vector<t_Event> q = keys();
    ASSERT_EQ(q.size(), 1u);
    const t_Event& e = q[0];
    EXPECT_EQ(e.Mods, static_cast<int64_t>((mods >> 16) & 0xFFFF));
    EXPECT_TRUE(e.CapsLockPressed);
    EXPECT_TRUE(e.ShiftPressed);
    EXPECT_FALSE(e.ControlPressed);
    EXPECT_FALSE(e.OptionPressed);
    EXPECT_TRUE(e.CommandPressed);
    EXPECT_TRUE(e.NumericPadPressed);
    EXPECT_TRUE(e.HelpPressed);
    EXPECT_TRUE(e.FnPressed);
    // For a key event the Fn modifier sets FnPressed alone. FunctionKeyPressed depends on the key
    // itself, as the F1 and F2 rows of the key table show with no modifiers at all.
    EXPECT_FALSE(e.FunctionKeyPressed);
    EXPECT_GT(e.Time, 0);
    EXPECT_TRUE(t_InputDown(t_CapsLockDown));
    EXPECT_TRUE(t_InputDown(t_ShiftDown));
    EXPECT_FALSE(t_InputDown(t_ControlDown));
    EXPECT_TRUE(t_InputDown(t_CommandDown));
    EXPECT_TRUE(t_InputDown(t_FnDown));
    // The second press carries no modifiers, which proves that the input states follow the latest
    // event and are not merely switched on.
    key(2, 0, "a", 0);
    EXPECT_FALSE(t_InputDown(t_ShiftDown));
}

// Control with keypad 0, 8 or 9 on window 1 is a command to the runtime: it sets that window's
// redirect mode and is swallowed. With Option held as well, the key table expects a character from
// key 91 instead, so Option has to be looked at first.
TEST_F(HandlersTest, ControlKeypadRedirectsOutputWithoutEvent)
{
    openWindow(1, 64, 40);
    const struct {
        int64_t code, mode;
    } cases[] = {{89, 0}, {91, 2}, {92, 1}};
    for (const auto& c : cases) {
        key(1, c.code, "", kControl);
        EXPECT_EQ(t_WindowRecord(1).TextRedirectOutput, c.mode);
    }
    EXPECT_TRUE(keys().empty());
    EXPECT_FALSE(t_QueuePending(t_EventQueue));
}

TEST_F(HandlersTest, ClickInsideAndAroundTheDrawingArea)
{
    // The two windows differ in their border: without one, window and click coordinates differ
    // only by the flipped Y axis; with a border of 20, the origin moves as well.
    openWindow(0, 640, 400);
    openWindow(2, 64, 40, 20);
    // WindowX and WindowY are the position cut toward zero, so -3.9 becomes -3. Inside the area,
    // ClickX is x minus the border, and ClickY is the height less the distance from the lower
    // edge: for window 2 and y = 30 that is 40 - (30 - 20) = 30. Outside it, -1 stands for left or
    // above and -2 for right or below. The right edge is already outside (84 - 20 = 64, the
    // width), but y equal to the height still counts as inside and gives 0.
    const struct {
        uint8_t window;
        double x, y;
        int64_t windowX, windowY, clickX, clickY;
    } cases[] = {
        {0, 10.7, 5.2, 10, 5, 10, 395},  {0, 0, 400, 0, 400, 0, 0},
        {2, 5, 30, 5, 30, -1, 30},    // left of the area (border 20)
        {2, 84, 30, 84, 30, -2, 30},  // right of it
        {2, 30, 10, 30, 10, 10, -2},  // below it
        {2, 30, 61, 30, 61, 10, -1},  // above it
        {2, -3.9, 21.5, -3, 21, -1, 39},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        t_QueueClear(t_MouseEventQueue);
        // A new capture for each row keeps the lines of earlier clicks out of the exact comparison
        // below.
        LogCapture log;
        click(c.window, c.x, c.y, 2, kOption | kPlatformModFunction);
        const std::vector<t_Event> q = t_QueueRecords(t_MouseEventQueue);
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].Kind, 2);
        // For a mouse event Index carries the button value handed in, here 2, and not a key code.
        EXPECT_EQ(q[0].Index, 2);
        EXPECT_EQ(q[0].WindowX, c.windowX);
        EXPECT_EQ(q[0].WindowY, c.windowY);
        EXPECT_EQ(q[0].ClickX, c.clickX);
        EXPECT_EQ(q[0].ClickY, c.clickY);
        EXPECT_EQ(q[0].Window, c.window);
        EXPECT_TRUE(q[0].OptionPressed);
        EXPECT_TRUE(q[0].FunctionKeyPressed);  // mouse events carry bit 23 here
        EXPECT_FALSE(q[0].FnPressed);
        EXPECT_TRUE(t_QueuePending(t_MouseEventQueue));
        EXPECT_EQ(log.lines(), (std::vector<std::string>{
                                   "t_MouseEventHandler: Graphic #" + std::to_string(c.window) +
                                       " window, X = " + std::to_string(c.clickX) + ", Y = " + std::to_string(c.clickY),
                                   "t_MouseEventHandler: Calling program mouse handler asynchronously."}));
    }
    // One call for each of the seven rows. The clicks return before the procedures have run, so
    // the count has to be waited for.
    EXPECT_TRUE(waitFor(mouseCalls, 7));
    EXPECT_TRUE(t_QueueRecords(t_EventQueue).empty());  // clicks never reach the key queue
}

// Neither click can be tied to an open window: number 9 is reported as unknown, number 3 as known
// but not initialized. In both cases nothing is queued and the coordinates are logged as -3, yet
// the program's handler is called, so such a handler has to cope with an empty mouse queue.
TEST_F(HandlersTest, ClickWithoutWindowStillCallsTheProgram)
{
    LogCapture log;
    click(9, 12.9, 7.1);
    click(3, 1, 1);
    EXPECT_TRUE(t_QueueRecords(t_MouseEventQueue).empty());
    EXPECT_FALSE(t_QueuePending(t_MouseEventQueue));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "t_MouseEventHandler: Unknown window, AbsX = 12, AbsY = 7",
                               "t_MouseEventHandler:  window, X = -3, Y = -3",
                               "t_MouseEventHandler: Calling program mouse handler asynchronously.",
                               "t_MouseEventHandler: Window #3 not initialized.",
                               "t_MouseEventHandler:  window, X = -3, Y = -3",
                               "t_MouseEventHandler: Calling program mouse handler asynchronously.",
                           }));
    EXPECT_TRUE(waitFor(mouseCalls, 2));
}

TEST_F(HandlersTest, MenuChoiceWithoutCommandGoesToTheProgram)
{
    // The title is split into several literals because a hex escape takes in every hex digit that
    // follows. Written in one piece, \xB6 would swallow the first letters of "ffnen".
    PlatformMenuItem i = item("Ablage",
                              "Grafik \xC3\xB6"
                              "ffnen\xE2\x80\xA6",
                              0);
    i.KeyEquivalent = "o";
    i.KeyModifiers = kPlatformModCommand;
    choose(i);
    // HasMenu is left unset here. The tag 205 would show window 12 if the item came from a menu,
    // so the test can see that the tag is not acted on.
    PlatformMenuItem loose;  // belongs to no menu
    loose.Title = "Lose";
    loose.Tag = 205;
    choose(loose);
    const std::vector<t_MenuEvent> q = t_QueueRecords(t_MenuEventQueue);
    // Both choices are queued, but the loose one leaves a blank record: kind 0, no title, time 0.
    // The program's handler is called for it all the same, so the number of records and the number
    // of calls stay equal.
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].Kind, 3);
    EXPECT_EQ(q[0].MenuTitle, "Ablage");
    EXPECT_EQ(q[0].ItemTitle,
              "Grafik \xC3\xB6"
              "ffnen\xE2\x80\xA6");
    EXPECT_EQ(q[0].ItemKeyChar, "o");
    EXPECT_EQ(q[0].ItemKeyMods, kPlatformModCommand);
    // The key is given both as text and as its character code, so a program can compare a number.
    EXPECT_EQ(q[0].ItemKeyAsc, 'o');
    EXPECT_EQ(q[0].ItemAction, 0);
    EXPECT_GT(q[0].Time, 0);
    EXPECT_EQ(q[1].Kind, 0);
    EXPECT_EQ(q[1].ItemTitle, "");
    EXPECT_EQ(q[1].ItemAction, 0);
    EXPECT_EQ(q[1].Time, 0);
    EXPECT_FALSE(hp_.windowStateOf(12).Visible);  // the loose item's tag did nothing
    EXPECT_TRUE(t_QueuePending(t_MenuEventQueue));
    EXPECT_TRUE(waitFor(menuCalls, 2));
}

// Walks through the tags that the runtime carries out itself: 205 and 206 show and hide window 12,
// 209 shows the printer, and the graphic windows have a pair of tags each. Each choice is still
// recorded in the menu queue, but the program's handler must stay uncalled.
TEST_F(HandlersTest, WindowCommandsOfTheMenu)
{
    choose(item("Fenster", "Hauptfenster", 205));
    EXPECT_TRUE(hp_.windowStateOf(12).Visible);
    EXPECT_GE(hp_.windowStateOf(12).MakeKeyCount, 1);
    choose(item("Fenster", "Hauptfenster aus", 206));
    EXPECT_FALSE(hp_.windowStateOf(12).Visible);
    // The close box of the printer hides it; its menu item shows it again.
    LogCapture log;
    // Number 9 is the printer's window, and the handler is called on the main thread as in the
    // fixture's helpers.
    hp_.runOnMainSync([] { t_MouseEventPostCloseBoxClick(9); });
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"t_MouseEventPostCloseBoxClick: Window = 9"}));
    EXPECT_FALSE(hp_.windowStateOf(9).Visible);
    choose(item("Fenster", "Drucker", 209));
    EXPECT_TRUE(hp_.windowStateOf(9).Visible);
    // Graphic windows: 213 + 2n shows, 214 + 2n hides; not set up: message and beep.
    openWindow(3, 64, 40);
    // For window 3 the tags are 213 + 2 * 3 = 219 to show and 214 + 2 * 3 = 220 to hide.
    choose(item("Fenster", "Fenster 3", 213 + 6));
    EXPECT_TRUE(hp_.windowStateOf(3).Visible);
    // The platform's window and the runtime's own record must agree, so both are checked.
    EXPECT_TRUE(t_WindowRecord(3).Visible);
    choose(item("Fenster", "Fenster 3 aus", 214 + 6));
    EXPECT_FALSE(hp_.windowStateOf(3).Visible);
    // The capture has been open since the close box click, so its lines are dropped before the
    // exact comparison for window 7.
    log.clear();
    const int64_t before = beeps();
    choose(item("Fenster", "Fenster 7", 213 + 14));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"t_MenuEventHandler: Window #7 not initialized."}));
    EXPECT_EQ(beeps(), before + 1);
    EXPECT_FALSE(hp_.windowStateOf(7).Visible);
    // 200 hides everything.
    choose(item("Fenster", "Alle", 205));
    // The main window was shown again just before, so the command has at least one visible window
    // to hide.
    choose(item("Fenster", "Alle aus", 200));
    for (int n = 0; n <= 12; ++n) EXPECT_FALSE(hp_.windowStateOf(n).Visible) << n;
    // Every choice was queued and none went to the program.
    EXPECT_EQ(t_QueueLength(t_MenuEventQueue), 8u);
    // A call that must not happen cannot be waited for; the pause merely gives a wrongly started
    // procedure time to raise the counter.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(menuCalls.load(), 0);
}

TEST_F(HandlersTest, CopyTextFromAGraphicWindow)
{
    // A grey font of 2 x 2 cells gives a 32 x 20 character grid.
    t_Font font = t_EmptyFont();
    font.Format = 2;
    font.Start = 32;
    font.End = 255;
    font.Width = 2;
    font.Height = 2;
    // The glyph data are all zero, so A and B look alike on the screen. The expected "AB" can
    // therefore only come from the characters the window has recorded, not from its pixels.
    font.Data.assign(256 * 4, 0);
    openWindow(0, 64, 40, 0, font);
    {
        LogCapture quiet;
        t_Print(0, "AB");
    }
    setFront(0);
    // The old text makes sure that a copy which does nothing is noticed.
    hp_.setPasteboardText("old");
    choose(item("Bearbeiten", "Text kopieren", 111));
    // The grid has 640 cells but only two are filled, so the unused rest must not be copied as
    // blanks or empty lines.
    EXPECT_EQ(hp_.pasteboardText(), "AB");
}

// Runs the 36 codes from 126 to 161 through the replacement in one string. 126 and 161 stay as
// they are and mark both ends of the range; those between become plain look-alikes, such as 128 to
// an asterisk and 138 to a bar, except 160, which becomes U+02FD.
TEST_F(HandlersTest, CopyTextReplacesSpecialCharacters)
{
    std::string in;
    for (int c = 126; c <= 161; ++c) {
        std::string one;
        // Latin-1 characters in UTF-8.
        if (c < 128)
            one = std::string(1, static_cast<char>(c));
        else {
            // Two-byte UTF-8: for 161 the bytes are 0xC0 | 2 = 0xC2 and 0x80 | 0x21 = 0xA1, the
            // last two of the expected text.
            one += static_cast<char>(0xC0 | (c >> 6));
            one += static_cast<char>(0x80 | (c & 0x3F));
        }
        in += one;
    }
    EXPECT_EQ(t_ReplaceSpecialCharacters(in), "~#*#<=>O++++||--++++++++++++--||+=\xCB\xBD\xC2\xA1");
    // A carriage return and a byte that is not valid UTF-8 must come through unchanged.
    EXPECT_EQ(t_ReplaceSpecialCharacters("a\rb\xFF"), "a\rb\xFF");
}

TEST_F(HandlersTest, CopyTextFromPrinterAndConsole)
{
    // The text ends in character 128, which a graphic window's copy would turn into an asterisk.
    hp_.setTextViewText(PlatformTextWindow::VirtualPrinter, "Drucker\n\xC2\x80");
    setFront(9);
    choose(item("Bearbeiten", "Text kopieren", 111));
    EXPECT_EQ(hp_.pasteboardText(), "Drucker\n\xC2\x80");  // no replacement here
    hp_.setTextViewText(PlatformTextWindow::SystemConsole, "Konsole");
    setFront(10);
    choose(item("Bearbeiten", "Text kopieren", 111));
    EXPECT_EQ(hp_.pasteboardText(), "Konsole");
    // Another window in front, or none: beep, pasteboard unchanged.
    int64_t before = beeps();
    // Copying depends on which window is the main one: 9 takes the printer's text, 10 the
    // console's, and 11 has no text to give.
    setFront(11);
    choose(item("Bearbeiten", "Text kopieren", 111));
    hp_.setMainWindow(PlatformWindow{});
    choose(item("Bearbeiten", "Text kopieren", 111));
    EXPECT_EQ(beeps(), before + 2);
    EXPECT_EQ(hp_.pasteboardText(), "Konsole");
    // Missing views.
    hp_.removeTextView(PlatformTextWindow::VirtualPrinter);
    hp_.removeTextView(PlatformTextWindow::SystemConsole);
    LogCapture log;
    before = beeps();
    setFront(9);
    choose(item("Bearbeiten", "Text kopieren", 111));
    setFront(10);
    choose(item("Bearbeiten", "Text kopieren", 111));
    choose(item("Bearbeiten", "Drucker leeren", 112));
    choose(item("Bearbeiten", "Konsole leeren", 114));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "t_MenuEventHandler: Virtual printer window is nil, resource undefined.",
                               "t_MenuEventHandler: System console window is nil, resource undefined.",
                               "t_MenuEventHandler: Virtual printer window is nil, resource undefined.",
                               "t_MenuEventHandler: System console window is nil, resource undefined.",
                           }));
    EXPECT_EQ(beeps(), before + 4);
}

TEST_F(HandlersTest, ClearPrinterAndConsole)
{
    // The runtime keeps the printed text itself, apart from what the view shows. Both are filled
    // here with different texts, because clearing has to empty both.
    p_Print("pending");
    hp_.setTextViewText(PlatformTextWindow::VirtualPrinter, "shown");
    t_ConsoleAppend("console");
    hp_.setTextViewText(PlatformTextWindow::SystemConsole, "console shown");
    choose(item("Bearbeiten", "Drucker leeren", 112));
    EXPECT_TRUE(p_PrinterText().empty());
    EXPECT_EQ(hp_.textViewState(PlatformTextWindow::VirtualPrinter).Text, "");
    // Clearing the printer must leave the console alone; only the second command empties it.
    EXPECT_EQ(hp_.textViewState(PlatformTextWindow::SystemConsole).Text, "console shown");
    choose(item("Bearbeiten", "Konsole leeren", 114));
    EXPECT_TRUE(t_ConsoleText().empty());
    EXPECT_EQ(hp_.textViewState(PlatformTextWindow::SystemConsole).Text, "");
}

// Image copy and paste need a graphic window in front. The picture has the size of the drawing
// area, 64 x 40 as the border is 0, and pasting is passed on to the program's paste procedure.
TEST_F(HandlersTest, CopyImageAndPaste)
{
    openWindow(0, 64, 40);
    LogCapture quiet;
    t_WindowVisible(0, true);
    setFront(0);
    choose(item("Bearbeiten", "Bild kopieren", 110));
    const std::optional<PlatformPicture> pic = hp_.pasteboardPicture();
    ASSERT_TRUE(pic.has_value());
    EXPECT_EQ(pic->Width, 64);
    EXPECT_EQ(pic->Height, 40);
    choose(item("Bearbeiten", "Einsetzen", 113));
    EXPECT_TRUE(waitFor(pasteCalls, 1));
    // The printer in front: no image, nothing to paste into.
    const int64_t before = beeps();
    setFront(9);
    choose(item("Bearbeiten", "Bild kopieren", 110));
    choose(item("Bearbeiten", "Einsetzen", 113));
    // One beep for each refused command, and the paste procedure is not called again.
    EXPECT_EQ(beeps(), before + 2);
    EXPECT_EQ(pasteCalls.load(), 1);
}

TEST_F(HandlersTest, FilePanelsWriteTheChosenPathIntoTheAction)
{
    // Actions are stored under an index, not under the menu tag, so the tag is translated first. A
    // negative index would mean that there is no entry to change.
    const int64_t openIndex = t_MenuActionIndex(230);
    const int64_t saveIndex = t_MenuActionIndex(231);
    ASSERT_GE(openIndex, 0);
    ASSERT_GE(saveIndex, 0);
    t_MenuAction open = t_MenuActionAt(openIndex);
    // Action 100 asks for a file to open and 101 for one to save. The entry is changed as a copy
    // and has to be written back to take effect.
    open.Action = 100;
    open.Title = "Grafik laden";
    open.Note = "Bitte eine Grafik w\xC3\xA4hlen";
    open.FileTypes = "gr";
    ASSERT_TRUE(t_SetMenuAction(openIndex, open));
    t_MenuAction save = t_MenuActionAt(saveIndex);
    save.Action = 101;
    save.FileName = "Bild.gr";
    ASSERT_TRUE(t_SetMenuAction(saveIndex, save));
    // The headless panels do not wait for a user, so their answers have to be queued before the
    // menu items are chosen.
    hp_.queueOpenPanelAnswer(PanelAnswer{true, {"/tmp/Bilder/Haus.gr"}});
    hp_.queueSavePanelAnswer(PanelAnswer{true, {"/tmp/Bilder/Neu.gr"}});
    choose(item("Ablage", "Laden", 230));
    choose(item("Ablage", "Sichern", 231));
    EXPECT_EQ(t_MenuActionAt(openIndex).FilePath, "/tmp/Bilder/Haus.gr");
    // FileName is the last part of the chosen path, so the suggested "Bild.gr" of the save action
    // is overwritten by the name the user picked.
    EXPECT_EQ(t_MenuActionAt(openIndex).FileName, "Haus.gr");
    EXPECT_EQ(t_MenuActionAt(openIndex).Title, "Grafik laden");  // the dialog's texts stay
    EXPECT_EQ(t_MenuActionAt(saveIndex).FilePath, "/tmp/Bilder/Neu.gr");
    EXPECT_EQ(t_MenuActionAt(saveIndex).FileName, "Neu.gr");
    ASSERT_EQ(hp_.openPanelRequests().size(), 1u);
    EXPECT_EQ(hp_.openPanelRequests()[0].Title, "Grafik laden");
    EXPECT_EQ(hp_.openPanelRequests()[0].Message, "Bitte eine Grafik w\xC3\xA4hlen");
    EXPECT_EQ(hp_.openPanelRequests()[0].FileTypes, std::vector<std::string>{"gr"});
    ASSERT_EQ(hp_.savePanelRequests().size(), 1u);
    EXPECT_EQ(hp_.savePanelRequests()[0].NameField, "Bild.gr");
    // Cancelled: both fields empty.
    choose(item("Ablage", "Laden", 230));
    // No answer is left in the queue, which counts as a cancelled panel. The earlier path must not
    // survive, or a program would load the previous file again.
    EXPECT_EQ(t_MenuActionAt(openIndex).FilePath, "");
    EXPECT_EQ(t_MenuActionAt(openIndex).FileName, "");
    EXPECT_EQ(t_QueueLength(t_MenuEventQueue), 3u);
}

}  // namespace

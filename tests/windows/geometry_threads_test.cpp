// Window geometry, title, visibility and border colour.

#include "windows/runtime_fixture.h"

#include "windows/window_geometry.h"
#include "windows/window_image.h"
#include "windows/window_init.h"

namespace {

using Lines = std::vector<std::string>;

class GeometryTest : public RuntimeTest {
protected:
    // The base set-up runs before ready(), so each test starts with the runtime ready; a test that
    // needs the earlier state has to reset the runtime itself.
    void SetUp() override
    {
        RuntimeTest::SetUp();
        ready();
    }
    // Opens program window n with a picture of width x height and a border of bw and bh on each
    // side. The messages of opening go into a capture of its own, so they do not appear in the log
    // a test checks later. A failed ASSERT leaves only this helper, not the test that called it.
    void open(uint8_t n, int64_t width, int64_t height, int64_t bw = 0, int64_t bh = 0)
    {
        LogCapture quiet;
        t_InitWindow(n, 8, false, width, height, bw, bh, t_EmptyFont(), true);
        settleUpdateProcess();
        ASSERT_TRUE(t_WindowRecord(n).Initialized);
    }
};

TEST_F(GeometryTest, SelectorsOfAProgramWindow)
{
    open(0, 640, 400);
    // Selector 12 is the picture height plus the title, 400 + 28 = 428, and selector 14 is what
    // the screen height leaves: 1080 - 100 - 428 = 552. Selectors 21 and -1 lie outside the known
    // range and give 0 without a message.
    struct Case {
        int64_t selector, value;
    };
    // The headless window sits at (100, 100) on a 1920 x 1080 screen.
    std::vector<Case> cases = {{0, 1},     {1, 1},   {2, -1},   {3, -1},   {4, -1},   {5, -1},   {6, -1},   {7, -1},
                               {8, 640},   {9, 400}, {10, 640}, {11, 400}, {12, 428}, {13, 100}, {14, 552}, {15, 1920},
                               {16, 1080}, {17, 28}, {18, 0},   {19, 0},   {20, 100}, {21, 0},   {-1, 0}};
    LogCapture log;
    for (const Case& c : cases) EXPECT_EQ(t_WindowPos(0, c.selector), c.value) << c.selector;
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(GeometryTest, SelectorsOfNamedWindowsAndUnknownNumbers)
{
    // The printer window's frame is 500 x 400.
    struct Case {
        int64_t selector, value;
    };
    // Selectors 2 and 3 are one less than the frame size, 499 and 399, and the height without the
    // title is 400 - 28 = 372.
    std::vector<Case> cases = {{0, 0},   {1, 0},   {2, 499},  {3, 399},  {4, 500},  {5, 400}, {6, 500}, {7, 400},
                               {8, 500}, {9, 372}, {10, 500}, {11, 372}, {12, 400}, {17, 28}, {18, 0},  {19, 0}};
    for (const Case& c : cases) EXPECT_EQ(t_WindowPos(9, c.selector), c.value) << c.selector;

    // Numbers end at 12, so 13 gives 0 as well, but this time with a message.
    LogCapture log;
    EXPECT_EQ(t_WindowPos(13, 0), 0);
    EXPECT_EQ(log.lines(), Lines{"t_WindowPos: Window does not exist."});
}

TEST_F(GeometryTest, ProgramWindowSelectorsBeforeReadyComeFromThePlatform)
{
    LogCapture quiet;
    // Undoes the ready() of the set-up. The size must then come from the platform: 428 less the
    // title of 28 gives 400.
    t_ResetRuntimeForTesting();
    EXPECT_EQ(t_WindowPos(2, 0), 0);
    EXPECT_EQ(t_WindowPos(2, 8), 640);  // the headless frame is 640 x 428
    EXPECT_EQ(t_WindowPos(2, 9), 400);
    EXPECT_EQ(t_WindowPos(2, 17), 28);
}

TEST_F(GeometryTest, SizeWithAllKeptRestoresTheViewFromTheRecord)
{
    open(1, 320, 200, 10, 5);
    PlatformView v = t_ViewOfWindow(1);
    // The view is put out of step with the record on purpose, so that its return to 320 x 200
    // shows where the size came from. Views may only be touched on the main thread, hence
    // onmainsync.
    onmainsync([&] { hp_.setViewSize(v, 17, 19); });
    auto before = hp_.windowStateOf(1).Frame;
    t_WindowSize(1, -1, -1, -1, -1);
    auto after = hp_.windowStateOf(1).Frame;
    // Each -1 keeps a value. The frame is the picture plus both borders and the title: 320 + 2 *
    // 10 = 340 and 200 + 2 * 5 + 28 = 238.
    EXPECT_EQ(after, (PlatformRect{before.X, before.Y, 340, 238}));
    EXPECT_EQ(hp_.viewState(1).Frame, (PlatformRect{10, 5, 320, 200}));
}

TEST_F(GeometryTest, InvisibleTitleThenSizeGivesABorderlessFrame)
{
    open(1, 320, 200, 10, 5);
    t_WindowTitleVisible(1, false);
    EXPECT_EQ(t_WindowRecord(1).TitleHeight, 0);
    EXPECT_EQ(hp_.windowStateOf(1).Style, kPlatformStyleBorderless);
    EXPECT_EQ(hp_.windowStateOf(1).Frame.Height, 238);  // the frame is not changed yet
    // Only this call applies the title height of 0 to the frame: 200 + 2 * 5 + 0 = 210.
    t_WindowSize(1, -1, -1, 320, 200);
    EXPECT_EQ(hp_.windowStateOf(1).Frame.Height, 210);
    t_WindowTitleVisible(1, true);
    EXPECT_EQ(hp_.windowStateOf(1).Style, kPlatformStyleTitled);
    EXPECT_EQ(t_WindowRecord(1).TitleHeight, 28);
}

TEST_F(GeometryTest, SizeOfTextAndNamedWindows)
{
    // Pasteboard: frame 500 x 400, scroll view 480 x 352.
    t_WindowSize(8, 50, 60, 600, -1);
    // The height of -1 keeps the 400 of the frame.
    EXPECT_EQ(hp_.windowStateOf(8).Frame, (PlatformRect{50, 60, 600, 400}));
    auto scroll = hp_.textViewState(PlatformTextWindow::Pasteboard).ScrollFrame;
    EXPECT_EQ(scroll, (PlatformRect{10, 10, 560, 352}));
    // A given height does not include the title: 200 + 28 = 228.
    t_WindowSize(12, 1, 2, 300, 200);
    EXPECT_EQ(hp_.windowStateOf(12).Frame, (PlatformRect{1, 2, 300, 228}));

    // Window 6 is a program window that has not been opened, while 200 is no window number at all;
    // the two get different messages.
    LogCapture log;
    t_WindowSize(6, 0, 0, 100, 100);
    t_WindowSize(200, 0, 0, 100, 100);
    EXPECT_EQ(log.lines(), (Lines{"t_WindowSize: Window #6 not initialized.", "t_WindowSize: Window does not exist."}));
}

TEST_F(GeometryTest, HidingAProgramWindowStopsItsPictures)
{
    open(2, 64, 64);
    t_WindowVisible(2, true);
    ASSERT_TRUE(t_WindowImage(2).has_value());
    // A value other than 0, so that the reset by hiding can be seen.
    t_Store(t_WindowRecord(2).UpdateDuration, 1234);
    LogCapture log;
    // Hiding clears the record's flag and duration as well as the platform window, and from then
    // on t_WindowImage gives no picture, without a message.
    t_WindowVisible(2, false);
    EXPECT_FALSE(t_WindowRecord(2).Visible);
    EXPECT_EQ(t_WindowRecord(2).UpdateDuration, 0);
    EXPECT_FALSE(hp_.windowStateOf(2).Visible);
    EXPECT_FALSE(t_WindowImage(2).has_value());
    EXPECT_TRUE(log.lines().empty());

    // Bringing a hidden window to the front also shows it again.
    t_WindowFront(2);
    EXPECT_TRUE(t_WindowRecord(2).Visible);
    EXPECT_EQ(hp_.windowStateOf(2).MakeKeyCount, 1);
}

TEST_F(GeometryTest, ShowingThePasteboardWindowFillsItsText)
{
    hp_.setPasteboardText("Hallo Welt");
    t_WindowVisible(8, true);
    EXPECT_EQ(hp_.textViewState(PlatformTextWindow::Pasteboard).Text, "Hallo Welt");
    EXPECT_TRUE(hp_.windowStateOf(8).Visible);
    t_WindowVisible(8, false);
    EXPECT_FALSE(hp_.windowStateOf(8).Visible);

    // Without its text view a named window counts as missing, even though the platform window is
    // still there.
    hp_.removeTextView(PlatformTextWindow::VirtualPrinter);
    hp_.removeTextView(PlatformTextWindow::SystemConsole);
    hp_.removeTextView(PlatformTextWindow::Pasteboard);
    hp_.setSoundAvailable(false);
    LogCapture log;
    t_WindowVisible(8, true);
    t_WindowVisible(9, true);
    // Hiding is refused in the same way as showing.
    t_WindowVisible(10, false);
    EXPECT_EQ(log.lines(), (Lines{"t_WindowVisible: Pasteboard window is nil, resource undefined.",
                                  "t_WindowVisible: Virtual printer window is nil, resource undefined.",
                                  "t_WindowVisible: System console window is nil, resource undefined."}));
    // One beep for each of the three refused calls.
    EXPECT_EQ(hp_.beepCount(), 3);
    EXPECT_FALSE(hp_.windowStateOf(9).Visible);
}

TEST_F(GeometryTest, TitleFromAnotherThreadArrivesLater)
{
    t_WindowTitle(11, "Einstellungen 2");  // the test thread is not the main thread
    // The title waits in the main queue, so it can only be read after the queue is drained.
    hp_.drainMainQueue();
    EXPECT_EQ(hp_.windowStateOf(11).Title, "Einstellungen 2");
    // On the main thread the title is set at once and needs no draining.
    hp_.runOnMainSync([] { t_WindowTitle(12, "Direkt"); });
    EXPECT_EQ(hp_.windowStateOf(12).Title, "Direkt");
}

TEST_F(GeometryTest, BorderColourUsesTheLowFourBits)
{
    open(3, 64, 64);
    // 21 is 16 + 5, so the low four bits choose colour 5, whose red and green are 0x54.
    t_ColorBorder(3, 21);
    t_RGBColor c = t_WindowRecord(3).RGBColorBorder;
    EXPECT_EQ(c.Red, 0x54);
    EXPECT_EQ(c.Green, 0x54);
    EXPECT_EQ(c.Alpha, 255);
    t_ColorBorder(3, 9);
    // Keep the state alive: its colour is an array, and a copy of the
    // member alone would only be a pointer into the temporary.
    const auto state = hp_.windowStateOf(3);
    // The platform keeps the colour as red, green, blue and alpha from 0 to 1, so the byte 0x80
    // becomes 0x80 / 255.
    const double* bg = state.Background;
    EXPECT_DOUBLE_EQ(bg[0], 1.0);
    EXPECT_DOUBLE_EQ(bg[1], 0x80 / 255.0);
    EXPECT_DOUBLE_EQ(bg[2], 0.0);
    EXPECT_DOUBLE_EQ(bg[3], 1.0);

    LogCapture log;
    // Window 8 is a text window and can have no border colour; window 4 could, but has not been
    // opened.
    t_ColorBorder(8, 1);
    t_ColorBorder(4, 1);
    EXPECT_EQ(log.lines(),
              (Lines{"t_ColorBorder: Window is not a graphic window.", "t_ColorBorder: Window #4 not initialized."}));
}

TEST_F(GeometryTest, EveryOperationReportsAMissingWindow)
{
    // Number 5 is in range, but without its view the window counts as missing, just like 13, 14
    // and 255.
    hp_.removeProgramView(5);
    LogCapture log;
    t_WindowTitle(5, "x");
    t_WindowTitleVisible(13, true);
    t_WindowVisible(255, true);
    t_WindowFront(14);
    EXPECT_EQ(log.lines(),
              (Lines{"t_WindowTitle: Window does not exist.", "t_WindowTitleVisible: Window does not exist.",
                     "t_WindowVisible: Window does not exist.", "t_WindowFront: Window does not exist."}));
    // The test runs off the main thread, so the platform must be reached through the main thread
    // even on these failing paths.
    EXPECT_EQ(hp_.offMainThreadCalls(), 0);
}

}  // namespace

// Setting up windows: block placement, re-set-up with moving blocks, the
// corrections and refusals, clearing and connecting to the platform.

#include "windows/lifecycle.h"
#include "windows/runtime_fixture.h"

#include "windows/window_geometry.h"
#include "windows/window_image.h"
#include "windows/window_init.h"
#include "windows/window_update.h"

namespace {

using Lines = std::vector<std::string>;

// Copies count bytes from the emulated memory, beginning at start. The count must not be negative,
// since the cast would turn it into a huge size.
std::vector<uint8_t> readBlock(int64_t start, int64_t count)
{
    std::vector<uint8_t> b(static_cast<size_t>(count));
    t_MemoryRead(start, b.data(), b.size());
    return b;
}

TEST_F(RuntimeTest, FirstWindowTakesTheMaskedTopBlock)
{
    ready();
    LogCapture log;
    t_InitWindow(0, 4, true, 640, 400, 0, 0, t_EmptyFont(), true);
    EXPECT_EQ(withoutUpdateProcess(log.lines()),
              (Lines{"t_InitWindow: GraphicWindow #0 Start.",
                     "t_InitWindow: GraphicWindow #0 = 640 x 400 pixel x 4 bit = 125,00K video-memory = $00FE0400.",
                     "t_InitWindow: GraphicWindow #0 End."}));
    const t_Window& w = t_WindowRecord(0);
    EXPECT_TRUE(w.Initialized);
    // 640 x 400 pixels at 4 bits are 0x1F400 bytes, which would start at 0xFE0C00 below the top.
    // The start is then masked down, here by clearing the bit 0x800, to 0xFE0400, so the block
    // holds 0x1FC00 bytes, more than the picture needs.
    EXPECT_EQ(w.MemoryStart, 0xFE0400);
    EXPECT_EQ(w.MemoryEnd, 0xFFFFFF);
    // High memory is the last free address, one below the lowest block taken.
    EXPECT_EQ(t_param_highmemory.load(), 0xFE03FF);
    // The empty font makes this a purely graphic window: no text block is taken and the text
    // fields hold -1.
    EXPECT_EQ(w.TextWidth, -1);
    EXPECT_EQ(w.TextHeight, -1);
    EXPECT_EQ(w.TextMemoryStart, -1);
    EXPECT_EQ(w.TitleHeight, 28);
    EXPECT_EQ(w.TextColor, 0xC0);
    EXPECT_EQ(t_param_outputWindow.load(), 0);
    // The whole block is cleared, the byte below it is untouched.
    auto block = readBlock(0xFE0400, 640 * 400 / 2);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(t_MemoryLoad(0xFE03FF), 255);
    // Connected, titled, sized and coloured on the platform.
    EXPECT_TRUE(w.View);
    EXPECT_EQ(w.Window, t_WindowOfNumber(0));
    auto ws = hp_.windowStateOf(0);
    EXPECT_EQ(ws.Title, "Pictoframe-Grafik");
    EXPECT_EQ(ws.Frame.Width, 640);
    // The window frame adds the title bar of 28 points to the 400 of the picture; the view's frame
    // below does not.
    EXPECT_EQ(ws.Frame.Height, 428);
    EXPECT_DOUBLE_EQ(ws.Background[0], 0x54 / 255.0);
    auto vs = hp_.viewState(0);
    EXPECT_EQ(vs.Frame, (PlatformRect{0, 0, 640, 400}));
    EXPECT_EQ(hp_.offMainThreadCalls(), 0);
}

// Window #0 lies on top, so setting it up again first removes its block, shifts all blocks below
// it up by that size, and then takes a new block at the bottom. The numbers of the blocks and the
// contents of the moved ones must both survive.
TEST_F(RuntimeTest, ReSetUpMovesTheLowerBlocksUpAndLogsEachMove)
{
    ready();
    {
        LogCapture quiet;
        t_InitWindow(0, 4, true, 640, 400, 0, 0, t_EmptyFont(), true);
        t_InitWindow(1, 8, true, 320, 200, 0, 0, t_EmptyFont(), true);
        t_InitWindow(2, 8, true, 256, 128, 0, 0, testFont(8, 16), true);
    }
    ASSERT_EQ(t_WindowRecord(1).MemoryStart, 0xFD0000);
    ASSERT_EQ(t_WindowRecord(2).MemoryStart, 0xFC8000);
    // The text block follows directly below the graphic block of its window. With 8 x 16 cells
    // there are 32 x 8 = 256 characters, so 512 bytes: 0xFC8000 - 0x200 = 0xFC7E00, masked down to
    // 0xFC7400.
    ASSERT_EQ(t_WindowRecord(2).TextMemoryStart, 0xFC7400);
    ASSERT_EQ(t_WindowRecord(2).TextMemoryEnd, 0xFC7FFF);
    ASSERT_EQ(t_param_highmemory.load(), 0xFC73FF);
    // Marks at both ends of every block that will move.
    for (int64_t a : {0xFD0000, 0xFE03FF, 0xFC8000, 0xFCFFFF, 0xFC7400, 0xFC7FFF})
        t_MemoryStore(a, static_cast<uint8_t>(a & 0x7F));

    LogCapture log;
    t_InitWindow(0, 4, true, 640, 400, 0, 0, t_EmptyFont(), true);
    const std::string p = "t_InitWindow: GraphicWindow #0";
    EXPECT_EQ(withoutUpdateProcess(log.lines()),
              (Lines{p + " Start.", p + " high memory = $00FFFFFF, graphic block size to delete = $0001FC00.",
                     p + " moving graphic block for win #1$00FD0000...00FE03FF to00FEFC00...00FFFFFF",
                     p + " moving graphic block for win #2$00FC8000...00FCFFFF to00FE7C00...00FEFBFF",
                     p + " moving text block for win #2$00FC7400...00FC7FFF to$00FE7000...00FE7BFF",
                     p + " = 640 x 400 pixel x 4 bit = 125,00K video-memory = $00FC7400.", p + " End."}));
    // The distance is the full masked size of the old block #0, not the 0x1F400 bytes of its
    // pixels. The mark 0x7F from 0xFE03FF must therefore turn up at 0xFFFFFF.
    const int64_t d = 0x1FC00;
    for (int64_t a : {0xFD0000, 0xFE03FF, 0xFC8000, 0xFCFFFF, 0xFC7400, 0xFC7FFF})
        EXPECT_EQ(t_MemoryLoad(a + d), static_cast<uint8_t>(a & 0x7F)) << std::hex << a;
    // Moved blocks are not masked again: 0xFD0000 + 0x1FC00 stays 0xFEFC00, although a newly
    // placed block would have the bit 0x800 cleared.
    EXPECT_EQ(t_WindowRecord(1).MemoryStart, 0xFEFC00);
    EXPECT_EQ(t_WindowRecord(2).TextMemoryEnd, 0xFE7BFF);
    // Unchanged, since the move raises high memory to 0xFE6FFF and the new block #0 takes the same
    // 0x1FC00 bytes again.
    EXPECT_EQ(t_param_highmemory.load(), 0xFC73FF);

    // The overview lists the blocks by falling address, not by window number, and counts whole
    // blocks: window #0 shows 127 K here, while the log line above gives 125,00K for its pixels
    // alone.
    EXPECT_EQ(t_MemoryOverview("// "),
              "// 00FF.FFFF           = Oberste Speicheradresse (t_param_topMemory) (16.384 K)\r"
              "// 00FE.FC00-00FF.FFFF : Grafik Fenster #1: 320 x 200 Pixeln x 8 Bit (65 K)\r"
              "// 00FE.7C00-00FE.FBFF : Grafik Fenster #2: 256 x 128 Pixeln x 8 Bit (32 K)\r"
              "// 00FE.7000-00FE.7BFF : Text   Fenster #2: 32 x 8 Zeichen (3 K)\r"
              "// 00FC.7400-00FE.6FFF : Grafik Fenster #0: 640 x 400 Pixeln x 4 Bit (127 K)\r"
              "// 0000.0000-00FC.73FF : Freier Anwenderspeicher (t_param_highmemory) (16.157 K)");
}

TEST_F(RuntimeTest, CorrectionsAndRefusals)
{
    struct Case {
        int64_t depth, width, height;
        Lines middle;  // lines between " Start." and " End." (or the end)
        bool initialised;
        int64_t finalWidth, finalHeight;
    };
    const std::string p = "t_InitWindow: GraphicWindow #4";
    // Widths go to the nearest permitted multiple: at 4 bits 641 becomes 640 and 643 becomes 644,
    // at 1 bit 645 becomes 648. Sizes that cannot be displayed are replaced by 1280 and 800. An
    // unsupported depth or a lack of memory refuses the window instead.
    std::vector<Case> cases = {
        {4,
         641,
         64,
         {p + " width with 4 bit depth must be a multiple of 4.",
          p + " = 640 x 64 pixel x 4 bit = 20,00K video-memory = $00FFB000."},
         true,
         640,
         64},
        {4,
         643,
         64,
         {p + " width with 4 bit depth must be a multiple of 4.",
          p + " = 644 x 64 pixel x 4 bit = 20,12K video-memory = $00FFA400."},
         true,
         644,
         64},
        {1,
         645,
         64,
         {p + " width with 1 bit depth must be a multiple of 8.",
          p + " = 648 x 64 pixel x 1 bit = 5,06K video-memory = $00FFE000."},
         true,
         648,
         64},
        {8,
         20,
         9000,
         {p + " cannot display 20 horizontal pixel.", p + " cannot display 9000 vertical pixel.",
          p + " = 1280 x 800 pixel x 8 bit = 1.000,00K video-memory = $00F06000."},
         true,
         1280,
         800},
        {2, 64, 64, {p + " unsupported 2 bit depth."}, false, 0, 0},
        {32,
         8192,
         8192,
         {p + " has not enough graphic-video-memory (16319K available).",
          "t_InitWindow: Displaying 8192 x 8192 pixel x 32 bit needs 262.144,00K video-memory."},
         false,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        {
            LogCapture quiet;
            // Each case needs empty memory and a fresh output window; otherwise the expected
            // addresses, counted from the top, would depend on the case before, and the last check
            // would pass on an old value.
            t_ResetRuntimeForTesting();
            t_MemoryReady();
        }
        LogCapture log;
        t_InitWindow(4, c.depth, false, c.width, c.height, 0, 0, t_EmptyFont(), true);
        Lines expected = {p + " Start."};
        expected.insert(expected.end(), c.middle.begin(), c.middle.end());
        // A refusal leaves the set-up early, so its log has no " End." line.
        if (c.initialised) expected.push_back(p + " End.");
        EXPECT_EQ(withoutUpdateProcess(log.lines()), expected);
        EXPECT_EQ(t_WindowRecord(4).Initialized, c.initialised);
        if (c.initialised) {
            EXPECT_EQ(t_WindowRecord(4).Width, c.finalWidth);
            EXPECT_EQ(t_WindowRecord(4).Height, c.finalHeight);
        } else {
            EXPECT_EQ(t_param_highmemory.load(), 0xFFFFFF);  // no block taken
        }
        // Even a refused first set-up names the output window.
        EXPECT_EQ(t_param_outputWindow.load(), 4);
    }
}

TEST_F(RuntimeTest, WindowAboveSevenChangesNothing)
{
    ready();
    LogCapture log;
    t_InitWindow(8, 8, true, 64, 64, 0, 0, t_EmptyFont(), true);
    // The lines are compared unfiltered on purpose: a refused window number must not start the
    // update process, whose messages would show up here.
    EXPECT_EQ(log.lines(), Lines{"t_InitWindow: Window is not a graphic window."});
    EXPECT_EQ(t_param_outputWindow.load(), 255);
    EXPECT_FALSE(t_AutoUpdateProcessActive());
}

// The view is looked for after the memory has been shared out. The window then stays uninitialised
// and without its font, but both blocks remain taken, and the log still closes with " End.".
TEST_F(RuntimeTest, WindowWithoutViewKeepsItsBlocksButStaysUninitialised)
{
    ready();
    hp_.removeProgramView(5);
    LogCapture log;
    t_InitWindow(5, 8, true, 64, 64, 0, 0, testFont(8, 8), true);
    const std::string p = "t_InitWindow: GraphicWindow #5";
    EXPECT_EQ(withoutUpdateProcess(log.lines()),
              (Lines{p + " Start.", p + " = 64 x 64 pixel x 8 bit = 4,00K video-memory = $00FFF000.",
                     p + " could not be initialized, resource undefined.", p + " End."}));
    const t_Window& w = t_WindowRecord(5);
    EXPECT_FALSE(w.Initialized);
    EXPECT_TRUE(w.Font.Data.empty());
    // 64 cells need 128 bytes below 0xFFF000, so 0xFFEF80, masked down to 0xFFE400.
    EXPECT_EQ(w.TextMemoryStart, 0xFFE400);
    EXPECT_EQ(t_param_highmemory.load(), 0xFFE3FF);
}

TEST_F(RuntimeTest, ClearingSetsEachDepthsBlankPicture)
{
    ready();
    LogCapture quiet;
    t_MemoryFill(0, 0x5A, 0xFFFFFF);  // something to clear away
    t_InitWindow(0, 32, false, 64, 32, 0, 0, t_EmptyFont(), true);
    t_InitWindow(1, 24, false, 64, 32, 0, 0, testFont(8, 8), true);
    const t_Window& a = t_WindowRecord(0);
    auto pixels = readBlock(a.MemoryStart, 64 * 32 * 4);
    // At 32 bits a blank pixel is the byte 255 followed by three zeros; at 24 bits, checked below,
    // all bytes are zero.
    for (size_t i = 0; i < pixels.size(); i += 4) {
        ASSERT_EQ(pixels[i], 255);
        ASSERT_EQ(pixels[i + 1] | pixels[i + 2] | pixels[i + 3], 0);
    }
    // A block of more than 64 KiB is cleared in several pieces.
    t_InitWindow(2, 32, false, 200, 100, 0, 0, t_EmptyFont(), true);
    const auto large = readBlock(t_WindowRecord(2).MemoryStart, 200 * 100 * 4);
    for (size_t i = 0; i < large.size(); i += 4) {
        ASSERT_EQ(large[i], 255) << i;
        ASSERT_EQ(large[i + 1] | large[i + 2] | large[i + 3], 0) << i;
    }
    const t_Window& b = t_WindowRecord(1);
    auto rgb = readBlock(b.MemoryStart, 64 * 32 * 3);
    EXPECT_TRUE(std::all_of(rgb.begin(), rgb.end(), [](uint8_t v) { return v == 0; }));
    ASSERT_EQ(b.TextWidth, 8);
    ASSERT_EQ(b.TextHeight, 4);
    // The characters fill the first half of the text block and the colours the second. The halves
    // come from the masked block, not from the 32 cells: 0xC00 bytes here, so the colours begin
    // 0x600 bytes after the characters.
    int64_t half = (b.TextMemoryEnd - b.TextMemoryStart + 1) / 2;
    auto chars = readBlock(b.TextMemoryStart, 32);
    auto colours = readBlock(b.TextMemoryStart + half, 32);
    EXPECT_TRUE(std::all_of(chars.begin(), chars.end(), [](uint8_t v) { return v == 32; }));
    EXPECT_TRUE(std::all_of(colours.begin(), colours.end(), [](uint8_t v) { return v == 0xC0; }));
    EXPECT_EQ(hp_.windowStateOf(1).Title, "Pictoframe");  // a text window has no suffix
}

TEST_F(RuntimeTest, TextBlockNeverPushesHighMemoryBelowZero)
{
    ready();
    LogCapture quiet;
    // Fill the memory down to 0x3FFFF.
    t_InitWindow(0, 32, false, 2048, 2016, 0, 0, t_EmptyFont(), true);
    ASSERT_TRUE(t_WindowRecord(0).Initialized);
    int64_t high = t_param_highmemory.load();
    // 2048 x 2016 pixels of 4 bytes are 0xFC0000 bytes, which leaves 0x40000 free.
    ASSERT_EQ(high, 0x3FFFF);
    // A graphic block that fits and a text block that fits the available
    // memory on its own, but not both together above address 0.
    quiet.clear();
    // Cells of 2 x 1 give 256 x 256 characters, so 128 K of text beside 128 K of graphics.
    // Together they would use up all 256 K and leave high memory at -1.
    t_InitWindow(1, 8, false, 512, 256, 0, 0, testFont(2, 1), true);
    EXPECT_FALSE(t_WindowRecord(1).Initialized);
    EXPECT_GE(t_param_highmemory.load(), 0);
    // When the text block is refused, the graphic block is not kept either.
    EXPECT_EQ(t_param_highmemory.load(), high);
    const std::string p = "t_InitWindow: GraphicWindow #1";
    EXPECT_EQ(withoutUpdateProcess(quiet.lines()),
              (Lines{p + " Start.", p + " has not enough text-video-memory (191K available).",
                     "t_InitWindow: Displaying 256 x 256 characters needs 128,00K text-video-memory."}));
}

TEST_F(RuntimeTest, NegativeBordersFillTheScreen)
{
    ready();
    LogCapture quiet;
    t_InitWindow(3, 8, false, 640, 480, -1, -1, t_EmptyFont(), false);
    const t_Window& w = t_WindowRecord(3);
    // A border of -1 is replaced by all the screen leaves over, 1920 - 640 = 1280 in total and not
    // per side. The last argument, false here, asks for a window without title bar, hence the
    // height 0 and the borderless style.
    EXPECT_EQ(w.BorderWidth, 1920 - 640);
    EXPECT_EQ(w.BorderHeight, 1080 - 480);
    EXPECT_EQ(w.TitleHeight, 0);
    EXPECT_EQ(hp_.windowStateOf(3).Style, kPlatformStyleBorderless);
}

}  // namespace

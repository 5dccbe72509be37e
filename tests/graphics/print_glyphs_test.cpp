#include "graphics/print_glyphs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphic_window_fixture.h"
#include "graphics/draw.h"
#include "records/font.h"
#include "tools/log.h"

namespace {

// A 7 x 8 monochrome font of the codes 32 ... 127 whose glyph for "A" (65)
// has a diagonal: row r has column r set (bit r of the row byte); every
// other glyph is empty.
t_Font monoFont()
{
    t_Font f = t_EmptyFont();
    f.Format = 0;
    f.Start = 32;
    f.End = 127;
    f.Width = 7;
    f.Height = 8;
    f.Data.assign(96 * 8, 0);
    for (int r = 0; r < 7; ++r) f.Data[static_cast<size_t>((65 - 32) * 8 + r)] = static_cast<uint8_t>(1 << r);
    f.Size = static_cast<int64_t>(f.Data.size());
    return f;
}

// A grey font of codes 0 ... 90 in 2 x 2 cells; the glyph of "B" (66) holds
// the coverages 0, 128, 255, 64.
t_Font greyFont()
{
    t_Font f = t_EmptyFont();
    f.Format = 2;
    f.Start = 32;
    f.End = 90;
    f.Width = 2;
    f.Height = 2;
    f.Data.assign(91 * 4, 0);
    const uint8_t b[4] = {0, 128, 255, 64};
    for (int i = 0; i < 4; ++i) f.Data[static_cast<size_t>(66 * 4 + i)] = b[i];
    f.Size = static_cast<int64_t>(f.Data.size());
    return f;
}

const t_RGBColor white{255, 255, 255, 255};
const t_RGBColor black{255, 0, 0, 0};

class PrintGlyphsTest : public GraphicWindowTest {};

TEST_F(PrintGlyphsTest, GlyphThatDoesNotFitIsSkippedWithoutMoving)
{
    openWindow(0, 1, 64, 40);
    const struct {
        int64_t x, y;
        uint8_t ch;
        int64_t sx, sy;
        bool drawn;
    } cases[] = {
        {64 - 6, 0, 'A', 1, 1, false},                               // 7 wide at Width - 6
        {64 - 7, 0, 'A', 1, 1, true},                                // fits exactly
        {0, 40 - 7, 'A', 1, 1, false},     {0, 0, 31, 1, 1, false},  // below Start
        {0, 0, 128, 1, 1, false},                                    // above End
        {0, 0, 'A', 0, 1, false},          {0, 0, 'A', 1, 0, false},
        {64 - 7, 40 - 8, 'A', 5, 5, true},  // tested unscaled, cut at the edges
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " ch " + std::to_string(c.ch));
        g_GotoXY(0, c.x, c.y);
        g_PrintSymbol(0, c.ch, c.sx, c.sy, white, black, monoFont());
        EXPECT_EQ(win(0).PositionX, c.drawn ? c.x + 7 * c.sx : c.x);
        EXPECT_EQ(win(0).PositionY, c.y);
    }
}

TEST_F(PrintGlyphsTest, MonochromeGlyphAtScaleTwoPaintsBlocksAndBackground)
{
    openWindow(0, 1, 64, 40);
    g_ClearScreen(0, 15, -1);  // all white, so the black background shows
    g_GotoXY(0, 8, 4);
    g_PrintSymbol(0, 'A', 2, 2, white, black, monoFont());
    for (int64_t r = 0; r < 8; ++r)
        for (int64_t c = 0; c < 7; ++c) {
            const bool ink = r < 7 && c == r;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                    ASSERT_EQ(g_Scrn(0, 8 + 2 * c + i, 4 + 2 * r + j), ink ? 15 : 0) << c << "," << r;
        }
    EXPECT_EQ(g_Scrn(0, 8 + 14, 4), 15);  // right of the glyph: untouched
    EXPECT_EQ(win(0).PositionX, 8 + 14);
    EXPECT_EQ(win(0).PositionY, 4);
}

TEST_F(PrintGlyphsTest, MonochromeGlyphObeysDrawingMode)
{
    openWindow(0, 24, 64, 40);
    g_ClearScreen(0, 15, -1);
    win(0).DrawingMode = 7;  // XOR: white ink on white turns black, black background keeps white
    g_PrintSymbol(0, 'A', 1, 1, white, black, monoFont());
    EXPECT_EQ(g_ScrnRGB(0, 0, 0).Red, 0);
    EXPECT_EQ(g_ScrnRGB(0, 1, 0).Red, 255);
}

TEST_F(PrintGlyphsTest, WideMonochromeRowsReadBigEndian)
{
    // 12 pixels wide: two bytes a row; column 0 is bit 0 of the second byte,
    // column 8 bit 0 of the first.
    t_Font f = t_EmptyFont();
    f.Format = 0;
    f.Start = 'x';
    f.End = 'x';
    f.Width = 12;
    f.Height = 1;
    f.Data = {0x01, 0x01};
    openWindow(0, 8, 64, 40);
    g_PrintSymbol(0, 'x', 1, 1, white, black, f);
    for (int c = 0; c < 12; ++c) EXPECT_EQ(g_ScrnRGB(0, c, 0).Red, (c == 0 || c == 8) ? 255 : 0) << c;
}

TEST_F(PrintGlyphsTest, GreyGlyphBlendsPerDepth)
{
    const t_RGBColor fg{255, 200, 100, 50};  // level 116
    const t_RGBColor bg{255, 10, 20, 30};    // level 20
    const struct {
        int64_t depth;
        t_RGBColor at[4];  // g_ScrnRGB of the four glyph pixels (coverage 0, 128, 255, 64)
    } cases[] = {
        {24,
         {{0, 10, 20, 30},
          {0, 127 * 10 / 255 + 128 * 200 / 255, 127 * 20 / 255 + 128 * 100 / 255, 127 * 30 / 255 + 128 * 50 / 255},
          {0, 200, 100, 50},
          {0, 191 * 10 / 255 + 64 * 200 / 255, 191 * 20 / 255 + 64 * 100 / 255, 191 * 30 / 255 + 64 * 50 / 255}}},
        {8, {{0, 20, 20, 20}, {0, 9 + 58, 9 + 58, 9 + 58}, {0, 116, 116, 116}, {0, 14 + 29, 14 + 29, 14 + 29}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        openWindow(0, c.depth, 64, 40);
        g_GotoXY(0, 4, 4);
        g_PrintSymbol(0, 'B', 1, 1, fg, bg, greyFont());
        const int64_t px[4][2] = {{4, 4}, {5, 4}, {4, 5}, {5, 5}};
        for (int i = 0; i < 4; ++i) {
            const t_RGBColor got = g_ScrnRGB(0, px[i][0], px[i][1]);
            EXPECT_EQ(got.Red, c.at[i].Red) << i;
            EXPECT_EQ(got.Green, c.at[i].Green) << i;
            EXPECT_EQ(got.Blue, c.at[i].Blue) << i;
        }
        EXPECT_EQ(win(0).PositionX, 6);
    }
    // 128 with white on black gives 128 everywhere; the 32-bit alpha and the
    // 16-bit alpha stay as they were.
    openWindow(0, 32, 64, 40);
    g_PrintSymbol(0, 'B', 1, 1, white, black, greyFont());
    EXPECT_EQ(g_ScrnRGB(0, 1, 0).Red, 128);
    EXPECT_EQ(g_ScrnRGB(0, 1, 0).Alpha, 255);
    openWindow(0, 16, 64, 40);
    g_PrintSymbol(0, 'B', 1, 1, white, black, greyFont());
    EXPECT_EQ(g_ScrnRGB(0, 1, 0).Red, 128);
    EXPECT_EQ(g_ScrnRGB(0, 1, 0).Alpha, 0);
}

TEST_F(PrintGlyphsTest, GreyGlyphOnSmallDepths)
{
    openWindow(0, 1, 64, 40);
    // Red ink never reaches level 128 on a 1-bit window.
    g_PrintSymbol(0, 'B', 3, 3, t_RGBColor{255, 255, 0, 0}, white, greyFont());
    for (int64_t y = 0; y < 6; ++y)
        for (int64_t x = 0; x < 6; ++x) ASSERT_EQ(g_Scrn(0, x, y), 0);
    g_GotoXY(0, 0, 0);
    g_PrintSymbol(0, 'B', 1, 1, white, black, greyFont());
    EXPECT_EQ(g_Scrn(0, 0, 0), 0);
    EXPECT_EQ(g_Scrn(0, 1, 0), 15);  // 128
    EXPECT_EQ(g_Scrn(0, 0, 1), 15);  // 255
    EXPECT_EQ(g_Scrn(0, 1, 1), 0);   // 64
    openWindow(0, 4, 64, 40);
    g_PrintSymbol(0, 'B', 1, 1, t_RGBColor{255, 255, 0, 0}, white, greyFont());
    EXPECT_EQ(g_Scrn(0, 0, 1), 1);  // (255, 0, 0): red
    EXPECT_EQ(g_Scrn(0, 0, 0), 0);  // coverage 0: black, whatever the background
}

TEST_F(PrintGlyphsTest, ScaledGreyGlyphIsCutAtTheWindowEdge)
{
    openWindow(0, 8, 64, 40);
    openWindow(1, 8, 64, 40);  // its block lies right below window 0's
    t_Font f = greyFont();
    for (int i = 0; i < 4; ++i) f.Data[static_cast<size_t>(66 * 4 + i)] = 255;
    const std::vector<uint8_t> other = block(1);
    g_GotoXY(0, 62, 38);  // the unscaled 2 x 2 cell fits; at scale 9 it reaches far beyond
    g_PrintSymbol(0, 'B', 9, 9, white, black, f);
    const std::vector<uint8_t> b = block(0);
    for (int64_t y = 0; y < 40; ++y)
        for (int64_t x = 0; x < 64; ++x)
            ASSERT_EQ(b[static_cast<size_t>(y * 64 + x)], (x >= 62 && y >= 38) ? 255 : 0) << x << "," << y;
    EXPECT_EQ(block(1), other);
    EXPECT_EQ(win(0).PositionX, 62 + 18);
}

TEST_F(PrintGlyphsTest, FontFormatsThatCannotPrint)
{
    openWindow(0, 8, 64, 40);
    t_Font lzw = greyFont();
    lzw.Format = 102;
    t_Font other = greyFont();
    other.Format = 1;
    LogCapture log;
    g_PrintSymbol(0, 'B', 2, 1, white, black, lzw);
    EXPECT_EQ(win(0).PositionX, 4);  // moves on although nothing was drawn
    g_PrintSymbol(0, 'B', 1, 1, white, black, other);
    EXPECT_EQ(win(0).PositionX, 6);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "g_PrintSymbol: Font format must be uncompressed monochrome or grey for printing.",
                               "g_PrintSymbol: Illegal font format."}));
    EXPECT_EQ(block(0), std::vector<uint8_t>(64 * 40, 0));
}

TEST_F(PrintGlyphsTest, ShortFontDataIsNotReadPastItsEnd)
{
    openWindow(0, 8, 64, 40);
    t_Font grey = greyFont();
    grey.Data.resize(66 * 4 + 3);  // the last byte of "B" is missing
    t_Font mono = monoFont();
    mono.Data.resize((65 - 32) * 8 + 7);
    LogCapture log;
    g_PrintSymbol(0, 'B', 1, 1, white, black, grey);
    g_PrintSymbol(0, 'A', 1, 1, white, black, mono);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"g_PrintSymbol: Font data shorter than its glyphs.",
                                                     "g_PrintSymbol: Font data shorter than its glyphs."}));
    EXPECT_EQ(block(0), std::vector<uint8_t>(64 * 40, 0));
}

TEST_F(PrintGlyphsTest, PrintAdvancesPerCharacterAndSkipsControls)
{
    openWindow(0, 8, 64, 40);
    t_Font f = monoFont();
    f.Width = 8;
    g_Print(0, "AA", 2, 1, white, black, f);
    EXPECT_EQ(win(0).PositionX, 32);
    g_GotoXY(0, 0, 10);
    g_Print(0, "A\nA", 1, 1, white, black, f);  // the line feed neither prints nor moves
    EXPECT_EQ(win(0).PositionX, 16);
    EXPECT_EQ(win(0).PositionY, 10);
    // A character above 255 reaches the font with its low eight bits:
    // U+0141 gives 0x41 ("A").
    g_GotoXY(0, 40, 20);
    g_Print(0, "\xC5\x81", 1, 1, white, black, f);
    EXPECT_EQ(win(0).PositionX, 48);
    EXPECT_EQ(g_ScrnRGB(0, 40, 20).Red, 255);
    // Scale y below 1 or an empty text: nothing, not even the window check.
    LogCapture log;
    g_Print(9, "A", 1, 0, white, black, f);
    g_Print(9, "", 1, 1, white, black, f);
    EXPECT_TRUE(log.lines().empty());
    g_Print(9, "A", 1, 1, white, black, f);
    g_PrintSymbol(2, 'A', 1, 1, white, black, f);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"g_PrintSymbol: Window is not a graphic window.",
                                                     "g_PrintSymbol: Graphic window #2 not initialized."}));
}

}  // namespace

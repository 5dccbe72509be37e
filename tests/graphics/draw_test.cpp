/*
 * Tests the drawing calls on graphic windows of 1 to 32 bits per pixel: clearing, plotting,
 * reading back, drawing graphics and copying out rectangles. Most tests open a window through the
 * fixture, draw, and then check the raw video memory from block(), the colours read by g_Scrn and
 * g_ScrnRGB, or the window record from win(). For g_Draw there is also a slow model,
 * referenceDraw, that plots point by point. The random tests give windows 0 and 1 the same start,
 * use the model on 0 and g_Draw on 1, and expect equal memory.
 */
#include "graphics/draw.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "graphic_window_fixture.h"
#include "graphics/compression.h"
#include "graphics/graphic.h"
#include "graphics/graphics_testing.h"
#include "records/palette.h"
#include "tools/log.h"

namespace {

// Alpha is compared too, because the depths differ in what they return for it.
bool sameColor(t_RGBColor a, t_RGBColor b)
{
    return a.Alpha == b.Alpha && a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue;
}

std::string str(t_RGBColor c)
{
    return "(" + std::to_string(c.Alpha) + "," + std::to_string(c.Red) + "," + std::to_string(c.Green) + "," +
           std::to_string(c.Blue) + ")";
}

class DrawTest : public GraphicWindowTest {};

// No window is open here. Number 3 is a possible graphic window that was not initialized, while 8,
// 9 and 12 are no graphic windows at all. Each of the eight calls leaves one line, and the reading
// calls return 0, opaque black or an empty graphic.
TEST_F(DrawTest, WindowCheckMessages)
{
    LogCapture log;
    g_Plot(8, 0, 0);
    g_Plot(3, 0, 0);
    g_ColorRGB(9, t_RGBColor{});
    g_ColorRGB(3, t_RGBColor{});
    EXPECT_EQ(g_Scrn(3, 0, 0), 0);
    // g_ScrnRGB reports its refusal under the name g_Scrn, as the sixth expected line shows.
    EXPECT_TRUE(sameColor(g_ScrnRGB(12, 0, 0), t_RGBColor{255, 0, 0, 0}));
    g_Draw(3, makeGraphic(0, 1, 1, {1}), 0, 0, 1, -1);
    EXPECT_TRUE(g_GetScreenRect(3, 0, 0, 1, 1).Data.empty());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "g_Plot: Window is not a graphic window.",
                               "g_Plot: Graphic window #3 not initialized.",
                               "g_ColorRGB: Illegal window (9).",
                               "g_ColorRGB: Graphic window #3 not initialized.",
                               "g_Scrn: Graphic window #3 not initialized.",
                               "g_Scrn: Window is not a graphic window.",
                               "g_Draw: Graphic window #3 not initialized.",
                               "g_GetScreenRect: Graphic window #3 not initialized.",
                           }));
}

// Colour 5 is the grey 84 (0x54). It fills 4-bit rows with its index in both nibbles and deeper
// rows with its level, with alpha 0xFF in front at 16 and 32 bits. At 1 bit it sets every pixel.
TEST_F(DrawTest, ClearScreenFillsEachDepth)
{
    struct Case {
        int64_t depth;
        std::vector<uint8_t> rowStart;  // the first bytes of a cleared row with colour 5
    };
    const std::vector<Case> cases = {
        {1, {0xFF, 0xFF}},
        {4, {0x55, 0x55}},
        {8, {0x54, 0x54}},
        {16, {0xFF, 0x54, 0xFF, 0x54}},
        {24, {0x54, 0x54, 0x54, 0x54}},
        {32, {0xFF, 0x54, 0x54, 0x54, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth));
        openWindow(0, c.depth, 64, 40);
        g_ClearScreen(0, 5, -1);
        const std::vector<uint8_t> b = block(0);
        // Taken from the block, so it fits each depth: 64 pixels make 8 bytes at 1 bit and 256 at
        // 32 bits.
        const size_t rowBytes = b.size() / 40;
        for (size_t i = 0; i < c.rowStart.size(); ++i) {
            EXPECT_EQ(b[i], c.rowStart[i]) << i;
            // The last of the 40 rows, to show that the fill reaches the bottom and keeps the
            // row's alignment.
            EXPECT_EQ(b[39 * rowBytes + i], c.rowStart[i]) << i;
        }
    }
    // Colour 0 on a 1-bit window clears every bit.
    openWindow(0, 1, 64, 40);
    // Sets all bits first, so the next call has something to clear; a line count of 0 means the
    // whole window.
    g_ClearScreen(0, 3, 0);
    g_ClearScreen(0, 0, 0);
    for (uint8_t v : block(0)) ASSERT_EQ(v, 0);
}

// The count is a number of rows from the top. -1, 0 and values above the height all clear the full
// 40 rows.
TEST_F(DrawTest, ClearScreenLineCount)
{
    const struct {
        int64_t lines;
        int64_t cleared;
    } cases[] = {{-1, 40}, {0, 40}, {3, 3}, {40, 40}, {41, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        openWindow(0, 8, 64, 40);
        g_ClearScreen(0, 15, c.lines);
        const std::vector<uint8_t> b = block(0);
        // Column 10 stands for its whole row; at 8 bits a row has 64 bytes and colour 15 is stored
        // as 255.
        for (int64_t y = 0; y < 40; ++y) EXPECT_EQ(b[static_cast<size_t>(y * 64 + 10)], y < c.cleared ? 255 : 0) << y;
    }
}

TEST_F(DrawTest, GotoXYIgnoresNegativeCoordinates)
{
    openWindow(0, 8, 64, 40);
    g_GotoXY(0, 5, 7);
    // One negative coordinate drops the whole call: the valid 9 must not be stored either, here or
    // in the next line.
    g_GotoXY(0, -1, 9);
    g_GotoXY(0, 9, -1);
    EXPECT_EQ(win(0).PositionX, 5);
    EXPECT_EQ(win(0).PositionY, 7);
    g_GotoXY(0, 100000, 100000);  // no upper bound
    EXPECT_EQ(win(0).PositionX, 100000);
}

// The ink is the high nibble of TextColor. At 1 bit it becomes 15 or 0 by the sum of the channels,
// at 4 bits the palette index, and the low nibble 3 stays in every case. RGBColor takes the new
// colour at each depth tested.
TEST_F(DrawTest, ColorRGBSetsInkNibbleOnSmallDepths)
{
    const struct {
        int64_t depth;
        t_RGBColor color;
        uint8_t textColor;  // starting from 0xC3
    } cases[] = {
        {1, {255, 200, 100, 84}, 0xF3},   // 384 > 383: white
        {1, {255, 200, 100, 83}, 0x03},   // 383: black
        {4, {255, 255, 0, 0}, 0x13},      // red, index 1
        {4, {255, 100, 100, 100}, 0x53},  // grey sum 300: index 5
        {8, {255, 255, 255, 255}, 0xC3},  // other depths leave TextColor alone
        {32, {255, 0, 0, 0}, 0xC3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(str(c.color) + " depth " + std::to_string(c.depth));
        openWindow(0, c.depth, 64, 40);
        // The ink C is not the result of any case that changes it, so an ink left alone can be
        // told from one that was set.
        win(0).TextColor = 0xC3;
        g_ColorRGB(0, c.color);
        EXPECT_EQ(win(0).TextColor, c.textColor);
        EXPECT_TRUE(sameColor(win(0).RGBColor, c.color));
    }
}

// A monochrome pixel is set from palette index 9 on and cleared below. g_Scrn returns 15 for a set
// bit and 0 for a cleared one.
TEST_F(DrawTest, PlotOnMonochromeUsesPaletteIndexNine)
{
    openWindow(0, 1, 64, 40);
    g_Plot(0, 3, 2, t_RGBColor{255, 255, 128, 0});  // index 9: set
    EXPECT_EQ(g_Scrn(0, 3, 2), 15);
    g_Plot(0, 3, 2, t_RGBColor{255, 128, 64, 0});  // index 8: clear
    EXPECT_EQ(g_Scrn(0, 3, 2), 0);
    // The short form reads the high nibble of TextColor.
    win(0).TextColor = 0x90;
    g_Plot(0, 9, 2);
    EXPECT_EQ(g_Scrn(0, 9, 2), 15);
    // Row 2 begins at byte 2 * 8, and x = 9 is bit 1 of the next byte, counted from the left: 0x80
    // >> 1 = 0x40.
    EXPECT_EQ(block(0)[2 * 8 + 1], 0x40);
    // Ink 8 clears the pixel; the F in the low nibble must have no influence.
    win(0).TextColor = 0x8F;
    g_Plot(0, 9, 2);
    EXPECT_EQ(g_Scrn(0, 9, 2), 0);
}

TEST_F(DrawTest, PlotOutsideChangesNothingNotEvenPosition)
{
    openWindow(0, 32, 64, 40);
    g_GotoXY(0, 4, 4);
    const std::vector<uint8_t> before = block(0);
    // The first points just beyond each edge, then the limits of int64_t, where computing an
    // offset before checking the range would overflow.
    const int64_t points[][2] = {{64, 0}, {0, 40}, {-1, 0}, {0, -1}, {INT64_MAX, 0}, {INT64_MIN, INT64_MIN}};
    for (const auto& p : points) {
        g_Plot(0, p[0], p[1], t_RGBColor{255, 255, 255, 255});
        g_Plot(0, p[0], p[1]);
    }
    EXPECT_EQ(block(0), before);
    EXPECT_EQ(win(0).PositionX, 4);
    EXPECT_EQ(win(0).PositionY, 4);
    // The last pixel inside the window, as a counterpart: here the position does move.
    g_Plot(0, 63, 39, t_RGBColor{255, 1, 2, 3});
    EXPECT_EQ(win(0).PositionX, 63);
    EXPECT_EQ(win(0).PositionY, 39);
}

TEST_F(DrawTest, PlotPerDepthAndReadBack)
{
    // The mean of 30, 60 and 90 is 60, the level stored at 8 and 16 bits. Alpha 200 comes back
    // only at 16 and 32 bits; 8 and 24 bits read it as 0.
    const t_RGBColor c{200, 30, 60, 90};  // level 60, palette index 2 (dark blue) nearest
    const struct {
        int64_t depth;
        int64_t scrn;
        t_RGBColor scrnRGB;
    } cases[] = {
        {4, g_PaletteIndex(30, 60, 90), t_PaletteColor(static_cast<uint32_t>(g_PaletteIndex(30, 60, 90)))},
        {8, 0, {0, 60, 60, 60}},
        {16, 0, {200, 60, 60, 60}},
        {24, 0, {0, 30, 60, 90}},
        {32, 15, {200, 30, 60, 90}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.depth);
        openWindow(0, k.depth, 64, 40);
        g_Plot(0, 5, 6, c);
        EXPECT_EQ(g_Scrn(0, 5, 6), k.scrn);
        EXPECT_TRUE(sameColor(g_ScrnRGB(0, 5, 6), k.scrnRGB)) << str(g_ScrnRGB(0, 5, 6));
        // Outside the window: 0 and opaque black.
        EXPECT_EQ(g_Scrn(0, 64, 6), 0);
        // Row 40 is the first below the window.
        EXPECT_TRUE(sameColor(g_ScrnRGB(0, 5, 40), t_RGBColor{255, 0, 0, 0}));
        // Neighbours untouched (4 bits: the other nibble of the byte).
        EXPECT_TRUE(sameColor(g_ScrnRGB(0, 4, 6), k.depth == 32   ? t_RGBColor{255, 0, 0, 0}
                                                  : k.depth == 16 ? t_RGBColor{0, 0, 0, 0}
                                                  : k.depth == 4  ? t_PaletteColor(0)
                                                                  : t_RGBColor{0, 0, 0, 0}));
    }
}

// Plots a known pixel, then a second colour over it in the mode under test. Modes 0, 2 and 3
// replace the colour and differ in alpha at 32 bits: the new one, 255, or the old one. 4 averages,
// 5 is AND, 6 OR, 7 XOR. The other values tested leave the pixel as it was, apart from mode 1,
// which averages at 24 bits and blends by alpha at 32.
TEST_F(DrawTest, DrawingModesOnTrueColourWindows)
{
    // Average with {10, 20, 31}: (200 + 10) / 2 = 105, (100 + 20) / 2 = 60, (50 + 31) / 2 = 40.
    // Blend with alpha 128 and green 255: 100 * 127 / 255 + 128 = 49 + 128 = 177. Alpha 100 of the
    // old pixel stays in both.
    const t_RGBColor old32{100, 200, 100, 50};
    const struct {
        int64_t depth, mode;
        t_RGBColor color;
        t_RGBColor expected;  // as g_ScrnRGB reads it (24 bits: alpha 0)
    } cases[] = {
        {24, 0, {9, 10, 20, 30}, {0, 10, 20, 30}},
        {24, 1, {9, 10, 20, 31}, {0, 105, 60, 40}},
        {24, 2, {9, 10, 20, 30}, {0, 10, 20, 30}},
        {24, 3, {9, 10, 20, 30}, {0, 10, 20, 30}},
        {24, 4, {9, 10, 20, 31}, {0, 105, 60, 40}},
        {24, 5, {9, 0x0F, 0xF0, 0xFF}, {0, 200 & 0x0F, 100 & 0xF0, 50}},
        {24, 6, {9, 0x0F, 0xF0, 0x00}, {0, 200 | 0x0F, 100 | 0xF0, 50}},
        {24, 7, {9, 0xFF, 0x0F, 50}, {0, 200 ^ 0xFF, 100 ^ 0x0F, 0}},
        {24, 8, {9, 1, 2, 3}, {0, 200, 100, 50}},
        {32, 0, {9, 10, 20, 30}, {9, 10, 20, 30}},
        {32, 1, {0, 10, 20, 30}, {100, 200, 100, 50}},  // alpha 0 keeps the colour
        {32, 1, {255, 10, 20, 30}, {100, 10, 20, 30}},  // alpha 255 replaces it
        {32, 1, {128, 0, 255, 0}, {100, 200 * 127 / 255, 100 * 127 / 255 + 128, 50 * 127 / 255}},
        {32, 2, {9, 10, 20, 30}, {255, 10, 20, 30}},
        {32, 3, {9, 10, 20, 30}, {100, 10, 20, 30}},
        {32, 4, {9, 10, 20, 31}, {100, 105, 60, 40}},
        {32, 5, {9, 0x0F, 0xF0, 0xFF}, {100, 200 & 0x0F, 100 & 0xF0, 50}},
        {32, 6, {9, 0x0F, 0xF0, 0x00}, {100, 200 | 0x0F, 100 | 0xF0, 50}},
        {32, 7, {9, 0xFF, 0x0F, 50}, {100, 200 ^ 0xFF, 100 ^ 0x0F, 0}},
        {32, 99, {9, 1, 2, 3}, {100, 200, 100, 50}},
        {32, -1, {9, 1, 2, 3}, {100, 200, 100, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth) + " mode " + std::to_string(c.mode));
        openWindow(0, c.depth, 64, 40);
        // The old pixel has to be stored in mode 0, since any other mode would mix it with what
        // the window already holds.
        win(0).DrawingMode = 0;
        g_Plot(0, 7, 8, old32);
        win(0).DrawingMode = c.mode;
        // Both forms of g_Plot must agree.
        g_Plot(0, 7, 8, c.color);
        EXPECT_TRUE(sameColor(g_ScrnRGB(0, 7, 8), c.expected)) << str(g_ScrnRGB(0, 7, 8));
        // The same for the short form, which takes its colour from g_ColorRGB. It uses column 9,
        // away from the pixel of the first form.
        win(0).DrawingMode = 0;
        g_Plot(0, 9, 8, old32);
        win(0).DrawingMode = c.mode;
        g_ColorRGB(0, c.color);
        g_Plot(0, 9, 8);
        EXPECT_TRUE(sameColor(g_ScrnRGB(0, 9, 8), c.expected)) << str(g_ScrnRGB(0, 9, 8));
    }
}

// For red: 12 ^ 99 = 111 and 111 ^ 99 = 12. The alpha of 0 is what a 24-bit window returns.
TEST_F(DrawTest, XorTwiceGivesTheOldPixelBack)
{
    openWindow(0, 24, 64, 40);
    g_Plot(0, 1, 1, t_RGBColor{255, 12, 34, 56});
    win(0).DrawingMode = 7;
    g_Plot(0, 1, 1, t_RGBColor{255, 99, 98, 97});
    g_Plot(0, 1, 1, t_RGBColor{255, 99, 98, 97});
    EXPECT_TRUE(sameColor(g_ScrnRGB(0, 1, 1), t_RGBColor{0, 12, 34, 56}));
}

TEST_F(DrawTest, DrawEnlargesByScaleAndZoom)
{
    openWindow(0, 8, 64, 40);
    // ScaleWidth 2, ScaleHeight 0 (16): a single white pixel becomes 2 x 16.
    g_Draw(0, makeGraphic(2, 1, 1, {255}, 2, 0), 3, 4, 1, -1);
    const std::vector<uint8_t> b = block(0);
    for (int64_t y = 0; y < 40; ++y)
        for (int64_t x = 0; x < 64; ++x) {
            const bool inside = x >= 3 && x < 5 && y >= 4 && y < 20;
            ASSERT_EQ(b[static_cast<size_t>(y * 64 + x)], inside ? 255 : 0) << x << "," << y;
        }
    // The position ends at the last point drawn: 3 + 2 - 1 = 4 and 4 + 16 - 1 = 19.
    EXPECT_EQ(win(0).PositionX, 4);
    EXPECT_EQ(win(0).PositionY, 19);
    // Zoom 3 makes the same pixel 6 x 48 (cut at the bottom); zoom 0 draws nothing.
    g_ClearScreen(0, 0, -1);
    g_Draw(0, makeGraphic(2, 1, 1, {255}, 2, 0), 0, 0, 0, -1);
    EXPECT_EQ(block(0), std::vector<uint8_t>(64 * 40, 0));
    g_Draw(0, makeGraphic(2, 1, 1, {255}, 2, 0), 0, 0, 3, -1);
    // The block covers columns 0 to 5, so column 5 is white and column 6 is not; row 39 is the
    // last one visible.
    EXPECT_EQ(g_ScrnRGB(0, 5, 39).Red, 255);
    EXPECT_EQ(g_ScrnRGB(0, 6, 39).Red, 0);
}

// The transparent value is compared with the colour index, where a white monochrome pixel counts
// as 15, not 1.
TEST_F(DrawTest, DrawTransparentMonochromeLeavesBackground)
{
    openWindow(0, 4, 64, 40);
    // Colour 7 occurs in none of the graphics, so a pixel that reads 7 was skipped.
    g_ClearScreen(0, 7, -1);
    // Black pixels (0) are transparent with value 0; white ones are drawn.
    g_Draw(0, makeGraphic(0, 4, 1, {0, 1, 0, 1}), 0, 0, 1, 0);
    EXPECT_EQ(g_Scrn(0, 0, 0), 7);
    EXPECT_EQ(g_Scrn(0, 1, 0), 15);
    EXPECT_EQ(g_Scrn(0, 2, 0), 7);
    EXPECT_EQ(g_Scrn(0, 3, 0), 15);
    // Value 15 makes the white ones transparent instead; -1 draws all.
    g_Draw(0, makeGraphic(0, 4, 1, {0, 1, 0, 1}), 0, 1, 1, 15);
    EXPECT_EQ(g_Scrn(0, 0, 1), 0);
    EXPECT_EQ(g_Scrn(0, 1, 1), 7);
    g_Draw(0, makeGraphic(1, 3, 1, {3, 9, 0x1C}), 0, 2, 1, 9);
    EXPECT_EQ(g_Scrn(0, 0, 2), 3);
    EXPECT_EQ(g_Scrn(0, 1, 2), 7);
    EXPECT_EQ(g_Scrn(0, 2, 2), 12);  // only the low four bits count
}

// g_Draw puts RGBColor back but not the ink or the position. Pixels go row by row, so the last one
// drawn is index 9 at (10, 11); the transparent one after it changes neither. The ink turns 0x05
// into 0x95 and keeps the low nibble.
TEST_F(DrawTest, DrawRestoresColourAndLeavesInkAndPosition)
{
    openWindow(0, 32, 64, 40);
    const t_RGBColor before{255, 1, 2, 3};
    g_ColorRGB(0, before);
    win(0).TextColor = 0x05;
    g_Draw(0, makeGraphic(1, 2, 2, {4, 6, 9, 0}), 10, 10, 1, 0);  // the last pixel is transparent
    EXPECT_TRUE(sameColor(win(0).RGBColor, before));
    EXPECT_EQ(win(0).TextColor, 0x95);  // the last colour set was index 9
    EXPECT_EQ(win(0).PositionX, 10);    // the last point plotted
    EXPECT_EQ(win(0).PositionY, 11);
    EXPECT_TRUE(sameColor(g_ScrnRGB(0, 11, 11), t_RGBColor{255, 0, 0, 0}));
    EXPECT_TRUE(sameColor(g_ScrnRGB(0, 11, 10), t_PaletteColor(6)));
}

// Four calls leave only three lines, and none of them may change the window. 4 x 4 grey needs 16
// bytes, so 15 are too few.
TEST_F(DrawTest, DrawRejectsBadGraphics)
{
    openWindow(0, 8, 64, 40);
    LogCapture log;
    g_Draw(0, makeGraphic(6, 1, 1, {1}), 0, 0, 1, -1);
    g_Draw(0, makeGraphic(2, 4, 4, ByteArray(15, 255)), 0, 0, 1, -1);  // one byte short
    // Absurd sizes stay unmultiplied (Size 0).
    g_Graphic huge = makeGraphic(5, INT64_MAX, INT64_MAX, ByteArray(4, 255));
    huge.Size = 0;
    g_Draw(0, huge, 0, 0, 1, -1);
    g_Graphic negative = makeGraphic(2, -4, 4, ByteArray(16, 255));
    negative.Size = 0;
    g_Draw(0, negative, 0, 0, 1, -1);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"g_Draw: Illegal graphic format.",
                                                     "g_Draw: Graphic data shorter than its size.",
                                                     "g_Draw: Graphic data shorter than its size."}));
    EXPECT_EQ(block(0), std::vector<uint8_t>(64 * 40, 0));
}

// Adding a block size to an offset near INT64_MAX, or clipping one near INT64_MIN, must not wrap
// around into the window.
TEST_F(DrawTest, DrawFarOutsideOrAtExtremeOffsetsIsSafe)
{
    openWindow(0, 1, 64, 40);
    // Scale 0 means 16, so at zoom 255 each pixel becomes a square of 16 * 255 = 4080 points. All
    // pixels are 1, so no draw can clear what another one set.
    const g_Graphic g = makeGraphic(0, 3, 3, ByteArray(9, 1), 0, 0);
    const int64_t offsets[][2] = {{INT64_MAX, 0}, {INT64_MIN, 0}, {0, INT64_MAX}, {0, INT64_MIN},
                                  {-47, -47},     {63, 39},       {-48, 0}};
    for (const auto& o : offsets) g_Draw(0, g, o[0], o[1], 255, -1);
    // (-47, -47) with 16 x 16 blocks at zoom 255 covers everything; the rest adds nothing outside.
    for (uint8_t v : block(0)) ASSERT_EQ(v, 0xFF);
}

TEST_F(DrawTest, DrawRemovesCompressionLayers)
{
    openWindow(0, 24, 64, 40);
    ByteArray rgb;
    for (int i = 0; i < 8 * 5; ++i) {
        rgb.push_back(static_cast<uint8_t>(i * 3));
        rgb.push_back(static_cast<uint8_t>(i & 1 ? 200 : 7));
        rgb.push_back(static_cast<uint8_t>(i / 8));
    }
    const g_Graphic plain = makeGraphic(3, 8, 5, rgb);
    const g_Graphic packed = g_CompressLZW(g_CompressRLE(plain));
    // Confirms that both layers were added; otherwise two plain draws would be compared.
    ASSERT_EQ(packed.Format, 123);
    g_Draw(0, plain, 0, 0, 1, -1);
    const std::vector<uint8_t> expected = block(0);
    // Removes the first picture, or the comparison would hold even if the packed one were not
    // drawn at all.
    g_ClearScreen(0, 0, -1);
    g_Draw(0, packed, 0, 0, 1, -1);
    EXPECT_EQ(block(0), expected);
}

// Both corners belong to the rectangle. A right or lower edge beyond the window is cut to 63 and
// 39, but a start outside it, or an end before the start, gives an empty graphic and a line in the
// log.
TEST_F(DrawTest, GetScreenRectClampsAndChecks)
{
    openWindow(0, 24, 64, 40);
    g_Plot(0, 63, 39, t_RGBColor{255, 1, 2, 3});
    const g_Graphic all = g_GetScreenRect(0, 0, 0, 10000, 10000);
    EXPECT_EQ(all.Format, 3);
    EXPECT_EQ(all.Width, 64);
    EXPECT_EQ(all.Height, 40);
    // Counts pixels; the data are three times as long at 24 bits.
    EXPECT_EQ(all.Size, 64 * 40);
    EXPECT_EQ(all.ScaleWidth, 1);
    EXPECT_EQ(all.ScaleHeight, 1);
    EXPECT_EQ(all.HeaderSize, 16);
    EXPECT_EQ(all.Identifier, bytesof("kpgr"));
    ASSERT_EQ(all.Data.size(), 64u * 40 * 3);
    // The pixel plotted at (63, 39) has to be the last three bytes, red first.
    EXPECT_EQ(all.Data[all.Data.size() - 3], 1);
    EXPECT_EQ(all.Data.back(), 3);

    LogCapture log;
    EXPECT_TRUE(g_GetScreenRect(0, 5, 0, 4, 10).Data.empty());
    EXPECT_TRUE(g_GetScreenRect(0, -1, 0, 4, 10).Data.empty());
    EXPECT_TRUE(g_GetScreenRect(0, 64, 0, 70, 10).Data.empty());
    EXPECT_TRUE(g_GetScreenRect(0, 0, 3, 4, 2).Data.empty());
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"g_GetScreenRect: Illegal x-value", "g_GetScreenRect: Illegal x-value",
                                        "g_GetScreenRect: Illegal x-value", "g_GetScreenRect: Illegal y-value"}));
}

// Each depth has its own graphic format, so a copied window can be drawn back without loss. Random
// bytes in the block make every bit count.
TEST_F(DrawTest, GetScreenRectFormatsPerDepthRoundTripThroughDraw)
{
    const struct {
        int64_t depth, format, bytesPerPixel;
    } cases[] = {{1, 0, 1}, {4, 1, 1}, {8, 2, 1}, {16, 4, 2}, {24, 3, 3}, {32, 5, 4}};
    std::mt19937 rng(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        openWindow(0, c.depth, 64, 40);
        std::vector<uint8_t> noise = block(0);
        for (uint8_t& v : noise) v = static_cast<uint8_t>(rng());
        if (c.depth == 32)
            for (size_t i = 0; i < noise.size(); i += 4) noise[i] = 255;  // drawn back opaque in mode 0
        setBlock(0, noise);
        // Columns 3 to 20 and rows 5 to 17 with both ends make 18 x 13 pixels. The start at column
        // 3 lies inside a byte at 1 and 4 bits.
        const g_Graphic rect = g_GetScreenRect(0, 3, 5, 20, 17);
        EXPECT_EQ(rect.Format, c.format);
        ASSERT_EQ(rect.Data.size(), static_cast<size_t>(18 * 13 * c.bytesPerPixel));
        // A 1-bit pixel takes a whole byte in the graphic, with the value 0 or 1.
        if (c.depth == 1) {
            for (uint8_t v : rect.Data) ASSERT_LE(v, 1);
        }
        g_Graphic whole = g_GetScreenRect(0, 0, 0, 63, 39);
        // Empties the window, so the equality below can only come from the draw.
        g_ClearScreen(0, 0, -1);
        g_Draw(0, whole, 0, 0, 1, -1);
        EXPECT_EQ(block(0), noise);
    }
}

// A straightforward model of g_Draw: for every graphic pixel set the colour
// as t_Color or g_ColorRGB do and plot its block point by point with the
// short form of g_Plot.
void referenceDraw(uint8_t n, const g_Graphic& g, int64_t x, int64_t y, uint8_t zoom, int64_t transparent)
{
    t_Window& w = t_WindowRecord(n);
    // Restored at the end, as g_Draw does; TextColor and the position are left as the last pixel
    // set them.
    const t_RGBColor saved = w.RGBColor;
    // Only the low four bits of a scale count, and 0 stands for 16: a scale of 0x13 would give 3.
    const int64_t s = (g.ScaleWidth & 15) ? (g.ScaleWidth & 15) : 16;
    const int64_t t = (g.ScaleHeight & 15) ? (g.ScaleHeight & 15) : 16;
    const int64_t pw = s * zoom, ph = t * zoom;
    const int64_t bpp = g_BytesPerPixel(g.Format);
    // Row by row, left to right. The order matters, because the last pixel drawn decides the final
    // ink and position.
    for (int64_t r = 0; r < g.Height; ++r)
        for (int64_t c = 0; c < g.Width; ++c) {
            const uint8_t* p = g.Data.data() + (r * g.Width + c) * bpp;
            // Sets the ink nibble along with RGBColor, since the short form of g_Plot uses
            // TextColor on small depths. The low nibble stays.
            auto tColor = [&](int k) {
                w.TextColor = static_cast<uint8_t>((w.TextColor & 0x0F) | (k << 4));
                w.RGBColor = t_PaletteColor(static_cast<uint32_t>(k));
            };
            switch (g.Format) {
            case 0: {
                const int b = p[0] & 1;
                // Goes on to the next pixel before any colour is set, so a transparent pixel
                // leaves the ink and position alone.
                if (15 * b == transparent) continue;
                tColor(b ? 15 : 0);
                break;
            }
            case 1:
                if ((p[0] & 15) == transparent) continue;
                tColor(p[0] & 15);
                break;
            // From here on the formats have no colour index, so the transparent value is not
            // looked at.
            case 2: g_ColorRGB(n, t_RGBColor{255, p[0], p[0], p[0]}); break;
            case 3: g_ColorRGB(n, t_RGBColor{255, p[0], p[1], p[2]}); break;
            case 4: g_ColorRGB(n, t_RGBColor{p[0], p[1], p[1], p[1]}); break;
            default: g_ColorRGB(n, t_RGBColor{p[0], p[1], p[2], p[3]}); break;
            }
            // Points outside the window are left to g_Plot, which ignores them without moving the
            // position. That is how clipping works in this model.
            for (int64_t j = 0; j < ph; ++j)
                for (int64_t i = 0; i < pw; ++i) g_Plot(n, x + c * pw + i, y + r * ph + j);
        }
    w.RGBColor = saved;
}

TEST_F(DrawTest, DrawAgreesWithPointByPointModel)
{
    // A fixed seed gives the same rounds in each run, so a failing round can be repeated.
    std::mt19937 rng(12345);
    const int64_t depths[] = {1, 4, 8, 16, 24, 32};
    for (int round = 0; round < 300; ++round) {
        const int64_t depth = depths[rng() % 6];
        const int64_t format = rng() % 6;
        const int64_t gw = 1 + rng() % 13, gh = 1 + rng() % 7;
        const int64_t bpp = g_BytesPerPixel(format);
        ByteArray data(static_cast<size_t>(gw * gh * bpp));
        for (uint8_t& v : data) v = static_cast<uint8_t>(rng());
        // Three bytes in four are cut to 0 or 1; the rest keep all bits, to show that only the
        // lowest one decides.
        if (format == 0)
            for (uint8_t& v : data) v &= (rng() % 4 == 0) ? 0xFF : 1;
        const g_Graphic g = makeGraphic(format, gw, gh, data, rng() % 4, rng() % 3);
        // x runs from -20 to 59 and y from -15 to 34 for a window of 48 x 32, so graphics are cut
        // at each edge or miss the window entirely.
        const int64_t x = static_cast<int64_t>(rng() % 80) - 20, y = static_cast<int64_t>(rng() % 50) - 15;
        const uint8_t zoom = static_cast<uint8_t>(1 + rng() % 3);
        const int64_t transparentChoices[] = {-1, 0, 15, 3, 9};
        const int64_t transparent = transparentChoices[rng() % 5];
        // Modes 0 to 8 are tried at 24 and 32 bits only; the smaller depths stay in mode 0.
        const int64_t mode = (depth >= 24) ? static_cast<int64_t>(rng() % 9) : 0;
        SCOPED_TRACE("round " + std::to_string(round) + " depth " + std::to_string(depth) + " format " +
                     std::to_string(format) + " mode " + std::to_string(mode));

        openWindow(0, depth, 48, 32);
        openWindow(1, depth, 48, 32);
        std::vector<uint8_t> noise = block(0);
        for (uint8_t& v : noise) v = static_cast<uint8_t>(rng());
        // The same noise in both windows: it makes a wrong write visible and gives the mixing
        // modes old pixels to work on.
        setBlock(0, noise);
        setBlock(1, noise);
        // Equal records are needed as well. If nothing is drawn, both must still hold these values
        // at the end.
        for (uint8_t n : {uint8_t{0}, uint8_t{1}}) {
            win(n).DrawingMode = mode;
            win(n).TextColor = 0x3A;
            win(n).RGBColor = t_RGBColor{17, 18, 19, 20};
            win(n).PositionX = 1;
            win(n).PositionY = 2;
        }
        referenceDraw(0, g, x, y, zoom, transparent);
        g_Draw(1, g, x, y, zoom, transparent);
        ASSERT_EQ(block(1), block(0));
        EXPECT_EQ(win(1).TextColor, win(0).TextColor);
        EXPECT_EQ(win(1).PositionX, win(0).PositionX);
        EXPECT_EQ(win(1).PositionY, win(0).PositionY);
        EXPECT_TRUE(sameColor(win(1).RGBColor, win(0).RGBColor));
    }
}

// The row-stream path of 1-bit windows against the same model, with the
// cases it treats apart: scales 1, 2, 4 and others (also pw 8 and more),
// offsets at every bit position including left of the window, clipping at
// all four edges, rows of every length around the vector step sizes, every
// source format and the transparency values 0 and 15 that mask monochrome
// pixels. Two window widths: a multiple of 64 bits and one whose rows do
// not start on a word.
TEST_F(DrawTest, DrawIntoOneBitWindowAgreesWithPointByPointModel)
{
    std::mt19937 rng(777);
    // Values listed more than once come up more often; 0 again means 16.
    const int64_t scales[] = {1, 1, 2, 2, 2, 3, 4, 4, 5, 8, 0};
    const int64_t widths[] = {64, 72};
    for (int round = 0; round < 300; ++round) {
        const int64_t winW = widths[rng() % 2];
        // About two rounds in three are monochrome; the others pick any of the six formats.
        const int64_t format = (rng() % 3 == 0) ? static_cast<int64_t>(rng() % 6) : 0;
        const int64_t gw = 1 + rng() % 70, gh = 1 + rng() % 6;
        const int64_t bpp = g_BytesPerPixel(format);
        ByteArray data(static_cast<size_t>(gw * gh * bpp));
        for (uint8_t& v : data) v = static_cast<uint8_t>(rng());
        if (format == 0)
            for (uint8_t& v : data) v &= (rng() % 4 == 0) ? 0xFF : 1;
        const int64_t sw = scales[rng() % 11], sh = 1 + rng() % 3;
        const g_Graphic g = makeGraphic(format, gw, gh, data, sw, sh);
        const uint8_t zoom = static_cast<uint8_t>(rng() % 4 == 0 ? 2 : 1);
        // From -30 to winW + 9, so some graphics begin left of the window and others wholly to the
        // right of it.
        const int64_t x = static_cast<int64_t>(rng() % (winW + 40)) - 30;
        const int64_t y = static_cast<int64_t>(rng() % 30) - 8;
        // -1, which draws every pixel, is listed twice to come up in a third of the rounds.
        const int64_t transparentChoices[] = {-1, -1, 0, 15, 3, 9};
        const int64_t transparent = transparentChoices[rng() % 6];
        SCOPED_TRACE("round " + std::to_string(round) + " width " + std::to_string(winW) + " format " +
                     std::to_string(format) + " size " + std::to_string(gw) + "x" + std::to_string(gh) + " scale " +
                     std::to_string(sw) + "x" + std::to_string(sh) + " zoom " + std::to_string(zoom) + " at " +
                     std::to_string(x) + "," + std::to_string(y) + " transparent " + std::to_string(transparent));

        openWindow(0, 1, winW, 24);
        openWindow(1, 1, winW, 24);
        std::vector<uint8_t> noise = block(0);
        for (uint8_t& v : noise) v = static_cast<uint8_t>(rng());
        setBlock(0, noise);
        setBlock(1, noise);
        for (uint8_t n : {uint8_t{0}, uint8_t{1}}) {
            win(n).TextColor = 0x3A;
            win(n).PositionX = 1;
            win(n).PositionY = 2;
        }
        referenceDraw(0, g, x, y, zoom, transparent);
        g_Draw(1, g, x, y, zoom, transparent);
        ASSERT_EQ(block(1), block(0));
        EXPECT_EQ(win(1).TextColor, win(0).TextColor);
        EXPECT_EQ(win(1).PositionX, win(0).PositionX);
        EXPECT_EQ(win(1).PositionY, win(0).PositionY);
    }
}

// Several draws in a row, whole rows and clipped ones mixed, so rows that
// wait to be written together never overtake a later partial write.
TEST_F(DrawTest, OneBitDrawsInSequenceAgreeWithModel)
{
    std::mt19937 rng(31);
    // Opened once, before the loop: each draw has to land on what the earlier ones left behind.
    openWindow(0, 1, 64, 24);
    openWindow(1, 1, 64, 24);
    for (int k = 0; k < 40; ++k) {
        const int64_t gw = 1 + rng() % 40, gh = 1 + rng() % 4;
        ByteArray data(static_cast<size_t>(gw * gh));
        for (uint8_t& v : data) v = static_cast<uint8_t>(rng() & 1);
        const g_Graphic g = makeGraphic(0, gw, gh, data, 1 + rng() % 2, 1 + rng() % 3);
        // Half of the draws start at the left edge, the others anywhere from -5 to 64.
        const int64_t x = (rng() % 2) ? 0 : static_cast<int64_t>(rng() % 70) - 5;
        const int64_t y = static_cast<int64_t>(rng() % 26) - 2;
        const int64_t transparent = (rng() % 3 == 0) ? 0 : -1;
        referenceDraw(0, g, x, y, 1, transparent);
        g_Draw(1, g, x, y, 1, transparent);
    }
    // Compared only after all 40 draws, so that reading the block in between cannot hide a wrong
    // order of writes.
    EXPECT_EQ(block(1), block(0));
}

// A damaged record must never lead to writes outside its block.
TEST_F(DrawTest, RecordWithSizesBeyondItsBlockIsNotDrawn)
{
    // Both blocks have 64 * 40 = 2560 bytes, but a height of 4000 claims 256000. The calls must
    // therefore check the record against its block, not just the point against the height.
    openWindow(0, 8, 64, 40);
    openWindow(1, 8, 64, 40);
    const std::vector<uint8_t> other = block(0);
    win(1).Height = 4000;  // far beyond its block, which lies below window 0's
    LogCapture log;
    g_ClearScreen(1, 15, -1);
    // Row 3999 is inside the claimed height, so the range check on coordinates alone would let it
    // pass.
    g_Plot(1, 0, 3999, t_RGBColor{255, 255, 255, 255});
    EXPECT_EQ(block(0), other);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"g_ClearScreen: Graphic window #1 has no valid video memory.",
                                                     "g_Plot: Graphic window #1 has no valid video memory."}));
}

}  // namespace

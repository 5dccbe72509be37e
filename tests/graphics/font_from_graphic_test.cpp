#include <gtest/gtest.h>

#include <string>

#include "graphics/compression.h"
#include "graphics/font_from_graphic.h"
#include "tools/log.h"

namespace {

g_Graphic graphic(int64_t format, int64_t width, int64_t height, int64_t bytesPerPixel)
{
    g_Graphic g = g_EmptyGraphic();
    g.Format = format;
    g.Width = width;
    g.Height = height;
    g.Size = width * height;
    g.ScaleWidth = 1;
    g.ScaleHeight = 1;
    g.Data.assign(static_cast<size_t>(width * height * bytesPerPixel), 0);
    return g;
}

void expectFontFrame(const t_Font& f, int64_t format, uint8_t start, uint8_t end, int64_t w, int64_t h)
{
    EXPECT_EQ(f.HeaderSize, 16);
    EXPECT_EQ(stringof(f.Identifier), "kpfn");
    EXPECT_EQ(f.Reserved, 0);
    EXPECT_EQ(f.Format, format);
    EXPECT_EQ(f.Start, start);
    EXPECT_EQ(f.End, end);
    EXPECT_EQ(f.Width, w);
    EXPECT_EQ(f.Height, h);
    EXPECT_EQ(f.Size, static_cast<int64_t>(f.Data.size()));
}

}  // namespace

TEST(FontFromGraphic, NinetySixCharactersLikeTheAppleCharacterSet)
{
    g_Graphic g = graphic(0, 112, 48, 1);
    // "!" (33) is the second cell of the top row: columns 7..13, rows 0..7.
    g.Data[0 * 112 + 7] = 1;     // its leftmost column, first row: bit 0
    g.Data[2 * 112 + 13] = 1;    // its rightmost column, third row: bit 6
    g.Data[47 * 112 + 111] = 1;  // the last cell's (127) last pixel
    g.Data[5 * 112 + 3] = 7;     // any non-zero byte is a set pixel: space, row 5, bit 3
    const t_Font f = g_Generate96CharFont(g);
    expectFontFrame(f, 0, 32, 127, 7, 8);
    ASSERT_EQ(f.Size, 768);
    EXPECT_EQ(f.Data[8 * 1 + 0], 0x01);
    EXPECT_EQ(f.Data[8 * 1 + 2], 0x40);
    EXPECT_EQ(f.Data[8 * 95 + 7], 0x40);
    EXPECT_EQ(f.Data[5], 0x08);
    size_t nonZero = 0;
    for (uint8_t b : f.Data) nonZero += b != 0;
    EXPECT_EQ(nonZero, 4u);
}

TEST(FontFromGraphic, WideCellsTakeTwoBytesMostSignificantFirst)
{
    // 160 x 60: 96 cells of 10 x 10.
    g_Graphic g = graphic(0, 160, 60, 1);
    g.Data[0] = 1;  // column 0: bit 0 of the second byte
    g.Data[8] = 1;  // column 8: bit 0 of the first byte
    g.Data[9] = 1;  // column 9: bit 1 of the first byte
    const t_Font f = g_Generate96CharFont(g);
    expectFontFrame(f, 0, 32, 127, 10, 10);
    EXPECT_EQ(f.Size, 96 * 10 * 2);
    EXPECT_EQ(f.Data[0], 0x03);
    EXPECT_EQ(f.Data[1], 0x01);
}

TEST(FontFromGraphic, OneHundredTwentyEightCharactersFromThresholdedRgb)
{
    // 64 x 16 RGB: 4 rows of 32 cells of 2 x 4, characters 0..127.
    g_Graphic g = graphic(3, 64, 16, 3);
    auto set = [&](int x, int y, uint8_t r, uint8_t gg, uint8_t b) {
        const size_t i = static_cast<size_t>(y * 64 + x) * 3;
        g.Data[i] = r;
        g.Data[i + 1] = gg;
        g.Data[i + 2] = b;
    };
    set(1, 0, 128, 128, 128);    // sum 384: set (character 0, row 0, column 1)
    set(0, 0, 128, 128, 127);    // sum 383: clear
    set(63, 15, 255, 255, 255);  // character 127, row 3, column 1
    LogCapture log;
    const t_Font f = g_Generate128CharFont(g);
    expectFontFrame(f, 0, 0, 127, 2, 4);
    ASSERT_EQ(f.Size, 128 * 4);
    EXPECT_EQ(f.Data[0], 0x02);
    EXPECT_EQ(f.Data[127 * 4 + 3], 0x02);
}

TEST(FontFromGraphic, WidthsNotAMultipleLeaveTheRightColumnsUnused)
{
    g_Graphic g = graphic(0, 16 * 3 + 2, 6, 1);  // cells 3 x 1, two spare columns
    g.Data[48] = 1;
    g.Data[49] = 1;
    g.Data[47] = 1;  // last column of cell 15 (character 47): bit 2
    const t_Font f = g_Generate96CharFont(g);
    expectFontFrame(f, 0, 32, 127, 3, 1);
    EXPECT_EQ(f.Data[15], 0x04);
    EXPECT_EQ(f.Data[16], 0x00);  // the first cell of the second row is untouched by the spare columns
}

TEST(FontFromGraphic, GreyFontAndDumpOfHash)
{
    // 512 x 256 grey: cells of 16 x 32.
    g_Graphic g = graphic(2, 512, 256, 1);
    // "#" is character 35: grid row 1, column 3; its first glyph row.
    for (int x = 0; x < 16; ++x) g.Data[32 * 512 + 3 * 16 + x] = static_cast<uint8_t>(x * 17);
    g.Data[(32 + 31) * 512 + 3 * 16 + 15] = 0xAB;  // its last pixel
    LogCapture log;
    const t_Font f = g_GraphicTo256CharFont(g);
    expectFontFrame(f, 2, 0, 255, 16, 32);
    ASSERT_EQ(f.Size, 131072);
    EXPECT_EQ(f.Data[17920 + 1], 17);
    EXPECT_EQ(f.Data[17920 + 511], 0xAB);
    const auto lines = log.lines();
    ASSERT_GE(lines.size(), 34u);
    EXPECT_EQ(lines.front(), "g_GraphicTo256CharFont: Format = Graustufen (unkomprimiert)");
    const size_t dump = lines.size() - 33;
    EXPECT_EQ(lines[dump], "g_GraphicTo256CharFont: Data for '#'");
    EXPECT_EQ(lines[dump + 1], " 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF");
    EXPECT_EQ(lines[dump + 2], " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(lines.back(), " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 AB");
}

TEST(FontFromGraphic, SmallGreyFontDumpStopsAtTheEndOfData)
{
    // 32 x 8 monochrome: cells of 1 x 1, 256 bytes of Data, nothing at 17920.
    g_Graphic g = graphic(0, 32, 8, 1);
    g.Data[5] = 1;
    LogCapture log;
    const t_Font f = g_GraphicTo256CharFont(g);
    expectFontFrame(f, 2, 0, 255, 1, 1);
    EXPECT_EQ(f.Data[5], 255);
    EXPECT_EQ(log.lines().back(), "g_GraphicTo256CharFont: Data for '#'");
    // 320 x 208: 10 x 26 cells, 66560 bytes: the full 32 lines.
    g_Graphic big = graphic(2, 320, 208, 1);
    LogCapture log2;
    g_GraphicTo256CharFont(big);
    const auto lines = log2.lines();
    EXPECT_EQ(lines[lines.size() - 33], "g_GraphicTo256CharFont: Data for '#'");
}

TEST(FontFromGraphic, EmptyAndTooSmallSources)
{
    struct Case {
        const char* name;
        t_Font (*generator)(const g_Graphic&);
        uint8_t start, end;
        int64_t format;
        const char* prefix;
    };
    const std::vector<Case> cases = {
        {"96", g_Generate96CharFont, 32, 127, 0, "g_Generate96CharFont"},
        {"128", g_Generate128CharFont, 0, 127, 0, "g_Generate96CharFont"},
        {"256", g_GraphicTo256CharFont, 0, 255, 2, "g_GraphicTo256CharFont"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            LogCapture log;
            const t_Font f = c.generator(g_EmptyGraphic());
            expectFontFrame(f, c.format, c.start, c.end, 0, 0);
            EXPECT_TRUE(f.Data.empty());
            for (const auto& l : log.lines()) EXPECT_EQ(l.find("too small"), std::string::npos) << l;
        }
        {
            // 15 x 3 pixels: too narrow and too low for every grid.
            LogCapture log;
            const t_Font f = c.generator(graphic(0, 15, 3, 1));
            EXPECT_TRUE(f.Data.empty());
            EXPECT_EQ(f.Size, 0);
            const auto lines = log.lines();
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), std::string(c.prefix) + ": BitMap too small to create 0 x 0 Pixel Font.");
        }
    }
}

TEST(FontFromGraphic, CompressedSourcesAreOpenedFirst)
{
    g_Graphic g = graphic(0, 112, 48, 1);
    g.Data[7] = 1;
    g_Graphic packed = g_CompressLZW(g_Pack(g));
    ASSERT_NE(packed.Format, 0);
    const t_Font f = g_Generate96CharFont(packed);
    ASSERT_EQ(f.Size, 768);
    EXPECT_EQ(f.Data[8], 0x01);
}

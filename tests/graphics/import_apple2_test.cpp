#include <gtest/gtest.h>

#include "graphics/import_apple2.h"
#include "support/testing.h"
#include "tools/log.h"

namespace {

size_t rowOffset(int y) { return (y % 8) * 0x400 + ((y / 8) % 8) * 0x80 + (y / 64) * 0x28; }

void expectFrame(const g_Graphic& g, int64_t format, int64_t width, int64_t scaleWidth)
{
    EXPECT_EQ(g.HeaderSize, 16);
    EXPECT_EQ(stringof(g.Identifier), "kpgr");
    EXPECT_EQ(g.Format, format);
    EXPECT_EQ(g.Width, width);
    EXPECT_EQ(g.Height, 192);
    EXPECT_EQ(g.Size, width * 192);
    EXPECT_EQ(static_cast<int64_t>(g.Data.size()), width * 192);
    EXPECT_EQ(g.ScaleWidth, scaleWidth);
    EXPECT_EQ(g.ScaleHeight, 2);
    EXPECT_EQ(g.Reserved, 0);
}

}  // namespace

TEST(ImportApple2, HiresPaletteBitAndRowInterleave)
{
    ByteArray data(8192, 0);
    data[0] = 0x81;  // row 0: first pixel set, palette bit
    // Row 1 starts at 0x400, row 8 at 0x80, row 64 at 0x28.
    data[rowOffset(1)] = 0x03;        // two set pixels without palette bit: white pair
    data[rowOffset(8) + 1] = 0x02;    // pixel 8 of row 8
    data[rowOffset(64) + 39] = 0xC0;  // pixel 279 (bit 6 of byte 39), palette bit
    data[rowOffset(191) + 0] = 0x02;  // right pixel of the first pair: index 1 -> 12 (green)
    LogCapture log;
    const g_Apple2Pictures p = g_ConvertApple2Data(data);
    EXPECT_TRUE(log.lines().empty());
    expectFrame(p.Monochrome, 0, 280, 2);
    expectFrame(p.Color, 1, 140, 4);
    const ByteArray& m = p.Monochrome.Data;
    const ByteArray& c = p.Color.Data;
    EXPECT_EQ(ByteArray(m.begin(), m.begin() + 7), (ByteArray{1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(c[0], 6);  // palette bit + set left pixel: index 6, blue
    EXPECT_EQ(m[280 + 0], 1);
    EXPECT_EQ(m[280 + 1], 1);
    EXPECT_EQ(c[140], 15);
    EXPECT_EQ(m[8 * 280 + 8], 1);
    EXPECT_EQ(c[8 * 140 + 4], 3);  // pair 8, 9: left pixel set, index 2 -> 3 (magenta)
    EXPECT_EQ(m[64 * 280 + 279], 1);
    EXPECT_EQ(c[64 * 140 + 139], 9);  // palette bit + right pixel: index 5 -> 9 (orange)
    EXPECT_EQ(c[191 * 140], 12);
    // Only 0 and 1 remain in the monochrome picture.
    for (uint8_t v : m) ASSERT_LE(v, 1);
    size_t set = 0;
    for (uint8_t v : m) set += v;
    EXPECT_EQ(set, 6u);
}

TEST(ImportApple2, DoubleHiresBanksAndColourTable)
{
    ByteArray data(16384, 0);
    data[0x2000] = 0x01;  // second bank, first byte: pixel 0
    LogCapture log;
    g_Apple2Pictures p = g_ConvertApple2Data(data);
    EXPECT_TRUE(log.lines().empty());
    expectFrame(p.Monochrome, 0, 560, 1);
    expectFrame(p.Color, 1, 140, 4);
    EXPECT_EQ(p.Monochrome.Data[0], 1);
    for (int x = 1; x < 14; ++x) EXPECT_EQ(p.Monochrome.Data[x], 0) << x;
    EXPECT_EQ(p.Color.Data[0], 2);  // p0 set: index 8 -> 2

    // Every four-pixel pattern through the table: the first bank's byte
    // covers pixels 7..13, the second bank's 0..6 (bit 7 ignored).
    const uint8_t expected[16] = {0, 1, 8, 9, 4, 5, 12, 13, 2, 3, 10, 11, 6, 7, 14, 15};
    for (int index = 0; index < 16; ++index) {
        ByteArray d(16384, 0);
        const int p0 = (index >> 3) & 1, p1 = (index >> 2) & 1, p2 = (index >> 1) & 1, p3 = index & 1;
        // Pixels 4..7 of row 0: 4, 5, 6 from the second bank, 7 from the first.
        d[0x2000] = static_cast<uint8_t>(0x80 | (p0 << 4) | (p1 << 5) | (p2 << 6));
        d[0] = static_cast<uint8_t>(0x80 | p3);
        const g_Apple2Pictures q = g_ConvertApple2Data(d);
        EXPECT_EQ(q.Color.Data[1], expected[index]) << index;
        EXPECT_EQ(q.Color.Data[0], 0);
    }
}

TEST(ImportApple2, OtherLengthsAreRefused)
{
    // 8184 bytes (a screen without its last hole) are a picture now; 8188
    // and 8196 bytes only with a DOS header, which 0xFF bytes are not.
    for (size_t n : {0u, 8188u, 8196u, 8191u, 16383u, 16385u, 24576u}) {
        LogCapture log;
        const g_Apple2Pictures p = g_ConvertApple2Data(ByteArray(n, 0xFF));
        EXPECT_EQ(log.lines(), std::vector<std::string>{"g_ConvertApple2Data: Illegal hires data size"}) << n;
        EXPECT_TRUE(p.Monochrome.Data.empty());
        EXPECT_TRUE(p.Color.Data.empty());
        EXPECT_EQ(stringof(p.Color.Identifier), "kpgr");
    }
}

TEST(ImportApple2, CharacterSet)
{
    ByteArray set(768);
    for (size_t i = 0; i < set.size(); ++i) set[i] = static_cast<uint8_t>(i);
    const t_Font f = g_ConvertApple2Font(set);
    EXPECT_EQ(f.HeaderSize, 16);
    EXPECT_EQ(stringof(f.Identifier), "kpfn");
    EXPECT_EQ(f.Format, 0);
    EXPECT_EQ(f.Size, 768);
    EXPECT_EQ(f.Start, 32);
    EXPECT_EQ(f.End, 127);
    EXPECT_EQ(f.Width, 7);
    EXPECT_EQ(f.Height, 8);
    EXPECT_EQ(f.Data, set);
    for (size_t n : {0u, 767u, 769u, 1024u}) {
        LogCapture log;
        const t_Font e = g_ConvertApple2Font(ByteArray(n, 1));
        EXPECT_TRUE(log.lines().empty());
        EXPECT_TRUE(e.Data.empty());
        EXPECT_EQ(e.Size, 0);
        EXPECT_EQ(e.Start, 0);
        EXPECT_EQ(e.End, 0);
        EXPECT_EQ(e.Width, 0);
        EXPECT_EQ(e.Height, 0);
    }
}

TEST(ImportApple2, RealFiles)
{
    struct Case {
        const char* file;
        int64_t monoWidth;  // 0: refused
    };
    for (const Case& c : {Case{"external/apple2/BARS.HR", 280}, Case{"external/apple2/WORLD.MAP.PIC", 280},
                          Case{"external/apple2/MULTICOLOR.HR", 280}, Case{"external/apple2/MONARCH", 560},
                          Case{"external/apple2/TEST.DHR", 560}, Case{"external/apple2/CIRCLEPACK", 0}}) {
        const ByteArray bytes = readTestData(c.file);
        if (bytes.empty()) continue;
        SCOPED_TRACE(c.file);
        LogCapture log;
        const g_Apple2Pictures p = g_ConvertApple2Data(bytes);
        EXPECT_EQ(p.Monochrome.Width, c.monoWidth);
        if (c.monoWidth != 0) {
            EXPECT_TRUE(log.lines().empty());
            // A real picture is neither all black nor all white.
            size_t set = 0;
            for (uint8_t v : p.Monochrome.Data) set += v;
            EXPECT_GT(set, 0u);
            EXPECT_LT(set, p.Monochrome.Data.size());
        }
    }
    const ByteArray colossal = readTestData("external/apple2/COLOSSAL.SET");
    ASSERT_FALSE(colossal.empty());
    EXPECT_EQ(g_ConvertApple2Font(colossal).Size, 768);
    const ByteArray standard = readTestData("external/apple2/STANDARD");
    ASSERT_FALSE(standard.empty());
    EXPECT_TRUE(g_ConvertApple2Font(standard).Data.empty());
}

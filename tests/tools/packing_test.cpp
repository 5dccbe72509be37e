#include "tools/packing.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tools/log.h"
#include "tools/pixels.h"

namespace {

TEST(Packing, Fixtures)
{
    struct Case {
        const char* name;
        ByteArray (*op)(const ByteArray&, int64_t);
        ByteArray in;
        int64_t width;
        ByteArray out;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {"mono one row", binarybooltopackedbool, {1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, 12, {0x81, 0xF0}, {}},
        {"mono two rows", binarybooltopackedbool, {1, 1, 1, 1, 1, 0, 0, 0, 0, 1}, 5, {0xF8, 0x08}, {}},
        {"mono any non-zero byte is set", binarybooltopackedbool, {2, 0, 255, 0, 128, 0, 1, 0}, 8, {0xAA}, {}},
        {"mono incomplete last row",
         binarybooltopackedbool,
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         16,
         {0xFF, 0xC0},
         {"binarybooltopackedbool: Appending one Byte = 192"}},
        {"mono incomplete row ends on a group", binarybooltopackedbool, ByteArray(8, 1), 16, {0xFF}, {}},
        {"mono width beyond the data",
         binarybooltopackedbool,
         {1, 0, 1},
         int64_t(1) << 62,
         {0xA0},
         {"binarybooltopackedbool: Appending one Byte = 160"}},
        {"unpack mono", packedbooltobinarybool, {0xFF, 0xFF}, 12, ByteArray(12, 1), {}},
        {"unpack mono two rows", packedbooltobinarybool, {0xFF, 0xFF}, 3, ByteArray(6, 1), {}},
        {"unpack mono incomplete row",
         packedbooltobinarybool,
         {0xF0, 0x81, 0x01},
         10,
         {1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1},
         {}},
        {"nibbles", binarynibbletopackednibble, {1, 2, 3}, 3, {0x12, 0x30}, {}},
        {"nibbles incomplete row", binarynibbletopackednibble, {1, 2, 3}, 2, {0x12}, {}},
        {"nibbles high bits dropped", binarynibbletopackednibble, {0xF1, 0x32, 0x23, 0x44}, 2, {0x12, 0x34}, {}},
        {"unpack nibbles", packednibbletobinarynibble, {0x12, 0x30}, 3, {1, 2, 3}, {}},
        {"unpack nibbles two rows", packednibbletobinarynibble, {0x12, 0x30, 0x45, 0x60}, 3, {1, 2, 3, 4, 5, 6}, {}},
        {"unpack nibbles incomplete row", packednibbletobinarynibble, {0x12, 0x30, 0x45}, 3, {1, 2, 3, 4, 5}, {}},
        {"empty", binarybooltopackedbool, {}, 8, {}, {}},
        {"empty nibbles", packednibbletobinarynibble, {}, 0, {}, {}},
        {"width 0", binarybooltopackedbool, {1}, 0, {}, {"binarybooltopackedbool: Width below 1."}},
        {"negative width", packedbooltobinarybool, {1}, -3, {}, {"packedbooltobinarybool: Width below 1."}},
        {"nibble width 0", binarynibbletopackednibble, {1}, 0, {}, {"binarynibbletopackednibble: Width below 1."}},
        {"unpack nibble width 0",
         packednibbletobinarynibble,
         {1},
         0,
         {},
         {"packednibbletobinarynibble: Width below 1."}},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(c.op(c.in, c.width), c.out) << c.name;
        EXPECT_EQ(log.lines(), c.log) << c.name;
    }
}

TEST(Packing, RoundTripsForEveryWidth)
{
    std::mt19937 rng(5);
    for (int64_t width = 1; width <= 40; ++width) {
        for (int64_t rows = 0; rows <= 5; ++rows) {
            ByteArray mono(size_t(width * rows)), nibbles(size_t(width * rows));
            for (auto& b : mono) b = (rng() % 3 == 0) ? 0 : uint8_t(rng());
            for (auto& b : nibbles) b = uint8_t(rng());
            const ByteArray packedMono = binarybooltopackedbool(mono, width);
            const ByteArray packedNibbles = binarynibbletopackednibble(nibbles, width);
            ASSERT_EQ(packedMono.size(), size_t(rows * ((width + 7) / 8)));
            ASSERT_EQ(packedNibbles.size(), size_t(rows * ((width + 1) / 2)));
            const ByteArray backMono = packedbooltobinarybool(packedMono, width);
            const ByteArray backNibbles = packednibbletobinarynibble(packedNibbles, width);
            ASSERT_EQ(backMono.size(), mono.size());
            ASSERT_EQ(backNibbles.size(), nibbles.size());
            for (size_t i = 0; i < mono.size(); ++i) {
                ASSERT_EQ(backMono[i], mono[i] != 0 ? 1 : 0) << width << " " << i;
                ASSERT_EQ(backNibbles[i], nibbles[i] & 15) << width << " " << i;
            }
            // The packed rows agree with the single-pixel helpers, padding 0.
            const size_t monoRow = size_t((width + 7) / 8), nibbleRow = size_t((width + 1) / 2);
            for (int64_t y = 0; y < rows; ++y) {
                for (int64_t x = 0; x < ((width + 7) / 8) * 8; ++x) {
                    const bool expected = x < width && mono[size_t(y * width + x)] != 0;
                    ASSERT_EQ(getpackedbit(packedMono.data() + size_t(y) * monoRow, size_t(x)), expected);
                }
                for (int64_t x = 0; x < ((width + 1) / 2) * 2; ++x) {
                    const uint8_t expected = x < width ? (nibbles[size_t(y * width + x)] & 15) : 0;
                    ASSERT_EQ(getpackednibble(packedNibbles.data() + size_t(y) * nibbleRow, size_t(x)), expected);
                }
            }
        }
    }
}

// A plain pixel-by-pixel model of the four operations, written straight
// from their description; the fast rows work 16 or 32 pixels a step.
namespace model {

ByteArray packBool(const ByteArray& pixels, size_t width)
{
    ByteArray out;
    uint8_t b = 0;
    size_t inGroup = 0, x = 0;
    for (uint8_t p : pixels) {
        if (p != 0) b |= uint8_t(0x80 >> inGroup);
        ++inGroup;
        if (++x == width || inGroup == 8) {
            out.push_back(b);
            b = 0;
            inGroup = 0;
            if (x == width) x = 0;
        }
    }
    if (inGroup > 0) out.push_back(b);
    return out;
}

ByteArray unpackBool(const ByteArray& packed, size_t width)
{
    ByteArray out;
    size_t x = 0;
    for (uint8_t b : packed) {
        for (int bit = 7; bit >= 0; --bit) {
            out.push_back((b >> bit) & 1);
            if (++x == width) {
                x = 0;
                break;
            }
        }
    }
    return out;
}

ByteArray packNibbles(const ByteArray& pixels, size_t width)
{
    ByteArray out;
    size_t x = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (x % 2 == 0) {
            const bool rowEnd = x + 1 == width;
            if (!rowEnd && i + 1 == pixels.size()) break;  // half a pair at the very end
            out.push_back(uint8_t((pixels[i] & 15) << 4));
        } else {
            out.back() |= uint8_t(pixels[i] & 15);
        }
        if (++x == width) x = 0;
    }
    return out;
}

ByteArray unpackNibbles(const ByteArray& packed, size_t width)
{
    ByteArray out;
    size_t x = 0;
    for (uint8_t b : packed) {
        out.push_back(b >> 4);
        if (++x == width) {
            x = 0;
            continue;
        }
        out.push_back(b & 15);
        if (++x == width) x = 0;
    }
    return out;
}

}  // namespace model

// Widths on both sides of the 16- and 32-pixel steps, whole and incomplete
// last rows, pixel bytes with the sign bit set (any non-zero byte is a set
// pixel), compared byte for byte with the model.
TEST(Packing, MatchesPlainModel)
{
    std::mt19937 rng(11);
    LogCapture log;  // incomplete monochrome rows log their last byte
    for (size_t width = 1; width <= 130; ++width) {
        for (size_t length :
             {width, 2 * width, 3 * width - 1, 3 * width + 5, 3 * width + 17, size_t(100), size_t(301)}) {
            ByteArray pixels(length);
            for (auto& b : pixels) {
                const unsigned r = rng() % 4;
                b = r == 0 ? 0 : r == 1 ? 1 : r == 2 ? 0x80 : uint8_t(rng());
            }
            const auto w = int64_t(width);
            ASSERT_EQ(binarybooltopackedbool(pixels, w), model::packBool(pixels, width)) << width << " " << length;
            ASSERT_EQ(binarynibbletopackednibble(pixels, w), model::packNibbles(pixels, width))
                << width << " " << length;
            ASSERT_EQ(packedbooltobinarybool(pixels, w), model::unpackBool(pixels, width)) << width << " " << length;
            ASSERT_EQ(packednibbletobinarynibble(pixels, w), model::unpackNibbles(pixels, width))
                << width << " " << length;
            log.clear();
        }
    }
}

TEST(Pixels, Helpers)
{
    uint8_t row[3] = {0, 0, 0};
    setpackedbit(row, 0, true);
    setpackedbit(row, 9, true);
    setpackedbit(row, 23, true);
    EXPECT_EQ(row[0], 0x80);
    EXPECT_EQ(row[1], 0x40);
    EXPECT_EQ(row[2], 0x01);
    setpackedbit(row, 0, false);
    EXPECT_EQ(row[0], 0x00);
    EXPECT_TRUE(getpackedbit(row, 9));
    EXPECT_FALSE(getpackedbit(row, 8));

    uint8_t nib[2] = {0, 0};
    setpackednibble(nib, 0, 0xA);
    setpackednibble(nib, 1, 0x1F);  // only the low four bits count
    setpackednibble(nib, 2, 7);
    EXPECT_EQ(nib[0], 0xAF);
    EXPECT_EQ(nib[1], 0x70);
    EXPECT_EQ(getpackednibble(nib, 1), 0xF);
    EXPECT_EQ(getpackednibble(nib, 2), 7);
    EXPECT_EQ(getpackednibble(nib, 3), 0);

    uint8_t b[4] = {};
    storebe16(b, 0x1234);
    EXPECT_EQ(loadbe16(b), 0x1234u);
    EXPECT_EQ(b[0], 0x12);
    storebe24(b, 0xAABBCCDD);
    EXPECT_EQ(b[0], 0xBB);
    EXPECT_EQ(loadbe24(b), 0xBBCCDDu);
    storebe32(b, 0x01020304);
    EXPECT_EQ(b[0], 0x01);
    EXPECT_EQ(b[3], 0x04);
    EXPECT_EQ(loadbe32(b), 0x01020304u);
}

}  // namespace

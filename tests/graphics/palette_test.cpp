/*
 * Pins the sixteen fixed palette colours, the search that maps a colour back to an index, and the
 * packing of a colour into a 32-bit word. The first test ties lookup and search together: each
 * entry must find its own index again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "records/palette.h"

namespace {

TEST(Palette, ColoursOfTheSixteenEntries)
{
    struct Entry {
        uint8_t r, g, b;
    };
    const Entry entries[16] = {{0x00, 0x00, 0x00}, {0xFF, 0x00, 0x00}, {0x00, 0x00, 0x80}, {0xFF, 0x00, 0xFF},
                               {0x00, 0x80, 0x00}, {0x54, 0x54, 0x54}, {0x00, 0x00, 0xFF}, {0x00, 0x80, 0xFF},
                               {0x80, 0x40, 0x00}, {0xFF, 0x80, 0x00}, {0xA8, 0xA8, 0xA8}, {0xFF, 0x80, 0x80},
                               {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}};
    for (uint32_t i = 0; i < 16; ++i) {
        const t_RGBColor c = t_PaletteColor(i);
        EXPECT_EQ(c.Alpha, 255) << i;
        EXPECT_EQ(c.Red, entries[i].r) << i;
        EXPECT_EQ(c.Green, entries[i].g) << i;
        EXPECT_EQ(c.Blue, entries[i].b) << i;
        // Every entry is its own nearest colour.
        EXPECT_EQ(g_PaletteIndex(c.Red, c.Green, c.Blue), static_cast<int64_t>(i)) << i;
    }
    // Indexes past the table give opaque black instead of wrapping around; 16 is the first of
    // them.
    for (uint32_t i : {16u, 255u, 0xFFFFFFFFu}) {
        const t_RGBColor c = t_PaletteColor(i);
        EXPECT_EQ(c.Alpha, 255);
        EXPECT_EQ(c.Red + c.Green + c.Blue, 0);
    }
}

TEST(Palette, NearestIndex)
{
    struct Case {
        int64_t r, g, b;
        int64_t index;
    };
    // Equal channels do not go by distance but in steps of 64: 0 to 63 gives 0, then 5, 10 and 15.
    // Thus 63,63,63 gives black although entry 5 (84,84,84) is nearer. Other colours go by
    // distance: 0,0,65 is 65 from black and 63 from entry 2, so 2 wins.
    const std::vector<Case> cases = {
        {100, 100, 100, 5},
        {255, 0, 0, 1},
        {0, 0, 0, 0},
        {63, 63, 63, 0},
        {64, 64, 64, 5},
        {127, 127, 127, 5},
        {128, 128, 128, 10},
        {191, 191, 191, 10},
        {192, 192, 192, 15},
        {255, 255, 255, 15},
        {200, 0, 0, 1},
        {0, 0, 64, 0},
        {0, 0, 65, 2},
        {250, 250, 251, 15},
        {40, 0, 0, 0},
        // Equal distances: (0, 0, 64) lies as far from black as from
        // entry 2 (0, 0, 128); the lower index wins.
        {0, 0, 63, 0},
        {0, 0, 192, 6},  // 63 from entry 6, 64 from entry 2
        {0, 64, 0, 0},   // 64 from 0 and from 4: 0 wins
    };
    for (const Case& c : cases) {
        EXPECT_EQ(g_PaletteIndex(c.r, c.g, c.b), c.index) << c.r << ", " << c.g << ", " << c.b;
    }
}

TEST(Palette, ColourWords)
{
    // Four different bytes expose any swapped channel. Alpha sits in the lowest byte of the word
    // and blue in the highest.
    const t_RGBColor c{0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(t_RGBColorToWord(c), 0x44332211u);
    const t_RGBColor back = t_WordToRGBColor(0x44332211u);
    EXPECT_EQ(back.Alpha, 0x11);
    EXPECT_EQ(back.Red, 0x22);
    EXPECT_EQ(back.Green, 0x33);
    EXPECT_EQ(back.Blue, 0x44);
}

}  // namespace

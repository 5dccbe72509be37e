#include "records/palette.h"

#include <cstddef>

const std::array<uint8_t, 16> g_PaletteRed = {0x00, 0xFF, 0x00, 0xFF, 0x00, 0x54, 0x00, 0x00,
                                              0x80, 0xFF, 0xA8, 0xFF, 0x00, 0xFF, 0x00, 0xFF};
const std::array<uint8_t, 16> g_PaletteGreen = {0x00, 0x00, 0x00, 0x00, 0x80, 0x54, 0x00, 0x80,
                                                0x40, 0x80, 0xA8, 0x80, 0xFF, 0xFF, 0xFF, 0xFF};
const std::array<uint8_t, 16> g_PaletteBlue = {0x00, 0x00, 0x80, 0xFF, 0x00, 0x54, 0xFF, 0xFF,
                                               0x00, 0x00, 0xA8, 0x80, 0x00, 0x00, 0xFF, 0xFF};

t_RGBColor t_PaletteColor(uint32_t index)
{
    if (index >= 16) {
        return t_RGBColor{255, 0, 0, 0};
    }
    return t_RGBColor{255, g_PaletteRed[index], g_PaletteGreen[index], g_PaletteBlue[index]};
}

int64_t g_PaletteIndex(int64_t red, int64_t green, int64_t blue)
{
    if (red == green && green == blue) {
        // The four greys of the palette split the sum 0..765 into four
        // bands of 192 (the last one wider), i.e. the levels 0..63, 64..127,
        // 128..191 and 192..255.
        const int64_t sum = red + green + blue;
        if (sum < 192) {
            return 0;
        }
        if (sum < 384) {
            return 5;
        }
        if (sum < 576) {
            return 10;
        }
        return 15;
    }
    // The search starts from the bound 65535 with index 0, and only a
    // strictly smaller distance moves it, so the lowest index wins a tie.
    // Components outside 0..255 cannot occur with byte pixels; the distance
    // is computed in 64 bits, so even absurd arguments cannot overflow it.
    int64_t best = 0;
    int64_t bound = 65535;
    for (int64_t i = 0; i < 16; ++i) {
        const int64_t dr = red - g_PaletteRed[static_cast<size_t>(i)];
        const int64_t dg = green - g_PaletteGreen[static_cast<size_t>(i)];
        const int64_t db = blue - g_PaletteBlue[static_cast<size_t>(i)];
        // Clamp each difference so that squares stay far from overflow even
        // for arguments far outside the byte range.
        auto sq = [](int64_t d) {
            if (d > 1000000 || d < -1000000) {
                d = 1000000;
            }
            return d * d;
        };
        const int64_t distance = sq(dr) + sq(dg) + sq(db);
        if (distance < bound) {
            bound = distance;
            best = i;
        }
    }
    return best;
}

uint32_t t_RGBColorToWord(t_RGBColor color)
{
    return static_cast<uint32_t>(color.Alpha) | (static_cast<uint32_t>(color.Red) << 8) |
           (static_cast<uint32_t>(color.Green) << 16) | (static_cast<uint32_t>(color.Blue) << 24);
}

t_RGBColor t_WordToRGBColor(uint32_t word)
{
    return t_RGBColor{static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>((word >> 8) & 0xFF),
                      static_cast<uint8_t>((word >> 16) & 0xFF), static_cast<uint8_t>((word >> 24) & 0xFF)};
}

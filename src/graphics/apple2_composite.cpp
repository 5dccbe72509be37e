/*
 * Turns the memory of an Apple II hi-res or double hi-res screen into a picture in composite
 * monitor colours. A screen is first unpacked into one byte per dot, 0 or 1, with a phase; each
 * dot then takes its palette index from a window of four dots. A screen of the wrong size yields
 * no dots, and no dots yield the empty graphic, so callers see the failure as an empty result.
 */
#include "graphics/apple2_composite.h"

#include "graphics/apple2_layout.h"
#include "records/palette.h"

namespace {

constexpr size_t kCompositeBank = 8192;
constexpr size_t kDotLine = static_cast<size_t>(g_Apple2Dots);
constexpr size_t kDotScreen = kDotLine * static_cast<size_t>(g_Apple2Lines);

// One hi-res line: 40 bytes of 7 bits, each bit two dots; bit 7 delays the
// byte by one dot, the slot it leaves repeats the dot before it.
void hiresLine(const uint8_t* bytes, uint8_t* line)
{
    for (size_t k = 0; k < 40; ++k) {
        const uint8_t b = bytes[k];
        const size_t start = 14 * k;
        const size_t delay = (b & 0x80) != 0 ? 1 : 0;
        // Reads the dot the previous byte wrote, so bytes must go left to right: byte 1 with bit 7
        // set copies dot 13 to dot 14 and puts its lowest bit on dots 15 and 16.
        if (delay != 0) line[start] = start == 0 ? 0 : line[start - 1];
        for (size_t j = 0; j < 7; ++j) {
            const uint8_t dot = (b >> j) & 1;
            const size_t at = start + 2 * j + delay;
            line[at] = dot;
            // The last byte's delayed last dot falls off the line.
            if (at + 1 < kDotLine) line[at + 1] = dot;
        }
    }
}

g_Graphic emptyGraphic() { return g_EmptyGraphic(); }

}  // namespace

g_Apple2DotScreen g_Apple2HiresDots(const ByteArray& screen)
{
    g_Apple2DotScreen out;
    if (screen.size() != kCompositeBank) return out;
    out.Dots.assign(kDotScreen, 0);
    for (int64_t y = 0; y < g_Apple2Lines; ++y) {
        hiresLine(screen.data() + g_Apple2RowOffset(y), out.Dots.data() + static_cast<size_t>(y) * kDotLine);
    }
    return out;
}

g_Apple2DotScreen g_Apple2DoubleHiresDots(const ByteArray& screen, bool auxFirst)
{
    g_Apple2DotScreen out;
    if (screen.size() != 2 * kCompositeBank) return out;
    out.Phase = 1;
    out.Dots.assign(kDotScreen, 0);
    const uint8_t* aux = screen.data() + (auxFirst ? 0 : kCompositeBank);
    const uint8_t* main = screen.data() + (auxFirst ? kCompositeBank : 0);
    for (int64_t y = 0; y < g_Apple2Lines; ++y) {
        const size_t offset = g_Apple2RowOffset(y);
        uint8_t* line = out.Dots.data() + static_cast<size_t>(y) * kDotLine;
        for (size_t x = 0; x < kDotLine; ++x) {
            // Each 14 dots take 7 bits from aux, then 7 from main, lowest bit first: dot 20 is bit
            // 6 of aux byte 1, dot 21 is bit 0 of main byte 1.
            const size_t k = x % 14;
            const uint8_t b = k < 7 ? aux[offset + x / 14] : main[offset + x / 14];
            line[x] = (b >> (k < 7 ? k : k - 7)) & 1;
        }
    }
    return out;
}

uint8_t g_Apple2CompositeColor(const uint8_t* line, int64_t x, int64_t phase)
{
    unsigned index = 0;
    // The bit follows the dot's column, not its place in the window, so a pattern repeating every
    // four dots keeps one index. With phase 0 and x 5, a lone lit dot 6 sets bit 2, index 4.
    // Columns outside the line count as dark.
    for (int64_t q = x - 1; q <= x + 2; ++q) {
        if (q < 0 || q >= g_Apple2Dots || line[q] == 0) continue;
        index |= 1u << static_cast<unsigned>((q + phase) & 3);
    }
    return static_cast<uint8_t>(index);
}

g_Graphic g_Apple2CompositeGraphic(const g_Apple2DotScreen& screen)
{
    if (screen.Dots.size() != kDotScreen) return emptyGraphic();
    g_Graphic g = g_EmptyGraphic();
    g.Format = g_FormatARGBColor;
    g.Width = g_Apple2Dots;
    g.Height = g_Apple2Lines;
    g.Size = g.Width * g.Height;
    g.ScaleWidth = 1;
    g.ScaleHeight = 2;
    g.Data.assign(kDotScreen * 4, 0);
    uint8_t* p = g.Data.data();
    for (int64_t y = 0; y < g_Apple2Lines; ++y) {
        const uint8_t* line = screen.Dots.data() + static_cast<size_t>(y) * kDotLine;
        for (int64_t x = 0; x < g_Apple2Dots; ++x, p += 4) {
            const t_RGBColor c = t_PaletteColor(g_Apple2CompositeColor(line, x, screen.Phase));
            // Alpha comes first and is fully opaque.
            p[0] = 255;
            p[1] = c.Red;
            p[2] = c.Green;
            p[3] = c.Blue;
        }
    }
    return g;
}

g_Graphic g_Apple2CompositeDoubleHires(const ByteArray& screen, bool auxFirst)
{
    return g_Apple2CompositeGraphic(g_Apple2DoubleHiresDots(screen, auxFirst));
}

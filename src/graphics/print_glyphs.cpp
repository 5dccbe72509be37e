#include "graphics/print_glyphs.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "graphics/video_pixels.h"
#include "tools/log.h"
#include "tools/utf8.h"
#include "windows/memory.h"
#include "windows/window.h"

using namespace videopixels;

namespace {

using i128 = __int128;

// Writes one grey-glyph pixel of coverage a straight into video memory.
inline void blendPixel(const Geometry& g, int64_t x, int64_t y, int a, t_RGBColor fg, t_RGBColor bg)
{
    const int64_t addr = g.Start + pixeloffset(g, x, y);
    const int ia = 255 - a;
    switch (g.Depth) {
    case 1: {
        const int v = ((a & fg.Red) + (a & fg.Green) + (a & fg.Blue)) / 3;
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        const uint8_t b = t_MemoryLoad(addr);
        t_MemoryStore(addr, v >= 128 ? static_cast<uint8_t>(b | bit) : static_cast<uint8_t>(b & ~bit));
        break;
    }
    case 4: {
        const uint8_t v = static_cast<uint8_t>(g_PaletteIndex(a & fg.Red, a & fg.Green, a & fg.Blue) & 15);
        const uint8_t b = t_MemoryLoad(addr);
        t_MemoryStore(addr,
                      (x & 1) ? static_cast<uint8_t>((b & 0xF0) | v) : static_cast<uint8_t>((b & 0x0F) | (v << 4)));
        break;
    }
    case 8:
    case 16: {
        // Each product is divided on its own.
        const uint8_t v = static_cast<uint8_t>(ia * level(bg) / 255 + a * level(fg) / 255);
        t_MemoryStore(addr + (g.Depth == 16 ? 1 : 0), v);
        break;
    }
    case 24:
    case 32: {
        const int64_t c = addr + (g.Depth == 32 ? 1 : 0);
        t_MemoryStore(c, static_cast<uint8_t>(ia * bg.Red / 255 + a * fg.Red / 255));
        t_MemoryStore(c + 1, static_cast<uint8_t>(ia * bg.Green / 255 + a * fg.Green / 255));
        t_MemoryStore(c + 2, static_cast<uint8_t>(ia * bg.Blue / 255 + a * fg.Blue / 255));
        break;
    }
    default: break;
    }
}

}  // namespace

void g_PrintSymbol(uint8_t window, uint8_t character, int64_t scaleX, int64_t scaleY, t_RGBColor foreground,
                   t_RGBColor background, const t_Font& font)
{
    if (!t_CheckGraphicWindow("g_PrintSymbol", window)) return;
    t_Window& w = t_WindowRecord(window);
    const Geometry g = geometryof(w);
    const int64_t x0 = t_Load(w.PositionX), y0 = t_Load(w.PositionY);
    const int64_t fw = font.Width, fh = font.Height;
    // A cell without pixels has nothing to print and nowhere to move.
    if (fw < 1 || fh < 1) return;
    if (character < font.Start || character > font.End || scaleX < 1 || scaleY < 1) return;
    if (static_cast<i128>(x0) + fw > g.Width || static_cast<i128>(y0) + fh > g.Height) return;

    if (font.Format == 0) {
        const int64_t rowLen = (fw + 7) / 8;
        const i128 first = static_cast<i128>(character - font.Start) * fh * rowLen;
        if (first + static_cast<i128>(fh) * rowLen > static_cast<i128>(font.Data.size())) {
            kplog("g_PrintSymbol: Font data shorter than its glyphs.");
        } else {
            const uint8_t* glyph = font.Data.data() + static_cast<int64_t>(first);
            for (int64_t r = 0; r < fh; ++r) {
                // The row's bytes as one big-endian number: column c is bit c.
                // Columns from 64 on have no bit and count as clear.
                const uint8_t* rb = glyph + r * rowLen;
                uint64_t bits = 0;
                for (int64_t k = std::max<int64_t>(0, rowLen - 8); k < rowLen; ++k) bits = (bits << 8) | rb[k];
                for (int64_t c = 0; c < fw; ++c) {
                    const bool ink = c < 64 && ((bits >> c) & 1);
                    const t_RGBColor col = ink ? foreground : background;
                    // Blocks that reach past the window are cut by the plot;
                    // stop early once a block lies wholly outside.
                    const i128 bx = static_cast<i128>(x0) + static_cast<i128>(c) * scaleX;
                    const i128 by = static_cast<i128>(y0) + static_cast<i128>(r) * scaleY;
                    if (bx >= g.Width || by >= g.Height) continue;
                    const int64_t iEnd = static_cast<int64_t>(std::min<i128>(scaleX, g.Width - bx));
                    const int64_t jEnd = static_cast<int64_t>(std::min<i128>(scaleY, g.Height - by));
                    for (int64_t j = 0; j < jEnd; ++j)
                        for (int64_t i = 0; i < iEnd; ++i)
                            plotchecked(window, g, static_cast<int64_t>(bx) + i, static_cast<int64_t>(by) + j, true,
                                        col);
                }
            }
        }
    } else if (font.Format == 2) {
        const i128 cell = static_cast<i128>(fw) * fh;
        const i128 first = static_cast<i128>(character) * cell;
        if (first + cell > static_cast<i128>(font.Data.size())) {
            kplog("g_PrintSymbol: Font data shorter than its glyphs.");
        } else if (g.Fits) {
            const uint8_t* glyph = font.Data.data() + static_cast<int64_t>(first);
            // The glyph was tested at its unscaled size; the scaled blocks
            // are cut at the window's right and bottom edges, so nothing is
            // ever written beyond the window's own rows.
            for (int64_t r = 0; r < fh; ++r) {
                const i128 by = static_cast<i128>(y0) + static_cast<i128>(r) * scaleY;
                if (by >= g.Height) break;
                const int64_t jEnd = static_cast<int64_t>(std::min<i128>(scaleY, g.Height - by));
                for (int64_t c = 0; c < fw; ++c) {
                    const i128 bx = static_cast<i128>(x0) + static_cast<i128>(c) * scaleX;
                    if (bx >= g.Width) break;
                    const int64_t iEnd = static_cast<int64_t>(std::min<i128>(scaleX, g.Width - bx));
                    const int a = glyph[r * fw + c];
                    for (int64_t j = 0; j < jEnd; ++j)
                        for (int64_t i = 0; i < iEnd; ++i)
                            blendPixel(g, static_cast<int64_t>(bx) + i, static_cast<int64_t>(by) + j, a, foreground,
                                       background);
                }
            }
        }
    } else if (font.Format == 100 || font.Format == 102) {
        // Removing the LZW layer gives format 0 or 2 whatever the data hold,
        // so the answer is known without decoding the glyphs.
        kplog("g_PrintSymbol: Font format must be uncompressed monochrome or grey for printing.");
    } else {
        kplog("g_PrintSymbol: Illegal font format.");
    }
    // The position moves on from where the character began (the plots of a
    // monochrome glyph have moved it about); PositionY stays.
    const i128 next = static_cast<i128>(x0) + static_cast<i128>(fw) * scaleX;
    t_Store(w.PositionX, static_cast<int64_t>(std::min<i128>(next, INT64_MAX)));
    t_Store(w.PositionY, y0);
}

void g_Print(uint8_t window, const std::string& text, int64_t scaleX, int64_t scaleY, t_RGBColor foreground,
             t_RGBColor background, const t_Font& font)
{
    if (scaleY < 1 || text.empty()) return;
    if (!t_CheckGraphicWindow("g_PrintSymbol", window)) return;
    for (size_t at = 0; at < text.size();) {
        size_t len = 1;
        const char32_t code = utf8::decodeat(text, at, len);
        at += len;
        if (code < 32) continue;
        g_PrintSymbol(window, static_cast<uint8_t>(code & 0xFF), scaleX, scaleY, foreground, background, font);
    }
}

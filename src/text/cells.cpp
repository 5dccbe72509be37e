#include "text/cells.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "records/palette.h"
#include "tools/log.h"
#include "tools/utf8.h"
#include "windows/memory.h"
#include "windows/window_init.h"

namespace {

// The values one glyph coverage byte p (0 = paper, 255 = ink) turns into for
// one pair of ink and paper colours, in every pixel format at once. A table
// costs 256 palette look-ups to build, so each thread keeps the tables of
// the colour pairs it has used (at most 256 of them, 1.5 KB each): printing
// a screen of text then costs one table look-up per pixel.
struct BlendTable {
    std::array<std::array<uint8_t, 3>, 256> Rgb;  // 24 and 32 bits: mix(R), mix(G), mix(B)
    std::array<uint64_t, 256> Rgb0;               // the same as the number R + 256 G + 65536 B
    std::array<uint8_t, 256> Grey;                // 8 and 16 bits
    std::array<uint8_t, 256> Index;               // 4 bits: nearest palette index
    std::array<uint8_t, 256> Bit;                 // 1 bit: 1 when the mean of the mixes is 128 or more
};

// ⌊p × a / 255⌋ + ⌊(255 − p) × b / 255⌋: the two parts are rounded down
// separately, so a full-ink or full-paper pixel gets exactly its colour.
inline int mix(int p, int a, int b) { return p * a / 255 + (255 - p) * b / 255; }

const BlendTable& blendTable(uint8_t ink, uint8_t paper)
{
    thread_local std::array<std::unique_ptr<BlendTable>, 256> cache;
    std::unique_ptr<BlendTable>& slot = cache[ink * 16 + paper];
    if (slot) return *slot;
    auto t = std::make_unique<BlendTable>();
    const int ri = g_PaletteRed[ink], gi = g_PaletteGreen[ink], bi = g_PaletteBlue[ink];
    const int rp = g_PaletteRed[paper], gp = g_PaletteGreen[paper], bp = g_PaletteBlue[paper];
    const int greyInk = (ri + gi + bi) / 3;
    const int greyPaper = (rp + gp + bp) / 3;
    for (int p = 0; p < 256; ++p) {
        const int r = mix(p, ri, rp), g = mix(p, gi, gp), b = mix(p, bi, bp);
        t->Rgb[p] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
        t->Rgb0[p] = static_cast<uint64_t>(r) | static_cast<uint64_t>(g) << 8 | static_cast<uint64_t>(b) << 16;
        t->Grey[p] = static_cast<uint8_t>(mix(p, greyInk, greyPaper));
        t->Index[p] = static_cast<uint8_t>(g_PaletteIndex(r, g, b));
        t->Bit[p] = (r + g + b) / 3 >= 128 ? 1 : 0;
    }
    slot = std::move(t);
    return *slot;
}

// Writes one row span into the emulated memory. The memory is shared with
// the rendering thread, so every store is a relaxed atomic one, as in
// t_MemoryWrite; this inline copy of it matters because a glyph row is only
// a few dozen bytes and printing a screen writes 64000 such rows.
inline void storeRow(int64_t address, const uint8_t* source, size_t count)
{
    uint8_t* base = t_MemoryBase();
    size_t at = static_cast<size_t>(address);
    const size_t end = at + count;
    while (at < end && (at & 7) != 0) std::atomic_ref<uint8_t>(base[at++]).store(*source++, std::memory_order_relaxed);
    for (; at + 8 <= end; at += 8, source += 8) {
        uint64_t word;
        std::memcpy(&word, source, 8);
        std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(base + at)).store(word, std::memory_order_relaxed);
    }
    while (at < end) std::atomic_ref<uint8_t>(base[at++]).store(*source++, std::memory_order_relaxed);
}

// Writes one glyph row of 24-bit pixels to an 8-byte aligned address of a
// little-endian machine. The three bytes of each pixel are gathered into
// whole words in a register and each word is stored once: going through a
// byte buffer instead makes every word load wait for the byte stores it
// spans, which more than doubles the time of printing.
inline void storeRgbRow(int64_t address, const uint8_t* coverage, int64_t count, const BlendTable& t)
{
    uint8_t* base = t_MemoryBase();
    size_t at = static_cast<size_t>(address);
    const uint64_t* rgb = t.Rgb0.data();
    const auto store = [base](size_t where, uint64_t value) {
        std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(base + where)).store(value, std::memory_order_relaxed);
    };
    // Eight pixels are exactly three words.
    int64_t k = 0;
    for (; k + 8 <= count; k += 8, at += 24) {
        const uint8_t* c = coverage + k;
        const uint64_t p0 = rgb[c[0]], p1 = rgb[c[1]], p2 = rgb[c[2]], p3 = rgb[c[3]];
        const uint64_t p4 = rgb[c[4]], p5 = rgb[c[5]], p6 = rgb[c[6]], p7 = rgb[c[7]];
        store(at, p0 | p1 << 24 | p2 << 48);
        store(at + 8, p2 >> 16 | p3 << 8 | p4 << 32 | p5 << 56);
        store(at + 16, p5 >> 8 | p6 << 16 | p7 << 40);
    }
    uint64_t word = 0;
    int bits = 0;  // bits of `word` filled, 0 ... 63
    for (; k < count; ++k) {
        const uint64_t v = rgb[coverage[k]];
        word |= v << bits;
        bits += 24;
        if (bits >= 64) {
            store(at, word);
            at += 8;
            bits -= 64;
            word = bits > 0 ? v >> (24 - bits) : 0;
        }
    }
    for (; bits > 0; bits -= 8, word >>= 8)
        std::atomic_ref<uint8_t>(base[at++]).store(static_cast<uint8_t>(word), std::memory_order_relaxed);
}

// Writes count pixels of one colour (R, G, B) from address on. The bytes
// repeat every 24, three words: after the bytes up to the first word
// boundary, each word is one of three precomputed ones, stored whole.
inline void fillRgbRow(int64_t address, const std::array<uint8_t, 3>& rgb, size_t count)
{
    uint8_t* base = t_MemoryBase();
    size_t at = static_cast<size_t>(address);
    const size_t start = at, end = at + 3 * count;
    const auto byteAt = [&](size_t where) { return rgb[(where - start) % 3]; };
    for (; at < end && (at & 7) != 0; ++at)
        std::atomic_ref<uint8_t>(base[at]).store(byteAt(at), std::memory_order_relaxed);
    uint8_t pattern[24];
    for (size_t k = 0; k < 24; ++k) pattern[k] = byteAt(at + k);
    uint64_t words[3];
    std::memcpy(words, pattern, sizeof pattern);
    const auto store = [base](size_t where, uint64_t value) {
        std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(base + where)).store(value, std::memory_order_relaxed);
    };
    for (; at + 24 <= end; at += 24) {
        store(at, words[0]);
        store(at + 8, words[1]);
        store(at + 16, words[2]);
    }
    for (size_t k = 0; at + 8 <= end; at += 8, ++k) store(at, words[k]);
    for (; at < end; ++at) std::atomic_ref<uint8_t>(base[at]).store(byteAt(at), std::memory_order_relaxed);
}

// First and one-past-last byte of a row span of `count` pixels from x on.
void spanBytes(int64_t depth, int64_t x, int64_t count, int64_t& first, int64_t& end)
{
    switch (depth) {
    case 1:
        first = x / 8;
        end = (x + count - 1) / 8 + 1;
        return;
    case 4:
        first = x / 2;
        end = (x + count - 1) / 2 + 1;
        return;
    default:
        first = x * (depth / 8);
        end = (x + count) * (depth / 8);
        return;
    }
}

// Draws one glyph (fw x fh coverage bytes) with its top left pixel at x0, y0.
// The caller has checked that every byte the cell touches lies inside the
// window's graphic block.
void drawGlyph(const t_Window& w, const uint8_t* glyph, int64_t fw, int64_t fh, int64_t x0, int64_t y0,
               const BlendTable& t)
{
    const int64_t depth = w.BitDepth;
    const int64_t rowBytes = t_RowBytes(depth, w.Width);
    int64_t first = 0, end = 0;
    spanBytes(depth, x0, fw, first, end);
    const size_t spanLength = static_cast<size_t>(end - first);
    thread_local std::vector<uint8_t> row;
    if (row.size() < spanLength) row.resize(spanLength);
    uint8_t* buf = row.data();
    for (int64_t r = 0; r < fh; ++r) {
        const uint8_t* p = glyph + r * fw;
        const int64_t address = w.MemoryStart + (y0 + r) * rowBytes + first;
        switch (depth) {
        case 24:
            if constexpr (std::endian::native == std::endian::little) {
                if ((address & 7) == 0) {
                    storeRgbRow(address, p, fw, t);
                    continue;
                }
            }
            for (int64_t k = 0; k < fw; ++k) {
                const auto& c = t.Rgb[p[k]];
                buf[3 * k] = c[0];
                buf[3 * k + 1] = c[1];
                buf[3 * k + 2] = c[2];
            }
            break;
        case 8:
            for (int64_t k = 0; k < fw; ++k) buf[k] = t.Grey[p[k]];
            break;
        case 32:
            // The alpha byte of each pixel stays as it was.
            t_MemoryRead(address, buf, spanLength);
            for (int64_t k = 0; k < fw; ++k) {
                const auto& c = t.Rgb[p[k]];
                buf[4 * k + 1] = c[0];
                buf[4 * k + 2] = c[1];
                buf[4 * k + 3] = c[2];
            }
            break;
        case 16:
            t_MemoryRead(address, buf, spanLength);
            for (int64_t k = 0; k < fw; ++k) buf[2 * k + 1] = t.Grey[p[k]];
            break;
        case 4:
            // The neighbouring pixel sharing a byte at either end keeps its nibble.
            t_MemoryRead(address, buf, spanLength);
            for (int64_t k = 0; k < fw; ++k) {
                const int64_t x = x0 + k;
                uint8_t& b = buf[x / 2 - first];
                const uint8_t v = t.Index[p[k]];
                b = (x % 2 == 0) ? static_cast<uint8_t>((b & 0x0F) | (v << 4)) : static_cast<uint8_t>((b & 0xF0) | v);
            }
            break;
        case 1:
            t_MemoryRead(address, buf, spanLength);
            for (int64_t k = 0; k < fw; ++k) {
                const int64_t x = x0 + k;
                uint8_t& b = buf[x / 8 - first];
                const uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
                b = t.Bit[p[k]] ? static_cast<uint8_t>(b | mask) : static_cast<uint8_t>(b & ~mask);
            }
            break;
        default: return;
        }
        storeRow(address, buf, spanLength);
    }
}

// True when the cell of fw x fh pixels at x0, y0 lies completely inside the
// window's pixels and its graphic block: a record whose sizes were changed
// by hand must never lead to a write outside the block.
bool cellFits(const t_Window& w, int64_t x0, int64_t y0, int64_t fw, int64_t fh)
{
    const int64_t depth = w.BitDepth;
    const int64_t rowBytes = t_RowBytes(depth, w.Width);
    if (rowBytes <= 0 || w.MemoryStart < 0 || w.MemoryEnd >= t_MemorySize || w.MemoryEnd < w.MemoryStart) return false;
    // A record beyond t_MostRecordPixels is damaged; refusing it keeps the
    // products below far inside 64 bits.
    if (w.Width > t_MostRecordPixels || w.Height > t_MostRecordPixels || x0 + fw > w.Width || y0 + fh > w.Height)
        return false;
    int64_t first = 0, end = 0;
    spanBytes(depth, x0, fw, first, end);
    if (end > rowBytes) return false;
    const int64_t last = w.MemoryStart + (y0 + fh - 1) * rowBytes + end - 1;
    return last <= w.MemoryEnd;
}

// True when every coverage byte of the glyph of code in font is the same.
bool flatGlyph(const t_Font& font, uint8_t code)
{
    const size_t size = static_cast<size_t>(font.Width * font.Height);
    const size_t offset = code * size;
    if (offset + size > font.Data.size() || size == 0) return false;
    const uint8_t* glyph = font.Data.data() + offset;
    for (size_t k = 1; k < size; ++k) {
        if (glyph[k] != glyph[0]) return false;
    }
    return true;
}

// Whether t_PrintSymbol would draw the space into window w's 24-bit pixels
// in every cell from firstColumn to lastColumn of line without a message:
// the same checks, made once for the whole run of cells.
bool blanksApply(const t_Window& w, int64_t firstColumn, int64_t lastColumn, int64_t line)
{
    const t_Font& font = w.Font;
    if (!t_Load(w.Initialized) || w.TextMemoryStart < 0 || t_Load(w.TextRedirectOutput) != 1) return false;
    if (font.Data.empty() || font.Format != 2 || 32 < font.Start || 32 > font.End) return false;
    if (w.BitDepth != 24 || font.Width <= 0 || font.Height <= 0 || firstColumn < 1 || line < 1) return false;
    if (lastColumn < firstColumn || lastColumn > t_MostRecordPixels || line > t_MostRecordPixels) return false;
    if (w.Width < font.Width * lastColumn || w.Height < font.Height * line) return false;
    const int64_t x0 = font.Width * (firstColumn - 1), y0 = font.Height * (line - 1);
    return cellFits(w, x0, y0, font.Width * (lastColumn - firstColumn + 1), font.Height) && flatGlyph(font, 32);
}

}  // namespace

namespace textcells {

void lognotinitialized(const char* operation, uint8_t n)
{
    kplog(std::string(operation) + ": Window #" + std::to_string(n) + " not initialized.");
}

bool checktextwindow(const char* operation, uint8_t n)
{
    if (!t_CheckWindow(operation, n)) return false;
    if (t_WindowRecord(n).TextMemoryStart < 0) {
        lognotinitialized(operation, n);
        return false;
    }
    return true;
}

int64_t planehalf(const t_Window& w)
{
    if (w.TextMemoryStart < 0 || w.TextMemoryEnd < w.TextMemoryStart) return 0;
    return (w.TextMemoryEnd - w.TextMemoryStart + 1) / 2;
}

int64_t charaddress(const t_Window& w, int64_t column, int64_t line)
{
    // Only cells of the grid are recorded: a column beyond TextWidth would
    // otherwise land in the next line's cells.
    if (column < 1 || line < 1 || column > w.TextWidth || line > w.TextHeight) return -1;
    const int64_t h = planehalf(w);
    const int64_t index = (column - 1) + w.TextWidth * (line - 1);
    if (index >= h || w.TextMemoryEnd >= t_MemorySize) return -1;
    return w.TextMemoryStart + index;
}

uint8_t charat(const t_Window& w, int64_t column, int64_t line)
{
    const int64_t a = charaddress(w, column, line);
    return a < 0 ? 32 : t_MemoryLoad(a);
}

uint8_t colorat(const t_Window& w, int64_t column, int64_t line)
{
    const int64_t a = charaddress(w, column, line);
    return a < 0 ? 0 : t_MemoryLoad(a + planehalf(w));
}

void writestandardoutput(int64_t code)
{
    std::string s;
    utf8::append(s, code);
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fflush(stdout);
}

}  // namespace textcells

void t_PrintSymbol(uint8_t window, uint8_t code, uint8_t color, int64_t column, int64_t line)
{
    static const char* const name = "t_PrintSymbol";
    if (window >= t_WindowCount) {
        kplog("t_PrintSymbol: Window is not a graphic window.");
        return;
    }
    if (!t_IsReady()) {
        // Before the memory exists there is no record to read the
        // redirection from; every record starts with output to the window.
        textcells::lognotinitialized(name, window);
        return;
    }
    t_Window& w = t_WindowRecord(window);
    const int64_t redirect = t_Load(w.TextRedirectOutput);
    if (!t_Load(w.Initialized) || w.TextMemoryStart < 0) {
        if (redirect == 2)
            textcells::writestandardoutput(code);
        else if (redirect == 1)
            textcells::lognotinitialized(name, window);
        return;
    }
    if (redirect == 2) {
        textcells::writestandardoutput(code);
        return;
    }
    if (redirect != 1) return;

    const t_Font& font = w.Font;
    if (font.Data.empty()) {
        textcells::lognotinitialized(name, window);
        return;
    }
    uint8_t ink = color >> 4;
    uint8_t paper = color & 0x0F;
    if (w.TextInverse) std::swap(ink, paper);

    // Columns and lines count from 1; a cell left of or above the window is
    // refused with the same message as one beyond its right or lower edge.
    int64_t right = 0, bottom = 0;
    if (column < 1 || line < 1 || __builtin_mul_overflow(font.Width, column, &right) ||
        __builtin_mul_overflow(font.Height, line, &bottom) || w.Width < right || w.Height < bottom) {
        kplog("t_PrintSymbol: Window #" + std::to_string(window) +
              " illegal coordinates (x = " + std::to_string(column) + ", y = " + std::to_string(line) + ").");
        return;
    }

    bool draw = code >= font.Start && code <= font.End;
    if (draw && font.Format != 2) {
        // Decompressing a copy of the font only changes 100 into 0 and 102
        // into 2, so the format alone tells which message applies.
        if (font.Format == 0 || font.Format == 100 || font.Format == 102)
            kplog("t_PrintSymbol: Font format must be uncompressed grey for text-printing.");
        else
            kplog("t_PrintSymbol: Illegal font format.");
        draw = false;
    }
    if (draw && font.Width > 0 && font.Height > 0) {
        const int64_t fw = font.Width, fh = font.Height;
        const int64_t glyphSize = fw * fh;  // at most Width x Height of the window, checked above
        const int64_t offset = static_cast<int64_t>(code) * glyphSize;
        const int64_t x0 = fw * (column - 1), y0 = fh * (line - 1);
        // A glyph beyond the end of a short Data is not read; the cell is
        // left as it was (and still recorded below).
        if (offset + glyphSize <= static_cast<int64_t>(font.Data.size()) && cellFits(w, x0, y0, fw, fh))
            drawGlyph(w, font.Data.data() + offset, fw, fh, x0, y0, blendTable(ink, paper));
    }

    const int64_t a = textcells::charaddress(w, column, line);
    if (a >= 0) {
        t_MemoryStore(a, code);
        t_MemoryStore(a + textcells::planehalf(w), static_cast<uint8_t>(paper + 16 * ink));
    }
}

namespace textcells {

bool printblanks(uint8_t window, uint8_t color, int64_t firstColumn, int64_t lastColumn, int64_t line)
{
    if (window >= t_WindowCount || !t_IsReady()) return false;
    const t_Window& w = t_WindowRecord(window);
    if (!blanksApply(w, firstColumn, lastColumn, line)) return false;
    uint8_t ink = color >> 4;
    uint8_t paper = color & 0x0F;
    if (w.TextInverse) std::swap(ink, paper);
    const t_Font& font = w.Font;
    const auto& rgb = blendTable(ink, paper).Rgb[font.Data[static_cast<size_t>(32 * font.Width * font.Height)]];
    const int64_t x0 = font.Width * (firstColumn - 1), y0 = font.Height * (line - 1);
    const auto pixels = static_cast<size_t>(font.Width * (lastColumn - firstColumn + 1));
    const int64_t rowBytes = t_RowBytes(24, w.Width);
    for (int64_t r = 0; r < font.Height; ++r) fillRgbRow(w.MemoryStart + (y0 + r) * rowBytes + 3 * x0, rgb, pixels);
    for (int64_t c = firstColumn; c <= lastColumn; ++c) {
        const int64_t a = charaddress(w, c, line);
        if (a < 0) continue;
        t_MemoryStore(a, 32);
        t_MemoryStore(a + planehalf(w), static_cast<uint8_t>(paper + 16 * ink));
    }
    return true;
}

}  // namespace textcells

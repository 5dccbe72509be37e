#include "graphics/draw.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/compression.h"
#include "graphics/draw_bits.h"
#include "graphics/video_pixels.h"
#include "tools/checked.h"
#include "tools/log.h"
#include "windows/memory.h"
#include "windows/window.h"
#include "windows/window_view.h"

namespace videopixels {

Geometry geometryof(const t_Window& w)
{
    Geometry g;
    g.Depth = t_Load(w.BitDepth);
    g.Width = t_Load(w.Width);
    g.Height = t_Load(w.Height);
    g.Start = t_Load(w.MemoryStart);
    g.RowBytes = t_RowBytes(g.Depth, g.Width);
    const int64_t end = t_Load(w.MemoryEnd);
    // A record beyond t_MostRecordPixels (or below 1) is damaged and is
    // never drawn.
    if (!drawabledepth(g.Depth) || g.Width < 1 || g.Height < 1 || g.Width > t_MostRecordPixels ||
        g.Height > t_MostRecordPixels || g.Start < 0 || end < g.Start || end >= t_MemorySize ||
        t_MemoryBase() == nullptr)
        return g;
    const int64_t last = pixeloffset(g, g.Width - 1, g.Height - 1) + (g.Depth >= 8 ? g.Depth / 8 - 1 : 0);
    g.Fits = g.Start + last <= end;
    return g;
}

}  // namespace videopixels

using namespace videopixels;

namespace {

// The record of an already checked window.
t_Window& rec(uint8_t n) { return t_WindowRecord(n); }

// Sets the high nibble of TextColor, keeping the low one.
void setInkNibble(t_Window& w, uint8_t nibble)
{
    uint8_t tc = t_Load(w.TextColor);
    t_Store(w.TextColor, static_cast<uint8_t>((tc & 0x0F) | (nibble << 4)));
}

// The drawing mode's effect on one pixel of a 24-bit window (p points at
// red, green, blue); false when the mode writes nothing.
inline void combine24(int64_t mode, uint8_t* p, const uint8_t* n)
{
    switch (mode) {
    case 0:
    case 2:
    case 3:
        p[0] = n[0];
        p[1] = n[1];
        p[2] = n[2];
        break;
    case 1:
    case 4:
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((p[k] + n[k]) / 2);
        break;
    case 5:
        for (int k = 0; k < 3; ++k) p[k] &= n[k];
        break;
    case 6:
        for (int k = 0; k < 3; ++k) p[k] |= n[k];
        break;
    case 7:
        for (int k = 0; k < 3; ++k) p[k] ^= n[k];
        break;
    default: break;
    }
}

// The same for a 32-bit window (p and n: alpha, red, green, blue).
inline void combine32(int64_t mode, uint8_t* p, const uint8_t* n)
{
    switch (mode) {
    case 0:
        p[0] = n[0];
        p[1] = n[1];
        p[2] = n[2];
        p[3] = n[3];
        break;
    case 1: {
        // Each product is divided on its own, as the blend has always been
        // computed; alpha 0 keeps the old colour, 255 replaces it.
        const int a = n[0];
        for (int k = 1; k < 4; ++k) p[k] = static_cast<uint8_t>(p[k] * (255 - a) / 255 + n[k] * a / 255);
        break;
    }
    case 2:
        p[0] = 255;
        p[1] = n[1];
        p[2] = n[2];
        p[3] = n[3];
        break;
    case 3:
        p[1] = n[1];
        p[2] = n[2];
        p[3] = n[3];
        break;
    case 4:
        for (int k = 1; k < 4; ++k) p[k] = static_cast<uint8_t>((p[k] + n[k]) / 2);
        break;
    case 5:
        for (int k = 1; k < 4; ++k) p[k] &= n[k];
        break;
    case 6:
        for (int k = 1; k < 4; ++k) p[k] |= n[k];
        break;
    case 7:
        for (int k = 1; k < 4; ++k) p[k] ^= n[k];
        break;
    default: break;
    }
}

// Writes one pixel. For 1 and 4 bits `index` decides (bit set from index 9
// on); 8 and 16 bits write the level (and alpha); 24 and 32 bits combine the
// colour in the window's drawing mode.
void putPixel(const Geometry& g, int64_t mode, int64_t x, int64_t y, t_RGBColor c, int64_t index)
{
    const int64_t a = g.Start + pixeloffset(g, x, y);
    switch (g.Depth) {
    case 1: {
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        uint8_t b = t_MemoryLoad(a);
        t_MemoryStore(a, index < 9 ? static_cast<uint8_t>(b & ~bit) : static_cast<uint8_t>(b | bit));
        break;
    }
    case 4: {
        uint8_t b = t_MemoryLoad(a);
        const uint8_t v = static_cast<uint8_t>(index & 15);
        t_MemoryStore(a, (x & 1) ? static_cast<uint8_t>((b & 0xF0) | v) : static_cast<uint8_t>((b & 0x0F) | (v << 4)));
        break;
    }
    case 8: t_MemoryStore(a, level(c)); break;
    case 16:
        t_MemoryStore(a, c.Alpha);
        t_MemoryStore(a + 1, level(c));
        break;
    case 24: {
        uint8_t p[3];
        t_MemoryRead(a, p, 3);
        const uint8_t n[3] = {c.Red, c.Green, c.Blue};
        combine24(mode, p, n);
        t_MemoryWrite(a, p, 3);
        break;
    }
    case 32: {
        uint8_t p[4];
        t_MemoryRead(a, p, 4);
        const uint8_t n[4] = {c.Alpha, c.Red, c.Green, c.Blue};
        combine32(mode, p, n);
        t_MemoryWrite(a, p, 4);
        break;
    }
    default: break;
    }
}

// The window check of the graphics operations plus the block check; true
// when the operation may go on.
bool checkDrawable(const char* name, uint8_t n, Geometry& g)
{
    if (!t_CheckGraphicWindow(name, n)) return false;
    g = geometryof(rec(n));
    if (!drawabledepth(g.Depth)) return true;  // each operation reports this its own way
    if (!g.Fits) {
        kplog(std::string(name) + ": Graphic window #" + std::to_string(n) + " has no valid video memory.");
        return false;
    }
    return true;
}

using i128 = __int128;

// Bytes per pixel of the base formats 0 ... 5.
int64_t bytesPerPixel(int64_t format)
{
    switch (format) {
    case 3: return 3;
    case 4: return 2;
    case 5: return 4;
    default: return 1;
    }
}

// What one graphic pixel becomes once its colour is set: `on` false for a
// transparent pixel; `nibble` what t_Color / g_ColorRGB leave in the high
// nibble of TextColor (-1: left alone); `color` the drawing colour.
struct PixelInk {
    bool on = false;
    int nibble = -1;
    t_RGBColor color;
};

// Sets the colour for one graphic pixel as t_Color (monochrome, 16 colours)
// or g_ColorRGB (the others) would on a window of the given depth.
inline PixelInk inkOf(int64_t format, const uint8_t* p, int64_t transparent, int64_t depth)
{
    PixelInk k;
    switch (format) {
    case 0: {
        const int b = p[0] & 1;
        if (15 * b == transparent) return k;
        k.nibble = b ? 15 : 0;
        k.color = t_PaletteColor(static_cast<uint32_t>(k.nibble));
        break;
    }
    case 1: {
        const int i = p[0] & 15;
        if (i == transparent) return k;
        k.nibble = i;
        k.color = t_PaletteColor(static_cast<uint32_t>(i));
        break;
    }
    case 2: k.color = t_RGBColor{255, p[0], p[0], p[0]}; break;
    case 3: k.color = t_RGBColor{255, p[0], p[1], p[2]}; break;
    case 4: k.color = t_RGBColor{p[0], p[1], p[1], p[1]}; break;
    default: k.color = t_RGBColor{p[0], p[1], p[2], p[3]}; break;
    }
    k.on = true;
    if (format >= 2) {
        if (depth == 1)
            k.nibble = (k.color.Red + k.color.Green + k.color.Blue > 383) ? 15 : 0;
        else if (depth == 4)
            k.nibble = static_cast<int>(g_PaletteIndex(k.color.Red, k.color.Green, k.color.Blue));
    }
    return k;
}

// True when every one of the n bytes is 0xFF.
bool allSet(const uint8_t* p, int64_t n)
{
    uint8_t all = 0xFF;
    for (int64_t i = 0; i < n; ++i) all &= p[i];
    return all == 0xFF;
}

// Working buffers of g_Draw, kept between calls of the program thread so a
// sequence of draws allocates once.
struct DrawBuffers {
    std::vector<uint8_t> bit, on;           // per visible column (1-bit windows)
    std::vector<uint8_t> image, mask, old;  // one window row segment
    std::vector<uint8_t> batch;             // rows waiting in a WriteBatch
};

// Writes of whole window rows that follow each other in the memory, sent
// with one t_MemoryWrite: a graphic that spans the full width of a 1-bit
// window fills one contiguous range, and its rows are short (70 bytes for
// 560 pixels), so a write per row would cost more than building it. The
// batch is sent before any other access to the memory and at the end, so
// the order of writes stays the order of rows.
class WriteBatch {
public:
    explicit WriteBatch(std::vector<uint8_t>& store) : bytes_(store) {}
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;
    ~WriteBatch() { flush(); }

    // Room for the n bytes that go to address on (the caller fills them);
    // `room` (>= n) bytes may be written there, the ones after n are
    // scratch.
    uint8_t* add(int64_t address, int64_t n, int64_t room)
    {
        if (used_ > 0 && (address != start_ + used_ || used_ + n > kLimit)) flush();
        if (used_ == 0) start_ = address;
        const size_t need = static_cast<size_t>(used_ + room);
        if (bytes_.size() < need) bytes_.resize(std::max(need, bytes_.size() * 2));
        uint8_t* p = bytes_.data() + used_;
        used_ += n;
        return p;
    }

    void flush()
    {
        if (used_ > 0) t_MemoryWrite(start_, bytes_.data(), static_cast<size_t>(used_));
        used_ = 0;
    }

private:
    // 64 KiB per write keeps the buffer in the second-level cache; the rows
    // of a window are at most 8 KiB.
    static constexpr int64_t kLimit = 64 * 1024;
    std::vector<uint8_t>& bytes_;
    int64_t start_ = 0;
    int64_t used_ = 0;
};

// Copies a row of n bytes in whole 8-byte chunks: moves of fixed size the
// compiler inlines (a library call per short row costs more than the copy),
// and of the size the row kernels store, so each load is served from the
// store just made instead of stalling as a wider load over several smaller
// stores would. Both buffers must have n rounded up to kCopyChunk bytes.
constexpr int64_t kCopyChunk = 8;
inline void copyRow(uint8_t* to, const uint8_t* from, int64_t n)
{
    for (int64_t i = 0; i < n; i += kCopyChunk) std::memcpy(to + i, from + i, kCopyChunk);
}

// Changes the bits of one memory byte that are set in mask to those of value.
inline void mergeByte(int64_t address, uint8_t value, uint8_t mask)
{
    const uint8_t old = t_MemoryLoad(address);
    t_MemoryStore(address, static_cast<uint8_t>((old & ~mask) | (value & mask)));
}

// Draws one graphic row into the rows top ... bottom - 1 of a 1-bit window.
// bit[c] holds the pixel of visible column c in bit 0; on (null: every
// column is drawn) tells in bit 0 which columns are drawn, inverted when
// invertOn. The first column's block starts at window pixel blockX0 (> -pw);
// pixels xa ... xb - 1 of the window row are covered. The row's bit stream
// is built once and written to every window row of the block: whole bytes
// as they are, the partial first and last byte (and, with transparency,
// every byte) merged through a mask.
void writeBitRow(const Geometry& g, DrawBuffers& buf, WriteBatch& batch, const uint8_t* bit, const uint8_t* on,
                 bool invertOn, int64_t cols, int64_t pw, int64_t blockX0, int64_t xa, int64_t xb, int64_t top,
                 int64_t bottom)
{
    // The stream starts in the byte that holds blockX0 (floor division; it
    // may lie left of the window), lead bits into it.
    const int64_t firstByte = blockX0 >= 0 ? blockX0 / 8 : -((-blockX0 + 7) / 8);
    const int lead = static_cast<int>(blockX0 - firstByte * 8);
    const int64_t plain = drawbits::expandedbytes(cols, pw);
    // A shift spills into one more byte; copyRow reads up to 7 more.
    const size_t room = static_cast<size_t>(plain + 1 + kCopyChunk);
    if (buf.image.size() < room) buf.image.resize(room);
    drawbits::expandpixels(bit, cols, pw, false, buf.image.data());
    drawbits::shiftright(buf.image.data(), plain, lead);
    if (on) {
        if (buf.mask.size() < room) buf.mask.resize(room);
        drawbits::expandpixels(on, cols, pw, invertOn, buf.mask.data());
        drawbits::shiftright(buf.mask.data(), plain, lead);
    }

    // The window bytes touched; xa >= blockX0 and xb <= the end of the last
    // block, so they lie inside the stream.
    const int64_t lo = xa / 8, hi = (xb + 7) / 8, n = hi - lo;
    const uint8_t* img = buf.image.data() + (lo - firstByte);
    uint8_t firstMask = static_cast<uint8_t>(0xFF >> (xa & 7));
    uint8_t lastMask = (xb & 7) ? static_cast<uint8_t>(0xFF << (8 - (xb & 7))) : uint8_t{0xFF};
    if (n == 1) {
        firstMask &= lastMask;
        lastMask = 0xFF;
    }
    uint8_t* msk = nullptr;
    if (on) {
        msk = buf.mask.data() + (lo - firstByte);
        msk[0] &= firstMask;
        msk[n - 1] &= lastMask;
    }
    const bool whole = !on && firstMask == 0xFF && lastMask == 0xFF;

    for (int64_t wy = top; wy < bottom; ++wy) {
        const int64_t addr = g.Start + g.RowBytes * wy + lo;
        if (whole) {
            copyRow(batch.add(addr, n, n + kCopyChunk), img, n);
            continue;
        }
        batch.flush();
        if (!msk) {
            int64_t a = 0, b = n;
            if (firstMask != 0xFF) {
                mergeByte(addr, img[0], firstMask);
                a = 1;
            }
            if (lastMask != 0xFF && b > a) {
                mergeByte(addr + n - 1, img[n - 1], lastMask);
                b = n - 1;
            }
            if (b > a) t_MemoryWrite(addr + a, img + a, static_cast<size_t>(b - a));
        } else {
            buf.old.resize(static_cast<size_t>(n));
            uint8_t* o = buf.old.data();
            t_MemoryRead(addr, o, static_cast<size_t>(n));
            for (int64_t i = 0; i < n; ++i) o[i] = static_cast<uint8_t>((o[i] & ~msk[i]) | (img[i] & msk[i]));
            t_MemoryWrite(addr, o, static_cast<size_t>(n));
        }
    }
}

}  // namespace

namespace videopixels {

// Plot of one point by either form of g_Plot, after the window check.
void plotchecked(uint8_t n, const Geometry& g, int64_t x, int64_t y, bool explicitColor, t_RGBColor color)
{
    if (x < 0 || y < 0 || x >= g.Width || y >= g.Height) return;
    t_Window& w = rec(n);
    if (!drawabledepth(g.Depth)) {
        kplog("g_Plot: Illegal bit depth (" + std::to_string(g.Depth) + ").");
    } else if (g.Fits) {
        int64_t index = 0;
        t_RGBColor c = color;
        if (explicitColor) {
            if (g.Depth == 1 || g.Depth == 4) index = g_PaletteIndex(c.Red, c.Green, c.Blue);
        } else {
            index = t_Load(w.TextColor) >> 4;
            c = t_Load(w.RGBColor);
        }
        putPixel(g, t_Load(w.DrawingMode), x, y, c, index);
    }
    t_Store(w.PositionX, x);
    t_Store(w.PositionY, y);
}

}  // namespace videopixels

void g_ColorRGB(uint8_t window, t_RGBColor color)
{
    if (window >= 8) {
        kplog("g_ColorRGB: Illegal window (" + std::to_string(window) + ").");
        return;
    }
    if (!t_CheckGraphicWindow("g_ColorRGB", window)) return;
    t_Window& w = rec(window);
    const int64_t depth = t_Load(w.BitDepth);
    if (depth == 4) {
        setInkNibble(w, static_cast<uint8_t>(g_PaletteIndex(color.Red, color.Green, color.Blue)));
    } else if (depth == 1) {
        setInkNibble(w, (color.Red + color.Green + color.Blue > 383) ? 15 : 0);
    }
    t_Store(w.RGBColor, color);
}

void g_ClearScreen(uint8_t window, int64_t color, int64_t lines)
{
    Geometry g;
    if (!checkDrawable("g_ClearScreen", window, g)) return;
    // A graphic the view showed whole is gone from the window now.
    t_SetViewSource(window, {});
    if (!drawabledepth(g.Depth)) return;
    const int64_t n = (lines < 1 || lines > g.Height) ? g.Height : lines;
    const t_RGBColor p = t_PaletteColor(static_cast<uint32_t>(color < 0 || color > 0xFFFFFFFF ? 16 : color));
    const uint8_t lv = level(p);
    std::vector<uint8_t> row(static_cast<size_t>(g.RowBytes));
    switch (g.Depth) {
    case 1: std::fill(row.begin(), row.end(), color != 0 ? 255 : 0); break;
    case 4: std::fill(row.begin(), row.end(), static_cast<uint8_t>((color & 15) * 0x11)); break;
    case 8: std::fill(row.begin(), row.end(), lv); break;
    default: {
        uint8_t px[4];
        int bpp = static_cast<int>(g.Depth / 8);
        if (g.Depth == 16) {
            px[0] = 255;
            px[1] = lv;
        } else if (g.Depth == 24) {
            px[0] = p.Red;
            px[1] = p.Green;
            px[2] = p.Blue;
        } else {
            px[0] = 255;
            px[1] = p.Red;
            px[2] = p.Green;
            px[3] = p.Blue;
        }
        for (size_t i = 0; i < row.size(); i += static_cast<size_t>(bpp))
            std::memcpy(row.data() + i, px, static_cast<size_t>(bpp));
        break;
    }
    }
    for (int64_t y = 0; y < n; ++y) t_MemoryWrite(g.Start + g.RowBytes * y, row.data(), row.size());
}

void g_GotoXY(uint8_t window, int64_t x, int64_t y)
{
    if (!t_CheckGraphicWindow("g_GotoXY", window)) return;
    if (x < 0 || y < 0) return;
    t_Window& w = rec(window);
    t_Store(w.PositionX, x);
    t_Store(w.PositionY, y);
}

int64_t g_Scrn(uint8_t window, int64_t x, int64_t y)
{
    Geometry g;
    if (!checkDrawable("g_Scrn", window, g)) return 0;
    if (!g.Fits || x < 0 || y < 0 || x >= g.Width || y >= g.Height) return 0;
    const int64_t a = g.Start + pixeloffset(g, x, y);
    switch (g.Depth) {
    case 1: return (t_MemoryLoad(a) & (0x80 >> (x & 7))) ? 15 : 0;
    case 4: return (x & 1) ? (t_MemoryLoad(a) & 15) : (t_MemoryLoad(a) >> 4);
    case 32: return (t_MemoryLoad(a + 1) | t_MemoryLoad(a + 2) | t_MemoryLoad(a + 3)) ? 15 : 0;
    default: return 0;
    }
}

t_RGBColor g_ScrnRGB(uint8_t window, int64_t x, int64_t y)
{
    const t_RGBColor black{255, 0, 0, 0};
    Geometry g;
    if (!checkDrawable("g_Scrn", window, g)) return black;
    if (!g.Fits || x < 0 || y < 0 || x >= g.Width || y >= g.Height) return black;
    const int64_t a = g.Start + pixeloffset(g, x, y);
    switch (g.Depth) {
    case 1: return t_PaletteColor((t_MemoryLoad(a) & (0x80 >> (x & 7))) ? 15 : 0);
    case 4: return t_PaletteColor((x & 1) ? (t_MemoryLoad(a) & 15) : (t_MemoryLoad(a) >> 4));
    case 8: {
        const uint8_t v = t_MemoryLoad(a);
        return t_RGBColor{0, v, v, v};
    }
    case 16: {
        const uint8_t v = t_MemoryLoad(a + 1);
        return t_RGBColor{t_MemoryLoad(a), v, v, v};
    }
    case 24: return t_RGBColor{0, t_MemoryLoad(a), t_MemoryLoad(a + 1), t_MemoryLoad(a + 2)};
    case 32: return t_RGBColor{t_MemoryLoad(a), t_MemoryLoad(a + 1), t_MemoryLoad(a + 2), t_MemoryLoad(a + 3)};
    default: return black;
    }
}

void g_Plot(uint8_t window, int64_t x, int64_t y, t_RGBColor color)
{
    Geometry g;
    if (!checkDrawable("g_Plot", window, g)) return;
    plotchecked(window, g, x, y, true, color);
}

void g_Plot(uint8_t window, int64_t x, int64_t y)
{
    Geometry g;
    if (!checkDrawable("g_Plot", window, g)) return;
    plotchecked(window, g, x, y, false, t_RGBColor{});
}

namespace {

// The graphic g_Draw draws: its compression layers removed, its format and
// sizes checked against its data. Null (with a line logged where the
// caller is told) when nothing is drawn.
const g_Graphic* drawableGraphic(const g_Graphic& graphic, g_Graphic& decoded, uint8_t zoom, int64_t depth)
{
    const g_Graphic* src = &graphic;
    if (graphic.Format >= 6) {
        decoded = g_RemoveCompressions(graphic);
        src = &decoded;
    }
    const int64_t format = src->Format;
    if (format < 0 || format > 5) {
        kplog("g_Draw: Illegal graphic format.");
        return nullptr;
    }
    if (zoom == 0) return nullptr;
    const int64_t gw = src->Width, gh = src->Height;
    if (gw < 1 || gh < 1) return nullptr;
    // The record's sizes must be backed by its data; a short graphic is
    // reported and not drawn at all rather than drawn from outside Data.
    if (!checkedsize({gw, gh, bytesPerPixel(format)}, src->Data.size())) {
        kplog("g_Draw: Graphic data shorter than its size.");
        return nullptr;
    }
    if (!drawabledepth(depth)) {
        // Every point would report this; one line says it once.
        kplog("g_Plot: Illegal bit depth (" + std::to_string(depth) + ").");
        return nullptr;
    }
    return src;
}

// Where a checked graphic lands in the window and how its pixels are
// written: the graphic columns and rows whose blocks reach into the window,
// the window span they cover, and the drawing mode's needs.
struct DrawPlan {
    int64_t format = 0;
    int64_t transparent = 0;
    int64_t mode = 0;
    int64_t gw = 0, gh = 0, bpp = 0;  // graphic width, height, bytes per pixel
    int64_t pw = 0, ph = 0;           // window pixels per graphic pixel (at most 4080 each)
    i128 Y = 0, H = 0;                // graphic origin row, window height
    int64_t cFirst = 0, cols = 0;     // visible graphic columns
    int64_t rowFirst = 0, rowLast = -1;
    int64_t blockX0 = 0;         // window x of the first visible block (> -pw)
    int64_t xa = 0, xb = 0;      // window pixels xa ... xb - 1 are covered
    int64_t wbpp = 0;            // window bytes per pixel (0 below 8 bits)
    bool readsOld = false;       // the mode combines with the window's pixels
    bool writesNothing = false;  // the mode draws nothing (but moves the position)
    bool identity = false;       // graphic rows have the window's layout at one pixel per pixel
};

DrawPlan planDraw(const Geometry& g, const g_Graphic& src, int64_t x, int64_t y, uint8_t zoom, int64_t transparent,
                  int64_t mode)
{
    DrawPlan p;
    p.format = src.Format;
    p.transparent = transparent;
    p.mode = mode;
    p.gw = src.Width;
    p.gh = src.Height;
    p.bpp = bytesPerPixel(p.format);
    const int64_t s = (src.ScaleWidth & 15) ? (src.ScaleWidth & 15) : 16;
    const int64_t t = (src.ScaleHeight & 15) ? (src.ScaleHeight & 15) : 16;
    p.pw = s * zoom;
    p.ph = t * zoom;

    const i128 X = x, W = g.Width;
    p.Y = y;
    p.H = g.Height;
    const i128 c0 = X >= 0 ? 0 : (-X) / p.pw;
    const i128 c1 = X >= W ? -1 : std::min<i128>(p.gw - 1, (W - X - 1) / p.pw);
    const i128 r0 = p.Y >= 0 ? 0 : (-p.Y) / p.ph;
    const i128 r1 = p.Y >= p.H ? -1 : std::min<i128>(p.gh - 1, (p.H - p.Y - 1) / p.ph);
    if (c0 > c1 || r0 > r1) return p;  // cols stays 0: nothing reaches the window
    p.cFirst = static_cast<int64_t>(c0);
    p.cols = static_cast<int64_t>(c1) - p.cFirst + 1;
    p.rowFirst = static_cast<int64_t>(r0);
    p.rowLast = static_cast<int64_t>(r1);
    // Window span of the visible blocks, and where the first block starts
    // (it may start left of the window).
    p.blockX0 = static_cast<int64_t>(X + c0 * p.pw);
    p.xa = std::max<int64_t>(0, p.blockX0);
    p.xb = static_cast<int64_t>(std::min<i128>(W, X + (c1 + 1) * p.pw));

    p.wbpp = g.Depth >= 8 ? g.Depth / 8 : 0;
    p.readsOld = (g.Depth == 24 || g.Depth == 32) && mode != 0 && mode != 2 && !(g.Depth == 24 && mode == 3);
    p.writesNothing = (g.Depth == 24 || g.Depth == 32) && (mode < 0 || mode > 7);
    // Graphics whose pixels are already in the window's layout (aRGB in
    // mode 0, RGB in the writing modes, grey, aGrey) at one pixel per pixel.
    p.identity = p.pw == 1 && ((g.Depth == 32 && p.format == 5 && mode == 0) ||
                               (g.Depth == 24 && p.format == 3 && (mode == 0 || mode == 2 || mode == 3)) ||
                               (g.Depth == 8 && p.format == 2) || (g.Depth == 16 && p.format == 4));
    return p;
}

// TextColor ends as the colour setting of the last pixel that was not
// transparent left it, whether or not that pixel was visible.
void settleInkNibble(t_Window& w, int64_t depth, const DrawPlan& p, const g_Graphic& src)
{
    const bool setsNibble = p.format <= 1 || depth == 1 || depth == 4;
    if (!setsNibble) return;
    for (int64_t i = p.gw * p.gh - 1; i >= 0; --i) {
        PixelInk k = inkOf(p.format, src.Data.data() + i * p.bpp, p.transparent, depth);
        if (k.on) {
            if (k.nibble >= 0) setInkNibble(w, static_cast<uint8_t>(k.nibble));
            return;
        }
    }
}

// What a row builder made of one graphic row: the last visible column that
// is drawn (-1: none), and the byte segment of the window row it covers,
// in buf.image (with buf.mask) or, for identity rows, in the graphic.
struct RowSegment {
    int64_t lastOn = -1;
    int64_t start = 0;  // first byte of the segment within the window row
    int64_t bytes = 0;
    bool full = true;  // every byte of the segment is written whole
    const uint8_t* image = nullptr;
};

// 1 bit: the row's bits (and which columns are drawn) go to writeBitRow,
// which also writes them.
RowSegment buildBitRow(const Geometry& g, const DrawPlan& p, DrawBuffers& buf, WriteBatch& batch, const uint8_t* row,
                       int64_t top, int64_t bottom)
{
    RowSegment seg;
    const uint8_t* bit = row;
    const uint8_t* on = nullptr;  // null: every column is drawn
    bool invertOn = false;        // a column is drawn when bit 0 of on[c] is clear
    if (p.format == 0) {
        // Monochrome on monochrome: bit 0 of the pixel is the bit;
        // transparency 0 skips clear pixels, 15 set ones.
        if (p.transparent == 0)
            on = row;
        else if (p.transparent == 15) {
            on = row;
            invertOn = true;
        }
        for (int64_t c = p.cols - 1; c >= 0; --c)
            if (!on || (((row[c] & 1) != 0) != invertOn)) {
                seg.lastOn = c;
                break;
            }
    } else {
        buf.bit.resize(static_cast<size_t>(p.cols));
        buf.on.resize(static_cast<size_t>(p.cols));
        uint8_t* b = buf.bit.data();
        uint8_t* o = buf.on.data();
        bool every = true;
        for (int64_t c = 0; c < p.cols; ++c) {
            PixelInk k = inkOf(p.format, row + c * p.bpp, p.transparent, 1);
            o[c] = k.on;
            b[c] = k.on && k.nibble >= 9;
            if (k.on)
                seg.lastOn = c;
            else
                every = false;
        }
        bit = b;
        on = every ? nullptr : o;  // without gaps the row is written whole
    }
    if (seg.lastOn >= 0)
        writeBitRow(g, buf, batch, bit, on, invertOn, p.cols, p.pw, p.blockX0, p.xa, p.xb, top, bottom);
    return seg;
}

// 4 bits: palette indexes into the nibbles of the segment, with a mask of
// the nibbles drawn.
RowSegment buildNibbleRow(const DrawPlan& p, DrawBuffers& buf, const uint8_t* row)
{
    RowSegment seg;
    seg.start = p.xa / 2;
    seg.bytes = (p.xb + 1) / 2 - seg.start;
    buf.image.assign(static_cast<size_t>(seg.bytes), 0);
    buf.mask.assign(static_cast<size_t>(seg.bytes), 0);
    for (int64_t c = 0; c < p.cols; ++c) {
        PixelInk k = inkOf(p.format, row + c * p.bpp, p.transparent, 4);
        if (!k.on) continue;
        seg.lastOn = c;
        const int64_t from = std::max<int64_t>(p.xa, p.blockX0 + c * p.pw);
        const int64_t to = std::min<int64_t>(p.xb, p.blockX0 + (c + 1) * p.pw);
        const uint8_t v = static_cast<uint8_t>(k.nibble & 15);
        for (int64_t px = from; px < to; ++px) {
            const size_t b = static_cast<size_t>(px / 2 - seg.start);
            if (px & 1) {
                buf.image[b] = static_cast<uint8_t>((buf.image[b] & 0xF0) | v);
                buf.mask[b] |= 0x0F;
            } else {
                buf.image[b] = static_cast<uint8_t>((buf.image[b] & 0x0F) | (v << 4));
                buf.mask[b] |= 0xF0;
            }
        }
    }
    seg.full = allSet(buf.mask.data(), seg.bytes);
    seg.image = buf.image.data();
    return seg;
}

// The graphic's pixels have the window's own layout and every one is drawn
// once (pw is 1, so blockX0 = xa): the row is written as it is.
RowSegment identityRow(const DrawPlan& p, const uint8_t* row)
{
    RowSegment seg;
    seg.start = p.xa * p.wbpp;
    seg.bytes = (p.xb - p.xa) * p.wbpp;
    seg.lastOn = p.cols - 1;
    seg.image = row;
    return seg;
}

// 8, 16, 24 and 32 bits: every drawn pixel's window bytes, with a mask of
// the bytes written (in mode 3 a 32-bit window keeps its alpha).
RowSegment buildByteRow(const Geometry& g, const DrawPlan& p, DrawBuffers& buf, const uint8_t* row)
{
    RowSegment seg;
    const int64_t wbpp = p.wbpp;
    seg.start = p.xa * wbpp;
    seg.bytes = (p.xb - p.xa) * wbpp;
    buf.image.resize(static_cast<size_t>(seg.bytes));
    buf.mask.assign(static_cast<size_t>(seg.bytes), 0);
    uint8_t* img = buf.image.data();
    uint8_t* msk = buf.mask.data();
    for (int64_t c = 0; c < p.cols; ++c) {
        PixelInk k = inkOf(p.format, row + c * p.bpp, p.transparent, g.Depth);
        if (!k.on) {
            seg.full = false;
            continue;
        }
        seg.lastOn = c;
        uint8_t px[4];
        uint8_t pm[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        switch (g.Depth) {
        case 8: px[0] = level(k.color); break;
        case 16:
            px[0] = k.color.Alpha;
            px[1] = level(k.color);
            break;
        case 24:
            px[0] = k.color.Red;
            px[1] = k.color.Green;
            px[2] = k.color.Blue;
            break;
        default:
            px[0] = (p.mode == 2) ? 255 : k.color.Alpha;
            px[1] = k.color.Red;
            px[2] = k.color.Green;
            px[3] = k.color.Blue;
            if (p.mode == 3) {
                pm[0] = 0;
                seg.full = false;
            }
            break;
        }
        const int64_t from = std::max<int64_t>(p.xa, p.blockX0 + c * p.pw);
        const int64_t to = std::min<int64_t>(p.xb, p.blockX0 + (c + 1) * p.pw);
        uint8_t* d = img + (from - p.xa) * wbpp;
        uint8_t* m = msk + (from - p.xa) * wbpp;
        if (wbpp == 4) {
            for (int64_t px0 = from; px0 < to; ++px0, d += 4, m += 4) {
                std::memcpy(d, px, 4);
                std::memcpy(m, pm, 4);
            }
        } else {
            for (int64_t px0 = from; px0 < to; ++px0, d += wbpp, m += wbpp) {
                std::memcpy(d, px, static_cast<size_t>(wbpp));
                std::memcpy(m, pm, static_cast<size_t>(wbpp));
            }
        }
    }
    seg.image = buf.image.data();
    return seg;
}

// Writes a row segment (4 bits and more) into the window rows top ... bottom
// - 1: whole when every byte is drawn and the mode does not combine,
// otherwise merged with the window's bytes through the mask or combined by
// the drawing mode.
void writeRowSegment(const Geometry& g, const DrawPlan& p, DrawBuffers& buf, const RowSegment& seg, int64_t top,
                     int64_t bottom)
{
    buf.old.resize(static_cast<size_t>(seg.bytes));
    for (int64_t wy = top; wy < bottom; ++wy) {
        const int64_t addr = g.Start + g.RowBytes * wy + seg.start;
        if (seg.full && !p.readsOld) {
            t_MemoryWrite(addr, seg.image, static_cast<size_t>(seg.bytes));
            continue;
        }
        uint8_t* o = buf.old.data();
        t_MemoryRead(addr, o, static_cast<size_t>(seg.bytes));
        const uint8_t* img = buf.image.data();
        const uint8_t* msk = buf.mask.data();
        if (p.readsOld) {
            for (int64_t i = 0; i < seg.bytes; i += p.wbpp) {
                if (!msk[i + p.wbpp - 1]) continue;  // the colour bytes are masked alike
                if (g.Depth == 24)
                    combine24(p.mode, o + i, img + i);
                else
                    combine32(p.mode, o + i, img + i);
            }
        } else {
            for (int64_t i = 0; i < seg.bytes; ++i) o[i] = static_cast<uint8_t>((o[i] & ~msk[i]) | (img[i] & msk[i]));
        }
        t_MemoryWrite(addr, o, static_cast<size_t>(seg.bytes));
    }
}

}  // namespace

void g_Draw(uint8_t window, const g_Graphic& graphic, int64_t x, int64_t y, uint8_t zoom, int64_t transparent)
{
    Geometry g;
    if (!checkDrawable("g_Draw", window, g)) return;
    g_Graphic decoded;
    const g_Graphic* src = drawableGraphic(graphic, decoded, zoom, g.Depth);
    if (src == nullptr) return;

    t_Window& w = rec(window);
    const DrawPlan plan = planDraw(g, *src, x, y, zoom, transparent, t_Load(w.DrawingMode));
    const t_RGBColor saved = t_Load(w.RGBColor);
    settleInkNibble(w, g.Depth, plan, *src);
    if (plan.cols <= 0) return;

    static thread_local DrawBuffers buf;
    WriteBatch batch(buf.batch);
    int64_t lastX = -1, lastY = -1;
    for (int64_t r = plan.rowFirst; r <= plan.rowLast; ++r) {
        const uint8_t* row = src->Data.data() + (r * plan.gw + plan.cFirst) * plan.bpp;
        const int64_t top = static_cast<int64_t>(std::max<i128>(0, plan.Y + static_cast<i128>(r) * plan.ph));
        const int64_t bottom =
            static_cast<int64_t>(std::min<i128>(plan.H, plan.Y + static_cast<i128>(r + 1) * plan.ph));
        RowSegment seg;
        switch (g.Depth) {
        case 1: seg = buildBitRow(g, plan, buf, batch, row, top, bottom); break;
        case 4: seg = buildNibbleRow(plan, buf, row); break;
        default: seg = plan.identity ? identityRow(plan, row) : buildByteRow(g, plan, buf, row); break;
        }
        if (seg.lastOn < 0) continue;  // nothing of this row is drawn
        lastX = std::min<int64_t>(plan.xb, plan.blockX0 + (seg.lastOn + 1) * plan.pw) - 1;
        lastY = bottom - 1;
        if (g.Depth == 1 || plan.writesNothing || seg.bytes <= 0) continue;
        writeRowSegment(g, plan, buf, seg, top, bottom);
    }

    batch.flush();
    if (lastX >= 0) {
        t_Store(w.PositionX, lastX);
        t_Store(w.PositionY, lastY);
    }
    t_Store(w.RGBColor, saved);
}

g_Graphic g_GetScreenRect(uint8_t window, int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    g_Graphic result = g_EmptyGraphic();
    Geometry g;
    if (!checkDrawable("g_GetScreenRect", window, g)) return result;
    if (x2 >= g.Width) x2 = g.Width - 1;
    if (y2 >= g.Height) y2 = g.Height - 1;
    if (x1 < 0 || x1 > x2) {
        kplog("g_GetScreenRect: Illegal x-value");
        return result;
    }
    if (y1 < 0 || y1 > y2) {
        kplog("g_GetScreenRect: Illegal y-value");
        return result;
    }
    int64_t format = 0;
    switch (g.Depth) {
    case 1: format = 0; break;
    case 4: format = 1; break;
    case 8: format = 2; break;
    case 16: format = 4; break;
    case 24: format = 3; break;
    case 32: format = 5; break;
    default: kplog("g_GetScreenRect: Illegal window graphic format."); return result;
    }
    const int64_t w = x2 - x1 + 1, h = y2 - y1 + 1;
    const int64_t bpp = bytesPerPixel(format);
    result.Format = format;
    result.Width = w;
    result.Height = h;
    result.Size = w * h;
    result.ScaleWidth = 1;
    result.ScaleHeight = 1;
    result.Reserved = 0;
    result.Data.resize(static_cast<size_t>(w * h * bpp));
    uint8_t* d = result.Data.data();
    // The bytes of a row up to the one holding x2 (for 1 and 4 bits with a
    // ragged width that byte may lie past RowBytes; it is inside the block).
    const int64_t span = pixeloffset(g, x2, 0) + (g.Depth >= 8 ? g.Depth / 8 : 1);
    std::vector<uint8_t> rowBuf(static_cast<size_t>(span));
    for (int64_t y = y1; y <= y2; ++y) {
        t_MemoryRead(g.Start + g.RowBytes * y, rowBuf.data(), rowBuf.size());
        const uint8_t* rb = rowBuf.data();
        if (g.Depth == 1) {
            for (int64_t x = x1; x <= x2; ++x) *d++ = (rb[x / 8] >> (7 - (x & 7))) & 1;
        } else if (g.Depth == 4) {
            for (int64_t x = x1; x <= x2; ++x) *d++ = (x & 1) ? (rb[x / 2] & 15) : (rb[x / 2] >> 4);
        } else {
            const int64_t n = w * (g.Depth / 8);
            std::memcpy(d, rb + x1 * (g.Depth / 8), static_cast<size_t>(n));
            d += n;
        }
    }
    return result;
}

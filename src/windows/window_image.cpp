#include "windows/window_image.h"

#include <array>
#include <new>
#include <string>
#include <vector>

#include "graphics/palette.h"
#include "tools/clock.h"
#include "tools/log.h"
#include "windows/memory.h"
#include "windows/window.h"
#include "windows/window_init.h"

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// The 16 palette colours as opaque 0xAARRGGBB pixels.
const std::array<uint32_t, 16>& palettePixels()
{
    static const std::array<uint32_t, 16> table = [] {
        std::array<uint32_t, 16> t{};
        for (uint32_t i = 0; i < 16; ++i) {
            t_RGBColor c = t_PaletteColor(i);
            t[i] = kOpaque | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
        }
        return t;
    }();
    return table;
}

inline uint32_t grey(uint8_t v) { return kOpaque | (uint32_t(v) * 0x010101u); }

// Converts one row of the block (already copied out of the shared memory)
// into pixels. The copy is what makes the conversion loops plain code the
// compiler can vectorise: the shared bytes are read once, by whole aligned
// words, through the memory's relaxed atomic reader.
void convertRow(const uint8_t* row, int64_t depth, int64_t width, uint32_t* out)
{
    switch (depth) {
    case 1:
        for (int64_t x = 0; x < width; ++x)
            out[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 0xFFFFFFFFu : kOpaque;
        break;
    case 4: {
        const auto& pal = palettePixels();
        for (int64_t x = 0; x < width; ++x) {
            uint8_t b = row[x >> 1];
            out[x] = pal[(x & 1) ? (b & 0x0F) : (b >> 4)];
        }
        break;
    }
    case 8:
        for (int64_t x = 0; x < width; ++x) out[x] = grey(row[x]);
        break;
    case 16:
        // The first byte of a pixel is its alpha, which is not shown.
        for (int64_t x = 0; x < width; ++x) out[x] = grey(row[2 * x + 1]);
        break;
    case 24:
        for (int64_t x = 0; x < width; ++x)
            out[x] = kOpaque | (uint32_t(row[3 * x]) << 16) | (uint32_t(row[3 * x + 1]) << 8) | row[3 * x + 2];
        break;
    case 32:
        for (int64_t x = 0; x < width; ++x)
            out[x] = kOpaque | (uint32_t(row[4 * x + 1]) << 16) | (uint32_t(row[4 * x + 2]) << 8) | row[4 * x + 3];
        break;
    default:
        break;
    }
}

bool knownDepth(int64_t depth)
{
    return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

int64_t microseconds(double seconds) { return static_cast<int64_t>(seconds * 1e6); }

}  // namespace

bool t_RenderBlock(int64_t memoryStart, int64_t bitDepth, int64_t width, int64_t height, uint32_t* pixels)
{
    if (!knownDepth(bitDepth) || width <= 0 || height <= 0 || t_MemoryBase() == nullptr) return false;
    // 1-bit rows hold whole bytes; a width that is not a multiple of 8 (or 2
    // for 4 bits) would read half a byte past the row, so it is rounded up
    // for the size check.
    int64_t rowBytes = t_RowBytes(bitDepth, width);
    if (bitDepth == 1) rowBytes = (width + 7) / 8;
    if (bitDepth == 4) rowBytes = (width + 1) / 2;
    if (memoryStart < 0 || rowBytes > t_MemorySize || height > t_MemorySize / rowBytes ||
        memoryStart + rowBytes * height > t_MemorySize)
        return false;
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    for (int64_t y = 0; y < height; ++y) {
        t_MemoryRead(memoryStart + y * rowBytes, row.data(), row.size());
        convertRow(row.data(), bitDepth, width, pixels + y * width);
    }
    return true;
}

std::optional<PlatformPicture> t_WindowImage(uint8_t window)
{
    if (!t_IsReady() || window >= t_WindowCount) return std::nullopt;
    t_Window& w = t_WindowRecord(window);
    if (!std::atomic_ref<bool>(w.Initialized).load(std::memory_order_acquire)) {
        kplog("t_WindowImage: Graphic window #" + std::to_string(window) + " not initialized.");
        return std::nullopt;
    }
    if (!t_Load(w.Visible)) return std::nullopt;
    const double t0 = absolutetime();
    const int64_t depth = t_Load(w.BitDepth);
    const int64_t width = t_Load(w.Width);
    const int64_t height = t_Load(w.Height);
    const int64_t start = t_Load(w.MemoryStart);
    if (!knownDepth(depth)) {
        kplog("t_WindowImage: Illegal bit depth.");
        return std::nullopt;
    }
    PlatformPicture picture;
    bool collected = width > 0 && height > 0 && width <= 8192 && height <= 8192;
    if (collected) {
        try {
            picture.Pixels.resize(static_cast<size_t>(width * height));
        } catch (const std::bad_alloc&) {
            collected = false;
        }
    }
    if (collected) collected = t_RenderBlock(start, depth, width, height, picture.Pixels.data());
    if (!collected) {
        kplog("t_WindowImage: Data could not be collected, image could not be created.");
        return std::nullopt;
    }
    picture.Width = width;
    picture.Height = height;
    t_Store(w.UpdateDuration, microseconds(absolutetime()) - microseconds(t0));
    t_Store(w.UpdateFinished, absolutemilliseconds());
    return picture;
}

std::optional<PlatformPicture> t_WindowPicture(uint8_t window)
{
    if (window >= t_WindowCount || !platformInstalled() || !t_ViewOfWindow(window)) return std::nullopt;
    return t_WindowImage(window);
}

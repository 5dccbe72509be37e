#include "windows/window_image.h"

#include <array>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#include <new>
#include <string>
#include <vector>

#include "records/palette.h"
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

// Eight opaque pixels for every value of a 1-bit byte, most significant
// bit first.
struct MonoExpansion {
    uint32_t Pixels[256][8];
};
const MonoExpansion& monoExpansion()
{
    static const MonoExpansion table = [] {
        MonoExpansion t{};
        for (int v = 0; v < 256; ++v)
            for (int b = 0; b < 8; ++b) t.Pixels[v][b] = ((v >> (7 - b)) & 1) ? 0xFFFFFFFFu : kOpaque;
        return t;
    }();
    return table;
}

inline uint32_t load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

#if defined(__x86_64__) || defined(__i386__)
// Rows of 24 and 32 bits are byte shuffles: four pixels at a time with the
// SSSE3 shuffle, chosen at run time (every 64-bit x86 of the last fifteen
// years has it); the scalar loops below stay for the rest.
bool haveSsse3()
{
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}

__attribute__((target("ssse3"))) int64_t convertWordsSsse3(const uint8_t* row, int64_t width, uint32_t* out, bool rgb)
{
    // Output bytes per pixel are blue, green, red, alpha (0xAARRGGBB in
    // memory); the alpha lane is forced to 255.
    const __m128i shuffle = rgb ? _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1)
                                : _mm_setr_epi8(3, 2, 1, -1, 7, 6, 5, -1, 11, 10, 9, -1, 15, 14, 13, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(kOpaque));
    const int64_t step = rgb ? 12 : 16;
    int64_t x = 0;
    for (; x + 4 <= width; x += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + step / 4 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(_mm_shuffle_epi8(v, shuffle), alpha));
    }
    return x;
}

// Grey rows: 8-bit rows are one grey byte a pixel, 16-bit rows an alpha
// byte then a grey byte. Sixteen source bytes at a time become 16 or 8
// pixels, each grey byte copied into the red, green and blue lanes.
__attribute__((target("ssse3"))) int64_t convertGreySsse3(const uint8_t* row, int64_t width, uint32_t* out,
                                                          bool withAlpha)
{
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(kOpaque));
    int64_t x = 0;
    if (!withAlpha) {
        const __m128i spread0 = _mm_setr_epi8(0, 0, 0, -1, 1, 1, 1, -1, 2, 2, 2, -1, 3, 3, 3, -1);
        const __m128i spread1 = _mm_setr_epi8(4, 4, 4, -1, 5, 5, 5, -1, 6, 6, 6, -1, 7, 7, 7, -1);
        const __m128i spread2 = _mm_setr_epi8(8, 8, 8, -1, 9, 9, 9, -1, 10, 10, 10, -1, 11, 11, 11, -1);
        const __m128i spread3 = _mm_setr_epi8(12, 12, 12, -1, 13, 13, 13, -1, 14, 14, 14, -1, 15, 15, 15, -1);
        for (; x + 16 <= width; x += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            __m128i* to = reinterpret_cast<__m128i*>(out + x);
            _mm_storeu_si128(to, _mm_or_si128(_mm_shuffle_epi8(v, spread0), alpha));
            _mm_storeu_si128(to + 1, _mm_or_si128(_mm_shuffle_epi8(v, spread1), alpha));
            _mm_storeu_si128(to + 2, _mm_or_si128(_mm_shuffle_epi8(v, spread2), alpha));
            _mm_storeu_si128(to + 3, _mm_or_si128(_mm_shuffle_epi8(v, spread3), alpha));
        }
        return x;
    }
    const __m128i low = _mm_setr_epi8(1, 1, 1, -1, 3, 3, 3, -1, 5, 5, 5, -1, 7, 7, 7, -1);
    const __m128i high = _mm_setr_epi8(9, 9, 9, -1, 11, 11, 11, -1, 13, 13, 13, -1, 15, 15, 15, -1);
    for (; x + 8 <= width; x += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(_mm_shuffle_epi8(v, low), alpha));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), _mm_or_si128(_mm_shuffle_epi8(v, high), alpha));
    }
    return x;
}
#endif

// The pixels at the start of a row that the vector kernels convert (all but
// a few at the end); 0 where there is no kernel for the depth or processor.
int64_t convertRowStart(const uint8_t* row, int64_t depth, int64_t width, uint32_t* out)
{
#if defined(__x86_64__) || defined(__i386__)
    if (!haveSsse3()) return 0;
    switch (depth) {
    case 8: return convertGreySsse3(row, width, out, false);
    case 16: return convertGreySsse3(row, width, out, true);
    case 24: return convertWordsSsse3(row, width, out, true);
    case 32: return convertWordsSsse3(row, width, out, false);
    default: return 0;
    }
#else
    (void)row, (void)depth, (void)width, (void)out;
    return 0;
#endif
}

// Converts one row of the block (already copied out of the shared memory)
// into pixels. The copy is what makes the conversion loops plain code the
// compiler can vectorise: the shared bytes are read once, by whole aligned
// words, through the memory's relaxed atomic reader. The row buffer has 4
// bytes of slack at its end, so the 24-bit loop may load whole words.
void convertRow(const uint8_t* row, int64_t depth, int64_t width, uint32_t* out)
{
    // The scalar loops below finish what the vector kernels left.
    const int64_t done = convertRowStart(row, depth, width, out);
    switch (depth) {
    case 1: {
        const auto& mono = monoExpansion();
        int64_t whole = width / 8;
        for (int64_t i = 0; i < whole; ++i) std::memcpy(out + 8 * i, mono.Pixels[row[i]], 32);
        for (int64_t x = whole * 8; x < width; ++x) out[x] = mono.Pixels[row[x >> 3]][x & 7];
        break;
    }
    case 4: {
        // Every byte is two pixels: one table look-up gives both.
        static const std::array<uint64_t, 256> pairs = [] {
            std::array<uint64_t, 256> t{};
            const auto& pal = palettePixels();
            for (int v = 0; v < 256; ++v) t[v] = uint64_t(pal[v >> 4]) | (uint64_t(pal[v & 0x0F]) << 32);
            return t;
        }();
        int64_t whole = width / 2;
        for (int64_t i = 0; i < whole; ++i) std::memcpy(out + 2 * i, &pairs[row[i]], 8);
        if (width & 1) out[width - 1] = palettePixels()[row[whole] >> 4];
        break;
    }
    case 8:
        for (int64_t x = done; x < width; ++x) out[x] = grey(row[x]);
        break;
    case 16:
        // The first byte of a pixel is its alpha, which is not shown.
        for (int64_t x = done; x < width; ++x) out[x] = grey(row[2 * x + 1]);
        break;
    case 24:
        // Bytes red, green, blue (and the next pixel's red) read as one
        // little-endian word; byte-swapped and shifted they are 0x00RRGGBB.
        for (int64_t x = done; x < width; ++x) out[x] = kOpaque | (__builtin_bswap32(load32(row + 3 * x)) >> 8);
        break;
    case 32:
        // Bytes alpha, red, green, blue byte-swapped are 0xAARRGGBB; the
        // alpha is not shown.
        for (int64_t x = done; x < width; ++x) out[x] = kOpaque | __builtin_bswap32(load32(row + 4 * x));
        break;
    default: break;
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
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes) + 4);
    for (int64_t y = 0; y < height; ++y) {
        t_MemoryRead(memoryStart + y * rowBytes, row.data(), static_cast<size_t>(rowBytes));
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
    if (window >= t_WindowCount || !platforminstalled() || !t_ViewOfWindow(window)) return std::nullopt;
    return t_WindowImage(window);
}

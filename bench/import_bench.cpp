// Import of foreign pictures: the platform decoder on a 4096 x 4096 PNG,
// the pixel hand-over into an aRGB graphic, the BMP reader on a 4096 x 4096
// 1-bit file, and the Apple II converters. The whole-command comparison
// with ImageMagick is bench/import_peer.sh.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "graphics/import_apple2.h"
#include "graphics/import_bmp.h"
#include "graphics/platform_image.h"
#include "codecs/picture_decode.h"
#include "codecs/png_codec.h"

namespace {

// A smooth picture with some texture, so that PNG compresses it the way it
// compresses a photograph rather than a flat field.
PlatformPicture naturalPicture(int64_t size)
{
    PlatformPicture p;
    p.Width = size;
    p.Height = size;
    // One 32-bit value a pixel, with alpha in the top byte, then red, green and blue.
    p.Pixels.resize(static_cast<size_t>(size * size));
    uint32_t noise = 12345;
    for (int64_t y = 0; y < size; ++y) {
        for (int64_t x = 0; x < size; ++x) {
            // A linear congruential step; unsigned arithmetic wraps, and the fixed start value
            // makes each picture of one size identical.
            noise = noise * 1103515245u + 12345u;
            // Takes bits 16 to 19, a value from 0 to 15, because the low bits of such a generator
            // repeat after short periods.
            const int n = static_cast<int>((noise >> 16) & 15);
            // The wave runs from 7 to 247, so with noise the sum can reach 262; the mask wraps
            // that to 6 and keeps the channel out of its neighbour's bits.
            const int r = static_cast<int>(127 + 120 * std::sin(x * 0.003) + n) & 255;
            const int g = static_cast<int>(127 + 120 * std::cos(y * 0.005) + n) & 255;
            const int b = static_cast<int>((x + y) / 32 + n) & 255;
            p.Pixels[static_cast<size_t>(y * size + x)] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return p;
}

// Encoded once on first use, so neither drawing nor compressing the picture counts towards
// decoding.
const ByteArray& png4096()
{
    static const ByteArray bytes = platformencodepng(naturalPicture(4096));
    return bytes;
}

ByteArray monoBmp(int64_t w, int64_t h)
{
    // BMP rows are padded to a multiple of 4 bytes: 10 pixels need 2 bytes and take 4, while 4096
    // pixels need 512 and take no padding.
    const int64_t s = ((w + 7) / 8 + 3) / 4 * 4;
    // File header, info header and two palette entries of 4 bytes: the pixels start at byte 62.
    const uint32_t off = 14 + 40 + 8;
    const uint32_t size = off + static_cast<uint32_t>(s * h);
    ByteArray b(size, 0);
    // Writes the low byte first, as BMP fields are little-endian whatever the host's order.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(10, off);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    // One plane, then one bit a pixel. Both are 16-bit fields whose high bytes stay zero from the
    // initial fill.
    b[26] = 1;
    b[28] = 1;
    for (size_t i = off; i < size; ++i) b[i] = static_cast<uint8_t>(i * 31);
    return b;
}

void BM_DecodePng4096(benchmark::State& state)
{
    const ByteArray& bytes = png4096();
    for (auto _ : state) {
        auto p = platformdecodepicture(bytes);
        benchmark::DoNotOptimize(p);
    }
    // Counts decoded pixels at 4 bytes each, 67,108,864 an iteration, and not the size of the PNG.
    state.SetBytesProcessed(state.iterations() * 4096 * 4096 * 4);
}
BENCHMARK(BM_DecodePng4096)->Unit(benchmark::kMillisecond);

void BM_PictureToGraphic4096(benchmark::State& state)
{
    const PlatformPicture p = naturalPicture(4096);
    for (auto _ : state) {
        g_Graphic g = g_NSImageToGraphic(p);
        benchmark::DoNotOptimize(g);
    }
    state.SetBytesProcessed(state.iterations() * 4096 * 4096 * 4);
}
BENCHMARK(BM_PictureToGraphic4096)->Unit(benchmark::kMillisecond);

void BM_BmpMonochrome4096(benchmark::State& state)
{
    const ByteArray bytes = monoBmp(4096, 4096);
    for (auto _ : state) {
        g_BMPResult r = g_BMPToGraphic(bytes, false, false);
        benchmark::DoNotOptimize(r);
    }
    // Counts pixels, since one byte of the file holds eight of them.
    state.SetItemsProcessed(state.iterations() * 4096 * 4096);
}
BENCHMARK(BM_BmpMonochrome4096)->Unit(benchmark::kMillisecond);

void BM_Apple2DoubleHires(benchmark::State& state)
{
    // Twice the 8,192 bytes of a hi-res page, which is what a double hi-res screen occupies.
    ByteArray data(16384);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    for (auto _ : state) {
        g_Apple2Pictures p = g_ConvertApple2Data(data);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_Apple2DoubleHires)->Unit(benchmark::kMicrosecond);

}  // namespace

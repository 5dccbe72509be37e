// The graphics library on a 1280 x 1280 picture against copying the same
// bytes (allocation and memcpy, as every operation here makes a new Data):
//
// - g_RemoveCompressions of code 135 (LZW over run-length over the packed
//   aRGB picture) against a copy of the 6,553,600 bytes it gives;
// - g_Convert from every base format to every base format against a copy of
//   the source bytes;
// - g_FlipHorizontal and g_FlipVertical of the aRGB picture against a copy
//   of its bytes.
//
// The picture looks like a photograph with a flat background: a sky-like
// gradient at the top, a noisy textured band in the middle, flat coloured
// rectangles and a dark floor; alpha is 255 everywhere, so it packs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "graphics/compression.h"
#include "graphics/convert.h"
#include "graphics/graphic.h"
#include "graphics/transform.h"
#include "tools/log.h"

namespace {

constexpr int64_t kPictureSide = 1280;

g_Graphic naturalPicture()
{
    g_Graphic g = g_EmptyGraphic();
    g.Format = g_FormatARGBColor;
    g.Width = kPictureSide;
    g.Height = kPictureSide;
    g.Size = kPictureSide * kPictureSide;
    g.ScaleWidth = 1;
    g.ScaleHeight = 1;
    g.Data.resize(static_cast<size_t>(kPictureSide * kPictureSide * 4));
    std::mt19937 rng(1234);
    std::normal_distribution<double> noise(0.0, 6.0);
    auto clamp = [](double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    for (int64_t y = 0; y < kPictureSide; ++y) {
        for (int64_t x = 0; x < kPictureSide; ++x) {
            uint8_t* p = g.Data.data() + (y * kPictureSide + x) * 4;
            double r = 0;
            double gr = 0;
            double b = 0;
            if (y < kPictureSide / 3) {
                // Smooth gradient, no noise: long runs after quantisation.
                r = 60 + 80.0 * y / kPictureSide;
                gr = 120 + 60.0 * y / kPictureSide;
                b = 230 - 30.0 * x / kPictureSide;
            } else if (y < 2 * kPictureSide / 3) {
                // Texture: a gentle pattern with sensor-like noise.
                r = 110 + 40 * ((x / 37 + y / 23) % 3) + noise(rng);
                gr = 90 + 30 * ((x / 53) % 4) + noise(rng);
                b = 60 + 20 * ((y / 41) % 5) + noise(rng);
            } else if (x % 320 < 200) {
                // Flat rectangles.
                r = 200 * ((x / 320) % 2);
                gr = 180;
                b = 40 * ((x / 320) % 4);
            } else {
                r = 20;
                gr = 20;
                b = 25;
            }
            p[0] = 255;
            p[1] = clamp(r);
            p[2] = clamp(gr);
            p[3] = clamp(b);
        }
    }
    return g;
}

const g_Graphic& picture()
{
    static const g_Graphic g = naturalPicture();
    return g;
}

// The picture in base format `base` (0..5), made by the library itself.
const g_Graphic& pictureIn(int64_t base)
{
    static const g_Graphic converted[6] = {
        [] {
            LogCapture q;
            return g_Convert(picture(), g_DestinationMonochromeThreshold);
        }(),
        [] {
            LogCapture q;
            return g_Convert(picture(), g_Destination16Color);
        }(),
        [] {
            LogCapture q;
            return g_Convert(picture(), g_DestinationGrey);
        }(),
        [] {
            LogCapture q;
            return g_Convert(picture(), g_DestinationRGBColor);
        }(),
        [] {
            LogCapture q;
            return g_Convert(picture(), g_DestinationAGrey);
        }(),
        picture(),
    };
    return converted[base];
}

// The destination code that gives base format `base`.
int64_t destinationFor(int64_t base)
{
    static const int64_t table[] = {g_DestinationMonochromeThreshold,
                                    g_Destination16Color,
                                    g_DestinationGrey,
                                    g_DestinationRGBColor,
                                    g_DestinationAGrey,
                                    g_DestinationARGBColor};
    return table[base];
}

void copyBytes(benchmark::State& state, const ByteArray& bytes)
{
    for (auto _ : state) {
        ByteArray copy(bytes.size());
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_RemoveCompressions135(benchmark::State& state)
{
    LogCapture quiet;
    const g_Graphic layered = g_CompressLZW(g_CompressRLE(g_Pack(picture())));
    if (layered.Format != g_FormatLZWRLEPackedARGBColor) {
        state.SkipWithError("the picture did not take all three layers");
        return;
    }
    state.counters["compressed_bytes"] = static_cast<double>(layered.Data.size());
    for (auto _ : state) {
        quiet.clear();
        g_Graphic out = g_RemoveCompressions(layered);
        benchmark::DoNotOptimize(out.Data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(picture().Data.size()));
}
BENCHMARK(BM_RemoveCompressions135)->Unit(benchmark::kMillisecond);

void BM_CopyARGBPicture(benchmark::State& state) { copyBytes(state, picture().Data); }
BENCHMARK(BM_CopyARGBPicture)->Unit(benchmark::kMillisecond);

// Arguments: source base format, destination base format.
void BM_Convert(benchmark::State& state)
{
    const g_Graphic& source = pictureIn(state.range(0));
    const int64_t destination = destinationFor(state.range(1));
    LogCapture quiet;
    for (auto _ : state) {
        quiet.clear();
        g_Graphic out = g_Convert(source, destination);
        benchmark::DoNotOptimize(out.Data.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPictureSide * kPictureSide);
}
BENCHMARK(BM_Convert)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}})
    ->ArgNames({"from", "to"})
    ->Unit(benchmark::kMillisecond);

// The peer of BM_Convert: a copy of the source's bytes.
void BM_CopySource(benchmark::State& state) { copyBytes(state, pictureIn(state.range(0)).Data); }
BENCHMARK(BM_CopySource)->DenseRange(0, 5)->ArgName("from")->Unit(benchmark::kMillisecond);

void BM_FlipHorizontal(benchmark::State& state)
{
    const g_Graphic& source = pictureIn(state.range(0));
    for (auto _ : state) {
        g_Graphic out = g_FlipHorizontal(source);
        benchmark::DoNotOptimize(out.Data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.Data.size()));
}
BENCHMARK(BM_FlipHorizontal)->Arg(2)->Arg(3)->Arg(5)->ArgName("format")->Unit(benchmark::kMillisecond);

void BM_FlipVertical(benchmark::State& state)
{
    const g_Graphic& source = pictureIn(state.range(0));
    for (auto _ : state) {
        g_Graphic out = g_FlipVertical(source);
        benchmark::DoNotOptimize(out.Data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.Data.size()));
}
BENCHMARK(BM_FlipVertical)->Arg(2)->Arg(3)->Arg(5)->ArgName("format")->Unit(benchmark::kMillisecond);

}  // namespace

// The Apple II writers on a 560 x 384 photograph stand-in (naturalARGB):
// the whole way from the aRGB graphic to the screen bytes.
//
// - Apple2DhrRgb: fit into 140 x 192 cells, Floyd-Steinberg to the 16
//   colours, bytes: the RGB monitor's writer and the peer of the others;
// - Apple2DhrComposite/DEPTH: fit into 560 x 192 dots and the composite
//   writer's search over DEPTH dots (the converter uses 8);
// - Apple2HgrRgb and Apple2HgrComposite/DEPTH: the same for hi-res, whose
//   writers dither every byte twice (bit 7 clear and set), for the RGB
//   monitor's cells and for the composite model;
// - Apple2HgrCells: the colour-cell engine (Floyd-Steinberg over 140 x 192
//   with a palette bit a byte) that wrote hi-res for the RGB monitor before.
//
// bench/apple2_quality.sh prints the medians and the ratios to the RGB
// writer of the same screen.
#include <benchmark/benchmark.h>

#include "graphics/export_apple2.h"
#include "graphics/export_apple2_composite.h"
#include "tools/bench_pictures.h"

namespace {

g_Graphic photo()
{
    g_Graphic g = g_EmptyGraphic();
    g.Format = g_FormatARGBColor;
    g.Width = 560;
    g.Height = 384;
    g.Size = g.Width * g.Height;
    g.ScaleWidth = 1;
    g.ScaleHeight = 1;
    g.Data = benchpictures::naturalARGB(560, 384);
    return g;
}

void Apple2DhrRgb(benchmark::State& state)
{
    const g_Graphic g = photo();
    for (auto _ : state)
        benchmark::DoNotOptimize(g_Apple2DoubleHiresBytes(g_Apple2DoubleHiresColors(g, g_Dither::FloydSteinberg)));
}

void Apple2DhrComposite(benchmark::State& state)
{
    const g_Graphic g = photo();
    for (auto _ : state) benchmark::DoNotOptimize(g_Apple2DoubleHiresCompositeBytes(g, state.range(0)));
}

void Apple2HgrCells(benchmark::State& state)
{
    const g_Graphic g = photo();
    for (auto _ : state) benchmark::DoNotOptimize(g_Apple2HiresBytes(g_Apple2HiresColors(g, g_Dither::FloydSteinberg)));
}

void Apple2HgrRgb(benchmark::State& state)
{
    const g_Graphic g = photo();
    for (auto _ : state) benchmark::DoNotOptimize(g_Apple2HiresRgbBytes(g));
}

void Apple2HgrComposite(benchmark::State& state)
{
    const g_Graphic g = photo();
    for (auto _ : state) benchmark::DoNotOptimize(g_Apple2HiresCompositeBytes(g, state.range(0)));
}

}  // namespace

BENCHMARK(Apple2DhrRgb)->Unit(benchmark::kMillisecond);
BENCHMARK(Apple2DhrComposite)->Arg(2)->Arg(4)->Arg(6)->Arg(8)->Arg(10)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK(Apple2HgrCells)->Unit(benchmark::kMillisecond);
BENCHMARK(Apple2HgrRgb)->Unit(benchmark::kMillisecond);
BENCHMARK(Apple2HgrComposite)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

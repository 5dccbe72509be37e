// g_Draw against memcpy of the pixel bytes it writes: a 640 x 400 aRGB
// graphic into a 32-bit window at zoom 1 (1,024,000 bytes), and a 280 x 192
// monochrome graphic at scale 2 x 2 into a 1-bit window of 560 x 384
// (26,880 bytes). Both windows live on the headless platform.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "graphics/draw.h"
#include "graphics/graphic.h"
#include "platform/headless/headless_platform.h"
#include "seam/platform.h"
#include "records/font.h"
#include "tools/log.h"
#include "windows/lifecycle.h"
#include "windows/memory.h"
#include "windows/window.h"
#include "windows/window_init.h"

namespace {

// One runtime for every benchmark of this file, set up on first use.
void setUpWindows()
{
    // The initialiser of a static local runs once, so later calls reuse the same platform and
    // windows.
    static bool done = [] {
        // Static because installplatform receives its address and the windows are drawn to long
        // after this lambda has returned.
        static HeadlessPlatform hp;
        installplatform(&hp);
        LogCapture quiet;
        t_MemoryReady();
        // Window 0 is the 32-bit one and window 1 the 1-bit one; the g_Draw calls below rely on
        // these numbers. The platform must be installed before either is created.
        t_InitWindow(0, 32, false, 640, 400, 0, 0, t_EmptyFont(), true);
        t_InitWindow(1, 1, false, 560, 384, 0, 0, t_EmptyFont(), true);
        return true;
    }();
    (void)done;
}

// Fills a graphic with noise, alpha bytes included. Width and height are in unscaled pixels: 280 x
// 192 at scale 2 covers 560 x 384 dots.
g_Graphic randomGraphic(int64_t format, int64_t w, int64_t h, int64_t bytesPerPixel, int64_t scale)
{
    g_Graphic g = g_EmptyGraphic();
    g.Format = format;
    g.Width = w;
    g.Height = h;
    g.Size = w * h;
    g.ScaleWidth = scale;
    g.ScaleHeight = scale;
    g.Data.resize(static_cast<size_t>(w * h * bytesPerPixel));
    // The fixed seed gives the same bytes in every run, which keeps timings comparable.
    std::mt19937 rng(99);
    for (uint8_t& v : g.Data) v = static_cast<uint8_t>(rng());
    // A monochrome pixel is a whole byte holding 0 or 1, so just the lowest random bit is kept.
    if (format == g_FormatMonochrome)
        for (uint8_t& v : g.Data) v &= 1;
    return g;
}

void BM_DrawARGBInto32BitZoom1(benchmark::State& state)
{
    setUpWindows();
    const g_Graphic g = randomGraphic(g_FormatARGBColor, 640, 400, 4, 1);
    for (auto _ : state) {
        g_Draw(0, g, 0, 0, 1, -1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 640 * 400 * 4);
}
BENCHMARK(BM_DrawARGBInto32BitZoom1);

void BM_MemcpyARGBInto32BitZoom1(benchmark::State& state)
{
    // Both buffers are allocated and filled before the loop, so page faults on first use stay out
    // of the timing.
    std::vector<uint8_t> from(640 * 400 * 4, 7), to(640 * 400 * 4);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 640 * 400 * 4);
}
BENCHMARK(BM_MemcpyARGBInto32BitZoom1);

void BM_DrawMonochromeInto1BitScale2(benchmark::State& state)
{
    setUpWindows();
    const g_Graphic g = randomGraphic(g_FormatMonochrome, 280, 192, 1, 2);
    for (auto _ : state) {
        g_Draw(1, g, 0, 0, 1, -1);
        benchmark::ClobberMemory();
    }
    // Counts the packed bits of the window, 560 x 384 / 8 = 26,880 bytes, and not the 53,760 bytes
    // of the source graphic, so that the rate matches the memcpy peer.
    state.SetBytesProcessed(state.iterations() * 560 * 384 / 8);
}
BENCHMARK(BM_DrawMonochromeInto1BitScale2);

void BM_MemcpyMonochromeInto1BitScale2(benchmark::State& state)
{
    std::vector<uint8_t> from(560 * 384 / 8, 7), to(560 * 384 / 8);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 560 * 384 / 8);
}
BENCHMARK(BM_MemcpyMonochromeInto1BitScale2);

}  // namespace

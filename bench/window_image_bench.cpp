// Building a window's picture from its video memory at every bit depth,
// beside memcpy of the bytes the picture holds (1280 x 800 x 4) as the peer.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "tools/log.h"
#include "windows/lifecycle.h"
#include "windows/memory.h"
#include "windows/window.h"
#include "windows/window_geometry.h"
#include "windows/window_image.h"
#include "windows/window_init.h"

namespace {

constexpr int64_t kWidth = 1280;
constexpr int64_t kHeight = 800;

// One runtime for the whole benchmark run; window 0 is set up again for
// each depth.
HeadlessPlatform& benchPlatform()
{
    static HeadlessPlatform* hp = [] {
        auto* p = new HeadlessPlatform();
        installplatform(p);
        LogCapture quiet;
        t_MemoryReady();
        return p;
    }();
    return *hp;
}

void setUpWindow(int64_t depth)
{
    benchPlatform();
    LogCapture quiet;
    t_InitWindow(0, depth, false, kWidth, kHeight, 0, 0, t_EmptyFont(), true);
    t_WindowVisible(0, true);
    // Something other than a blank picture, so no depth gets an easy ride.
    const t_Window& w = t_WindowRecord(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(t_RowBytes(depth, kWidth) * kHeight));
    uint32_t x = 12345;
    for (uint8_t& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 24);
    }
    t_MemoryWrite(w.MemoryStart, bytes.data(), bytes.size());
}

void BM_WindowImage(benchmark::State& state)
{
    const int64_t depth = state.range(0);
    setUpWindow(depth);
    for (auto _ : state) {
        auto picture = t_WindowImage(0);
        benchmark::DoNotOptimize(picture);
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_WindowImage)->Arg(1)->Arg(4)->Arg(8)->Arg(16)->Arg(24)->Arg(32)->Unit(benchmark::kMicrosecond);

// The peer: copying the picture's bytes (1280 x 800 x 4) between two
// buffers that already exist. The picture is a fresh buffer each time, so
// the peer is the stricter of the two.
void BM_MemcpyPictureBytes(benchmark::State& state)
{
    std::vector<uint32_t> source(static_cast<size_t>(kWidth * kHeight), 0xFF102030u);
    std::vector<uint32_t> copy(source.size(), 1);
    for (auto _ : state) {
        std::memcpy(copy.data(), source.data(), source.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_MemcpyPictureBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

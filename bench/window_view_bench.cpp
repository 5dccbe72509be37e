// A view's pixels: a 4000 x 3000 photo reduced to fit a 640 x 420 view
// (560 x 420) and a 640 x 420 part of it at 1 : 1 and at 4 : 1, beside Qt's
// smooth scaling of the same picture to the same size (QImage::scaled,
// which averages the bytes as they are, not in linear light) as the peer.

#include <benchmark/benchmark.h>

#include <QImage>
#include <cstring>

#include "windows/window_view.h"

namespace view_bench {

constexpr int64_t kWidth = 4000;
constexpr int64_t kHeight = 3000;

// A picture with detail everywhere: gradients crossed by a fine pattern.
const PlatformPicture& photo()
{
    static const PlatformPicture p = [] {
        PlatformPicture q;
        q.Width = kWidth;
        q.Height = kHeight;
        q.Pixels.resize(static_cast<size_t>(kWidth * kHeight));
        for (int64_t y = 0; y < kHeight; ++y) {
            for (int64_t x = 0; x < kWidth; ++x) {
                const uint32_t r = static_cast<uint32_t>(x * 255 / kWidth);
                const uint32_t g = static_cast<uint32_t>(y * 255 / kHeight);
                const uint32_t b = ((x ^ y) & 1) ? 255 : 0;
                q.Pixels[static_cast<size_t>(y * kWidth + x)] = 0xFF000000u | (r << 16) | (g << 8) | b;
            }
        }
        return q;
    }();
    return p;
}

void BM_ViewFit(benchmark::State& state)
{
    const PlatformPicture& p = photo();
    for (auto _ : state) {
        PlatformPicture out = t_ScaleViewPixels(p, t_ViewRect{0, 0, double(kWidth), double(kHeight)}, 560, 420, 0);
        benchmark::DoNotOptimize(out.Pixels.data());
    }
}
BENCHMARK(BM_ViewFit)->Unit(benchmark::kMillisecond);

void BM_ViewFitQtPeer(benchmark::State& state)
{
    const PlatformPicture& p = photo();
    QImage image(int(kWidth), int(kHeight), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(image.scanLine(y), p.Pixels.data() + y * kWidth, static_cast<size_t>(kWidth) * 4);
    }
    for (auto _ : state) {
        QImage out = image.scaled(560, 420, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_ViewFitQtPeer)->Unit(benchmark::kMillisecond);

void BM_ViewPart(benchmark::State& state)
{
    // A 640 x 420 view of the middle at 1 : 1 (range 1) or 4 : 1 (range 4).
    const PlatformPicture& p = photo();
    const double scale = double(state.range(0));
    const t_ViewRect rect{1000, 1000, 640 / scale, 420 / scale};
    for (auto _ : state) {
        PlatformPicture out = t_ScaleViewPixels(p, rect, 640, 420, 0);
        benchmark::DoNotOptimize(out.Pixels.data());
    }
}
BENCHMARK(BM_ViewPart)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace view_bench

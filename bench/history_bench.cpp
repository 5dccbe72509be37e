// What the undo history adds to a command on a 1280 x 1280 aRGB picture
// opened into all three graphics (3 x 6,553,600 bytes), against the work of
// "Invertieren" itself (g_Invert of the three graphics) as the peer:
//
// - the step of a command that changed the graphics: the copy of the state
//   before it and the comparison with the state after it (the comparison
//   stops at the first byte that differs);
// - the same for a command that changed nothing (a cancelled panel), whose
//   comparison reads every byte of both states;
// - an undo followed by a redo, which exchange states without copying.
#include <benchmark/benchmark.h>

#include "app/history.h"
#include "graphics/graphic.h"
#include "graphics/transform.h"

namespace {

constexpr int64_t kHistorySide = 1280;

RasterbenchState HistoryPictureState()
{
    g_Graphic g = g_EmptyGraphic();
    g.Format = g_FormatARGBColor;
    g.Width = kHistorySide;
    g.Height = kHistorySide;
    g.Size = kHistorySide * kHistorySide;
    g.ScaleWidth = 1;
    g.ScaleHeight = 1;
    g.Data.resize(static_cast<size_t>(kHistorySide * kHistorySide * 4));
    for (size_t i = 0; i < g.Data.size(); ++i) g.Data[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    RasterbenchState s;
    s.monochromeGraphic = g;
    s.colorGraphic = s.monochromeGraphic;
    s.argbGraphic = s.monochromeGraphic;
    s.currentFileName = "natural.png";
    return s;
}

void BM_InvertCommandWork(benchmark::State& state)
{
    RasterbenchState s = HistoryPictureState();
    for (auto _ : state) {
        // The three graphics share one record, so the command inverts it
        // once and the three share the result.
        s.monochromeGraphic = g_Invert(*s.monochromeGraphic);
        s.colorGraphic = s.monochromeGraphic;
        s.argbGraphic = s.monochromeGraphic;
        benchmark::DoNotOptimize(s.argbGraphic->Data.data());
    }
}
BENCHMARK(BM_InvertCommandWork)->Unit(benchmark::kMillisecond);

void BM_StepOfAChangingCommand(benchmark::State& state)
{
    RasterbenchState s = HistoryPictureState();
    RasterbenchState after = s;
    after.monochromeGraphic.edit().Data[0] ^= 0xFF;
    for (auto _ : state) {
        RasterbenchState before = s;
        benchmark::DoNotOptimize(SameRasterbenchState(before, after));
        benchmark::DoNotOptimize(before.argbGraphic->Data.data());
    }
}
BENCHMARK(BM_StepOfAChangingCommand)->Unit(benchmark::kMillisecond);

void BM_StepOfACommandThatChangedNothing(benchmark::State& state)
{
    RasterbenchState s = HistoryPictureState();
    for (auto _ : state) {
        RasterbenchState before = s;
        benchmark::DoNotOptimize(SameRasterbenchState(before, s));
    }
}
BENCHMARK(BM_StepOfACommandThatChangedNothing)->Unit(benchmark::kMillisecond);

void BM_UndoAndRedo(benchmark::State& state)
{
    StepHistory history(int64_t(1) << 30);
    RasterbenchState present = HistoryPictureState();
    history.record("Invertieren", HistoryPictureState());
    for (auto _ : state) {
        history.undo(present);
        history.redo(present);
    }
    benchmark::DoNotOptimize(present.argbGraphic->Data.data());
}
BENCHMARK(BM_UndoAndRedo)->Unit(benchmark::kMicrosecond);

}  // namespace

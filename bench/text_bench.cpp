// The text terminal in an 80 x 25 text window of 24 bits with a 16 x 32
// grey font (1280 x 800 pixels): one full-width scroll, and printing a full
// screen of text, each beside memcpy of the bytes it writes.
//
//   build/kp_bench --benchmark_filter='Text|TextPeer'

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "seam/platform.h"
#include "records/font.h"
#include "text/output.h"
#include "tools/log.h"
#include "windows/lifecycle.h"
#include "windows/memory.h"
#include "windows/window.h"
#include "windows/window_init.h"

namespace {

constexpr int64_t Columns = 80, Lines = 25, CellW = 16, CellH = 32, Depth = 24;
constexpr int64_t RowBytes = Columns * CellW * Depth / 8;  // 3840
constexpr int64_t CellBytes = CellW * CellH * Depth / 8;   // 1536

// Bytes a full-width scroll writes: the pixels of 24 lines moved up, both
// planes of 24 lines moved, and the last line cleared (80 cells and their
// two plane bytes).
constexpr int64_t ScrollBytes = (Lines - 1) * CellH * RowBytes + 2 * (Lines - 1) * Columns + Columns * (CellBytes + 2);
// Bytes printing 2000 characters writes: every cell's pixels and its two
// plane bytes.
constexpr int64_t PrintBytes = Columns * Lines * (CellBytes + 2);

t_Font benchFont()
{
    t_Font f = t_EmptyFont();
    f.Format = 2;
    f.Width = CellW;
    f.Height = CellH;
    f.Start = 32;
    f.End = 255;
    f.Data.resize(256 * CellW * CellH);
    for (size_t i = 0; i < f.Data.size(); ++i) f.Data[i] = static_cast<uint8_t>((i * 73 + i / 512) & 0xFF);
    f.Size = static_cast<int64_t>(f.Data.size());
    return f;
}

// One text window for all benchmarks of this file, set up on first use.
uint8_t textWindow()
{
    static HeadlessPlatform* hp = nullptr;
    if (hp == nullptr) {
        hp = new HeadlessPlatform;  // lives until the process ends
        installplatform(hp);
        LogCapture quiet;
        t_MemoryReady();
        t_InitWindow(0, Depth, false, Columns * CellW, Lines * CellH, 0, 0, benchFont(), true);
    }
    return 0;
}

std::string screenText()
{
    std::string s;
    for (int64_t i = 0; i < Columns * Lines; ++i) s += static_cast<char>('!' + i % 90);
    return s;
}

void BM_TextScrollUp(benchmark::State& state)
{
    const uint8_t n = textWindow();
    t_Print(n, screenText().substr(0, Columns * (Lines - 1)));
    for (auto _ : state) t_ScrollUp(n);
    state.SetBytesProcessed(state.iterations() * ScrollBytes);
}
BENCHMARK(BM_TextScrollUp);

void BM_TextPeerMemcpyScrollBytes(benchmark::State& state)
{
    std::vector<uint8_t> from(ScrollBytes, 1), to(ScrollBytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * ScrollBytes);
}
BENCHMARK(BM_TextPeerMemcpyScrollBytes);

void BM_TextPrintScreen(benchmark::State& state)
{
    const uint8_t n = textWindow();
    const std::string text = screenText();
    t_Window& w = t_WindowRecord(n);
    // The last character would scroll the area; the benchmark measures
    // printing alone.
    w.ScrollLock = true;
    for (auto _ : state) {
        t_CursorHome(n);
        t_Print(n, text);
    }
    w.ScrollLock = false;
    state.SetBytesProcessed(state.iterations() * PrintBytes);
}
BENCHMARK(BM_TextPrintScreen);

void BM_TextPeerMemcpyPrintBytes(benchmark::State& state)
{
    std::vector<uint8_t> from(PrintBytes, 1), to(PrintBytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * PrintBytes);
}
BENCHMARK(BM_TextPeerMemcpyPrintBytes);

}  // namespace

#pragma once
// The runtime fixture with graphic windows set up on demand, for the tests
// of drawing and glyph printing.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "records/font.h"
#include "support/runtime_fixture.h"
#include "tools/log.h"
#include "windows/lifecycle.h"
#include "windows/memory.h"
#include "windows/window.h"
#include "windows/window_update.h"
#include "windows/window_init.h"

class GraphicWindowTest : public RuntimeFixture {
protected:
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        LogCapture quiet;
        t_MemoryReady();
    }
    // Sets up window n as a graphic window without text.
    void openWindow(uint8_t n, int64_t depth, int64_t width, int64_t height)
    {
        LogCapture quiet;
        t_InitWindow(n, depth, false, width, height, 0, 0, t_EmptyFont(), true);
        ASSERT_TRUE(t_WindowRecord(n).Initialized);
        settleUpdateProcess();
    }
    t_Window& win(uint8_t n) { return t_WindowRecord(n); }
    // The bytes of the window's graphic block (Height rows).
    std::vector<uint8_t> block(uint8_t n)
    {
        const t_Window& w = t_WindowRecord(n);
        std::vector<uint8_t> b(static_cast<size_t>(t_RowBytes(w.BitDepth, w.Width) * w.Height));
        t_MemoryRead(w.MemoryStart, b.data(), b.size());
        return b;
    }
    void setBlock(uint8_t n, const std::vector<uint8_t>& b)
    {
        t_MemoryWrite(t_WindowRecord(n).MemoryStart, b.data(), b.size());
    }
};

#pragma once
// A fresh runtime on the headless platform with graphic windows set up on
// demand, for the tests of drawing and glyph printing.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/platform.h"
#include "text/font.h"
#include "tools/log.h"
#include "windows/memory.h"
#include "windows/window.h"
#include "windows/window_update.h"
#include "windows/window_init.h"

class GraphicWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installPlatform(&hp_);
        LogCapture quiet;
        t_ResetRuntimeForTesting();
        t_MemoryReady();
    }
    void TearDown() override
    {
        LogCapture quiet;
        t_ResetRuntimeForTesting();
        installPlatform(nullptr);
    }
    // Sets up window n as a graphic window without text.
    void openWindow(uint8_t n, int64_t depth, int64_t width, int64_t height)
    {
        LogCapture quiet;
        t_InitWindow(n, depth, false, width, height, 0, 0, t_EmptyFont(), true);
        ASSERT_TRUE(t_WindowRecord(n).Initialized);
        // The first set-up starts the update process on a thread of its own;
        // wait (bounded) until it has logged its start into the quiet
        // capture, so the line cannot land in a test's own capture later.
        // The bound (20 s) leaves room for a loaded machine.
        for (int i = 0; i < 20000 && !t_param_autoUpdateRunning.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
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

    HeadlessPlatform hp_;
};

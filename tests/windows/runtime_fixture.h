#pragma once
// A fresh runtime on a fresh headless platform for every test: memory not
// yet built, queues empty, title bar measured from the headless layout
// (28 points).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/platform.h"
#include "text/font.h"
#include "tools/log.h"
#include "windows/memory.h"
#include "windows/runtime.h"
#include "windows/window.h"
#include "windows/window_update.h"

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installPlatform(&hp);
        LogCapture quiet;
        t_ResetRuntimeForTesting();
        t_MeasureTitleBarHeight();
    }
    void TearDown() override
    {
        LogCapture quiet;
        t_ResetRuntimeForTesting();
        hp.drainMainQueue();
        installPlatform(nullptr);
    }
    // Builds the memory without keeping its log lines.
    void ready()
    {
        LogCapture quiet;
        t_MemoryReady();
    }
    // Waits (bounded by 20 s, for loaded machines) until the update process
    // that a set-up started has logged its start, so its line lands in the
    // caller's capture.
    static void settleUpdateProcess()
    {
        for (int i = 0; i < 20000 && !t_param_autoUpdateRunning.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The lines of a capture without those of the update process, which
    // starts on a thread of its own and may log at any moment.
    static std::vector<std::string> withoutUpdateProcess(const std::vector<std::string>& lines)
    {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.rfind("t_WindowAutoUpdateProcess:", 0) != 0) out.push_back(l);
        return out;
    }
    // A font of w x h cells with some glyph data (the content does not matter
    // to the window set-up).
    static t_Font testFont(int64_t w, int64_t h)
    {
        t_Font f = t_EmptyFont();
        f.Format = 2;
        f.Width = w;
        f.Height = h;
        f.Start = 0;
        f.End = 255;
        f.Data.assign(16, 1);
        f.Size = 16;
        return f;
    }

    // The items of a menu, read on the main thread as the runtime would.
    std::vector<PlatformMenuItem> menuOf(const std::string& title)
    {
        return onMainSync([&] { return hp.menuItems(title); });
    }

    HeadlessPlatform hp;
};

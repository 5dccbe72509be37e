#pragma once
// A fresh runtime on a fresh headless platform for every test: the memory
// not yet built, the queues empty. The fixtures of the window, text,
// drawing and handler tests build on it.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "seam/platform.h"
#include "support/testing.h"
#include "tools/log.h"
#include "windows/runtime.h"
#include "windows/window_update.h"

class RuntimeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        installplatform(&hp_);
        LogCapture quiet;
        t_ResetRuntimeForTesting();
    }
    void TearDown() override
    {
        LogCapture quiet;
        t_ResetRuntimeForTesting();
        hp_.drainMainQueue();
        installplatform(nullptr);
    }

    // Waits (bounded by 20 s, for loaded machines) until the update process
    // that the first window set-up started on a thread of its own has
    // logged its start, so that its line lands in the caller's capture and
    // not in a test's capture later.
    static void settleUpdateProcess()
    {
        for (int i = 0; i < 20000 && !t_param_autoUpdateRunning.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The lines of a capture without those of the update process, which may
    // log at any moment.
    static std::vector<std::string> withoutUpdateProcess(const std::vector<std::string>& lines)
    {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.rfind("t_WindowAutoUpdateProcess:", 0) != 0) out.push_back(l);
        return out;
    }

    HeadlessPlatform hp_;
};

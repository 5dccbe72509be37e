// Queues filled on the main thread while the program thread empties them,
// and the program's procedures on their own threads.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "events/queues.h"
#include "platform/headless/headless_platform.h"
#include "tools/threads.h"

namespace {

TEST(QueueThreads, KeysFromTheMainThreadArriveCompleteAndInOrder)
{
    HeadlessPlatform hp;
    installplatform(&hp);
    t_EventQueue.clear();
    const int count = 2000;
    // The main thread appends in small batches as key presses would come.
    for (int batch = 0; batch < count / 100; ++batch) {
        hp.runOnMainAsync([batch] {
            for (int i = 0; i < 100; ++i) {
                t_Event e;
                e.Kind = 1;
                e.Value = batch * 100 + i;
                t_EventQueue.append(e);
            }
        });
    }
    std::vector<int64_t> seen;
    for (int spins = 0; seen.size() < static_cast<size_t>(count) && spins < 20000; ++spins) {
        int64_t v = t_GetEvent();
        if (v < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        seen.push_back(v);
    }
    ASSERT_EQ(seen.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) ASSERT_EQ(seen[static_cast<size_t>(i)], i);
    EXPECT_FALSE(t_EventsPending.load());
    hp.drainMainQueue();
    installplatform(nullptr);
}

TEST(QueueThreads, ProgramProceduresRunOnTheirOwnThreads)
{
    HeadlessPlatform hp;
    installplatform(&hp);
    std::atomic<int> mouse{0}, menu{0}, file{0};
    t_ProgramMouseHandler = [&] { ++mouse; };
    t_ProgramMenuHandler = [&] { ++menu; };
    t_EventFileHandler = [&] { ++file; };
    std::atomic<int> done{0};
    for (int i = 0; i < 5; ++i) {
        startbackgroundprocess([&] {
            t_EventMouse();
            ++done;
        });
        startbackgroundprocess([&] {
            t_EventMenu();
            ++done;
        });
        startbackgroundprocess([&] {
            t_StartEventFile();
            ++done;
        });
        // Replacing a procedure while others call it is allowed.
        t_ProgramMouseHandler = [&] { ++mouse; };
    }
    for (int i = 0; i < 5000 && done.load() < 15; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(mouse.load(), 5);
    EXPECT_EQ(menu.load(), 5);
    EXPECT_EQ(file.load(), 5);
    t_ProgramMouseHandler = nullptr;
    t_ProgramMenuHandler = nullptr;
    t_EventFileHandler = nullptr;
    installplatform(nullptr);
}

}  // namespace

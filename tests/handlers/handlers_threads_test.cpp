// The handlers append on the main thread while the program thread takes the
// events out: every event arrives once and in order.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "handlers/handlers.h"
#include "events/queues.h"
#include "platform/headless/headless_platform.h"
#include "seam/platform.h"
#include "support/testing.h"
#include "tools/log.h"
#include "windows/lifecycle.h"
#include "windows/memory.h"

namespace {

// Plays both sides of the queues at once: the test thread posts key and menu events to the
// platform's main thread, where the handlers append them, while a second thread takes them out.
// Keys must arrive complete and in order, menu choices complete. The test stops the reader only
// after the main thread has worked off its tasks, so nothing can be appended once the reader sees
// the stop flag.
TEST(HandlersThreads, KeysAndMenuChoicesReachTheProgramThreadInOrder)
{
    HeadlessPlatform hp;
    installplatform(&hp);
    {
        LogCapture quiet;
        t_ResetRuntimeForTesting();
        t_MemoryReady();
    }
    std::atomic<int> menuCalls{0};
    t_SetProcedure(t_ProgramMenuHandler, [&menuCalls] { menuCalls.fetch_add(1); });

    constexpr int kKeys = 500;
    std::atomic<bool> stop{false};
    std::vector<int64_t> values;
    std::vector<int64_t> menuTags;
    std::thread program([&] {
        // The stop flag alone does not end the loop; both queues have to be empty too, or the last
        // events would be lost.
        while (!stop.load() || t_QueuePending(t_EventQueue) || t_QueuePending(t_MenuEventQueue)) {
            const int64_t v = t_GetEvent();
            if (v >= 0) values.push_back(v);
            if (t_QueuePending(t_MenuEventQueue))
                if (const std::optional<t_MenuEvent> m = t_QueueTakeOut(t_MenuEventQueue))
                    menuTags.push_back(m->ItemAction);
            // A negative value means that no key was there, so the thread pauses only then.
            if (v < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int i = 0; i < kKeys; ++i) {
        const std::string ch(1, static_cast<char>('a' + i % 26));
        // The task runs later, so the character is captured by value.
        hp.runOnMainAsync([ch] { t_KeyEventHandler(0, PlatformKeyEvent{0, ch, 0}); });
        // True for i = 0, 50, ..., 450, which makes the ten menu choices expected below.
        if (i % 50 == 0) {
            PlatformMenuItem item;
            item.HasMenu = true;
            item.MenuTitle = "Ablage";
            item.Title = "Punkt";
            item.Tag = 0;
            hp.runOnMainAsync([item] { t_MenuEventHandler(item); });
        }
    }
    hp.drainMainQueue();
    stop.store(true);
    // The vectors have no lock; they may be read only after the join.
    program.join();
    ASSERT_EQ(values.size(), static_cast<size_t>(kKeys));
    for (int i = 0; i < kKeys; ++i) ASSERT_EQ(values[static_cast<size_t>(i)], 'a' + i % 26) << i;
    EXPECT_EQ(menuTags.size(), 10u);
    // The procedures run on threads of their own, which a loaded machine may
    // start late; the bound (20 s) costs nothing when they are quick.
    for (int i = 0; i < 4000 && menuCalls.load() < 10; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(menuCalls.load(), 10);
    // The old procedure refers to a local counter, so it is replaced before that goes away.
    t_SetProcedure(t_ProgramMenuHandler, [] {});
    LogCapture quiet;
    t_ResetRuntimeForTesting();
    installplatform(nullptr);
}

}  // namespace

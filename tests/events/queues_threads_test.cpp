// Queues filled on the main thread while the program thread empties them,
// and the program's procedures on their own threads.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "events/queues.h"
#include "platform/headless/headless_platform.h"
#include "tools/threads.h"

namespace {

TEST(QueueThreads, KeysFromTheMainThreadArriveCompleteAndInOrder)
{
    HeadlessPlatform hp;
    installplatform(&hp);
    t_QueueClear(t_EventQueue);
    const int count = 2000;
    // The main thread appends in small batches as key presses would come.
    for (int batch = 0; batch < count / 100; ++batch) {
        hp.runOnMainAsync([batch] {
            for (int i = 0; i < 100; ++i) {
                t_Event e;
                e.Kind = 1;
                e.Value = batch * 100 + i;
                t_QueueAppend(t_EventQueue, e);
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
    EXPECT_FALSE(t_QueuePending(t_EventQueue));
    hp.drainMainQueue();
    installplatform(nullptr);
}

TEST(QueueThreads, ProgramProceduresRunOnTheirOwnThreads)
{
    HeadlessPlatform hp;
    installplatform(&hp);
    std::atomic<int> mouse{0}, menu{0}, file{0};
    t_SetProcedure(t_ProgramMouseHandler, [&] { ++mouse; });
    t_SetProcedure(t_ProgramMenuHandler, [&] { ++menu; });
    t_SetProcedure(t_EventFileHandler, [&] { ++file; });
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
        t_SetProcedure(t_ProgramMouseHandler, [&] { ++mouse; });
    }
    for (int i = 0; i < 5000 && done.load() < 15; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(mouse.load(), 5);
    EXPECT_EQ(menu.load(), 5);
    EXPECT_EQ(file.load(), 5);
    t_SetProcedure(t_ProgramMouseHandler, nullptr);
    t_SetProcedure(t_ProgramMenuHandler, nullptr);
    t_SetProcedure(t_EventFileHandler, nullptr);
    installplatform(nullptr);
}

// The menu handler appends on one thread while the program takes out on
// another and a third looks at the queue: every record comes out once, whole
// and in order, and whatever the looker copies (the current record, the
// records still queued) is a whole record too.
TEST(QueueThreads, TakingOutAppendingAndLookingRaceOnlyUnderTheLock)
{
    t_QueueReset(t_MenuEventQueue);
    const int count = 3000;
    const auto whole = [](const t_MenuEvent& m) {
        return m.Kind == 0 || (m.ItemTitle == std::to_string(m.ItemAction) && m.MenuTitle == "Menu");
    };
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread appender([&] {
        for (int i = 1; i <= count; ++i) {
            t_MenuEvent m;
            m.Kind = t_MenuEventKind;
            m.MenuTitle = "Menu";
            m.ItemTitle = std::to_string(i);
            m.ItemAction = i;
            t_QueueAppend(t_MenuEventQueue, m);
        }
    });
    std::thread looker([&] {
        int64_t lastCurrent = 0;
        while (!done.load()) {
            const t_MenuEvent current = t_QueueCurrent(t_MenuEventQueue);
            if (!whole(current) || current.ItemAction < lastCurrent) ++torn;
            lastCurrent = current.ItemAction;
            for (const t_MenuEvent& m : t_QueueRecords(t_MenuEventQueue))
                if (!whole(m)) ++torn;
        }
    });
    std::vector<int64_t> taken;
    for (int spins = 0; taken.size() < static_cast<size_t>(count) && spins < 200000; ++spins) {
        if (!t_QueuePending(t_MenuEventQueue)) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        const std::optional<t_MenuEvent> m = t_QueueTakeOut(t_MenuEventQueue);
        if (!m) continue;
        if (!whole(*m)) ++torn;
        taken.push_back(m->ItemAction);
    }
    appender.join();
    done.store(true);
    looker.join();
    ASSERT_EQ(taken.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) ASSERT_EQ(taken[static_cast<size_t>(i)], i + 1);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_FALSE(t_QueuePending(t_MenuEventQueue));
    EXPECT_EQ(t_QueueCurrent(t_MenuEventQueue).ItemAction, count);
    t_QueueReset(t_MenuEventQueue);
}

}  // namespace

// The task graph: every task runs once, never before the tasks it needs,
// on several threads at once; the large-array allocator is shared by them.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "tools/bytes.h"
#include "tools/large.h"
#include "tools/tasks.h"

namespace {

TEST(TaskGraph, TasksRunOnceAfterTheTasksTheyNeed)
{
    // The compression benchmark's shape: 8 tasks, each after one earlier.
    const int from[8] = {-1, 0, 0, 1, 0, 1, 2, 3};
    for (size_t workers : {size_t(1), size_t(2), size_t(4)}) {
        SCOPED_TRACE(workers);
        TaskGraph graph;
        std::atomic<int> order{0};
        std::atomic<int> runs[8] = {};
        std::atomic<int> finishedAt[8] = {};
        std::atomic<int> startedAt[8] = {};
        for (int k = 0; k < 8; ++k) {
            std::vector<size_t> after;
            if (from[k] >= 0) after.push_back(size_t(from[k]));
            graph.add(
                [&, k] {
                    startedAt[k] = order.fetch_add(1);
                    ++runs[k];
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    finishedAt[k] = order.fetch_add(1);
                },
                after);
        }
        int watched = 0;
        graph.run(workers, [&] { ++watched; });
        EXPECT_GE(watched, 1);
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(runs[k].load(), 1) << k;
            EXPECT_TRUE(graph.started(size_t(k)) && graph.finished(size_t(k)));
            if (from[k] >= 0) {
                EXPECT_GT(startedAt[k].load(), finishedAt[from[k]].load()) << k;
            }
        }
    }
}

TEST(TaskGraph, IndependentTasksRunSideBySide)
{
    // Two tasks that each wait for the other to have started finish only
    // when two workers run them at once.
    TaskGraph graph;
    std::atomic<int> started{0};
    std::atomic<bool> together[2] = {false, false};
    for (int k = 0; k < 2; ++k) {
        graph.add([&, k] {
            ++started;
            for (int i = 0; i < 2000 && started.load() < 2; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            together[k] = started.load() == 2;
        });
    }
    graph.run(2);
    EXPECT_TRUE(together[0].load() && together[1].load());
}

TEST(TaskGraph, ATaskThatThrowsStillLetsTheOthersFinish)
{
    TaskGraph graph;
    std::atomic<int> ran{0};
    graph.add([] { throw std::runtime_error("fails"); });
    graph.add([&] { ++ran; }, {0});
    graph.add([&] { ++ran; });
    graph.run(2);
    EXPECT_EQ(ran.load(), 2);
    EXPECT_TRUE(graph.finished(0));
}

TEST(LargeAllocatorThreads, BlocksFreedOnOneThreadAreTakenOnAnother)
{
    // Each thread fills its blocks with its own byte and checks them before
    // freeing, while the others reuse the freed blocks: a block handed to
    // two owners at once shows as a foreign byte.
    TaskGraph graph;
    std::atomic<int> bad{0};
    for (int t = 0; t < 4; ++t) {
        graph.add([&, t] {
            for (int round = 0; round < 12; ++round) {
                const size_t bytes = (size_t(2 + (round + t) % 4) << 20) + size_t(t);
                ByteArray block(bytes, uint8_t(t + 1));
                for (size_t i = 0; i < bytes; i += 4096) {
                    if (block[i] != uint8_t(t + 1)) ++bad;
                }
            }
        });
    }
    graph.run(4);
    EXPECT_EQ(bad.load(), 0);
    EXPECT_LE(largecachedbytes(), kLargeCacheBytes);
    largetrim();
}

}  // namespace

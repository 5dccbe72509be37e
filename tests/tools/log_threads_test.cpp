/*
 * Tests the log capture with four threads writing at once and with one capture inside another.
 * Each line carries its thread and a running number, so lost, doubled, torn or reordered lines can
 * be told apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tools/log.h"

// Lines logged at once from several threads arrive whole, each exactly once.
TEST(LogSink, LinesOfManyThreadsStayWhole)
{
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) kplog("thread " + std::to_string(t) + ": line " + std::to_string(i) + ".");
        });
    }
    for (auto& th : threads) th.join();
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 800u);
    std::vector<int> next(4, 0);
    for (const auto& l : lines) {
        // The digit follows the seven characters of "thread ".
        int t = l[7] - '0';
        // Threads may interleave freely, but the lines of one thread must keep their order.
        ASSERT_EQ(l, "thread " + std::to_string(t) + ": line " + std::to_string(next[t]) + ".");
        ++next[t];
    }
}

TEST(LogSink, CapturesNest)
{
    LogCapture outer;
    kplog("a: one.");
    {
        // While it lives, the inner capture takes the lines away from the outer one.
        LogCapture inner;
        kplog("b: two.");
        EXPECT_EQ(inner.lines(), std::vector<std::string>{"b: two."});
    }
    kplog("c: three.");
    EXPECT_EQ(outer.lines(), (std::vector<std::string>{"a: one.", "c: three."}));
}

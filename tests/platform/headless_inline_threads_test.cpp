// The headless platform whose main thread's work runs on the thread that
// hands it over (the command line's, which shows nothing): the works of
// several threads never overlap, a work that hands over again runs at once
// instead of waiting for itself, and only a thread inside a work counts as
// the main thread.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/headless/headless_platform.h"

namespace {

TEST(HeadlessInlineMain, WorksOfSeveralThreadsNeverOverlap)
{
    HeadlessPlatform hp(HeadlessPlatform::MainWork::Inline);
    installplatform(&hp);
    // A plain counter: two works inside at once would lose increments (and
    // ThreadSanitizer reports the race); the flag catches an overlap in any
    // build.
    int64_t counter = 0;
    std::atomic<bool> inside{false};
    std::atomic<int64_t> overlaps{0};
    constexpr int kThreads = 4;
    constexpr int kWorks = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kWorks; ++i) {
                auto work = [&] {
                    if (inside.exchange(true)) overlaps.fetch_add(1);
                    ++counter;
                    inside.store(false);
                };
                // Half the threads hand over without waiting, as a window
                // title does; inline, the work has run when the call returns.
                if (t % 2 == 0) {
                    onmainsync(work);
                } else {
                    hp.runOnMainAsync(work);
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(counter, int64_t(kThreads) * kWorks);
    installplatform(nullptr);
}

TEST(HeadlessInlineMain, AWorkThatHandsOverAgainRunsAtOnceAsTheMainThread)
{
    HeadlessPlatform hp(HeadlessPlatform::MainWork::Inline);
    installplatform(&hp);
    EXPECT_FALSE(hp.isMainThread());
    std::vector<int> order;
    onmainsync([&] {
        EXPECT_TRUE(hp.isMainThread());
        order.push_back(1);
        onmainsync([&] { order.push_back(2); });
        hp.runOnMainAsync([&] { order.push_back(3); });
        order.push_back(4);
    });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(hp.isMainThread());
    // Another thread is no main thread while this one is inside a work.
    std::atomic<bool> otherIsMain{true};
    onmainsync([&] { std::thread([&] { otherIsMain = hp.isMainThread(); }).join(); });
    EXPECT_FALSE(otherIsMain.load());
    installplatform(nullptr);
}

}  // namespace

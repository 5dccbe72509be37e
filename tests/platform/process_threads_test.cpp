// Starting program threads with their own stack size.

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/headless/headless_platform.h"
#include "tools/process.h"

namespace {

// Gives the stack size of the calling thread, so it must run inside the started procedure; 0 if
// the attributes cannot be read, which fails the size check.
size_t currentStackSize()
{
    pthread_attr_t attr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    return size;
}

// Polls up to 5000 times, sleeping 1 ms between, and returns silently on timeout; the caller's
// expectations then report the failure.
void waitFor(const std::atomic<int>& value, int target)
{
    for (int i = 0; i < 5000 && value.load() < target; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(StartProcess, RunsWithTheRequestedStack)
{
    HeadlessPlatform hp;
    installplatform(&hp);
    std::atomic<int> ran{0};
    std::atomic<size_t> stack{0};
    startprocess(
        [&] {
            // Stored before ran is raised, so once waitFor sees 1 the size is there to read.
            stack.store(currentStackSize());
            ++ran;
        },
        64 * 1024 * 1024);
    waitFor(ran, 1);
    EXPECT_EQ(ran.load(), 1);
    EXPECT_GE(stack.load(), size_t(64) * 1024 * 1024);
    installplatform(nullptr);
}

TEST(StartProcess, QuickSuccessiveStartsEachRunTheirOwnProcedure)
{
    // Without a platform the thread is created on the caller's thread.
    std::atomic<int> first{0}, second{0}, third{0};
    // With separate counters, a start that ran its neighbour's procedure would leave one at 0 and
    // another at 2.
    startprocess([&] { ++first; }, 0);
    startprocess([&] { ++second; }, 1 << 20);
    startprocess([&] { ++third; }, 16);  // below the minimum: raised to it
    waitFor(first, 1);
    waitFor(second, 1);
    waitFor(third, 1);
    EXPECT_EQ(first.load(), 1);
    EXPECT_EQ(second.load(), 1);
    EXPECT_EQ(third.load(), 1);
}

}  // namespace

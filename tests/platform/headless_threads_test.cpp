// The headless platform's main thread and its bookkeeping.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/headless/headless_platform.h"

namespace {

TEST(HeadlessPlatform, MainThreadRunsQueuedWorkInOrder)
{
    HeadlessPlatform hp;
    EXPECT_FALSE(hp.isMainThread());
    std::vector<int> order;
    for (int i = 0; i < 10; ++i) hp.runOnMainAsync([&order, i] { order.push_back(i); });
    bool onMain = false;
    hp.runOnMainSync([&] {
        onMain = hp.isMainThread();
        // Nested synchronous work on the main thread runs directly.
        hp.runOnMainSync([&] { order.push_back(99); });
    });
    EXPECT_TRUE(onMain);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 99}));
}

TEST(HeadlessPlatform, OnMainSyncHandsBackResults)
{
    HeadlessPlatform hp;
    installplatform(&hp);
    int value = onmainsync([&] { return hp.isMainThread() ? 7 : 0; });
    EXPECT_EQ(value, 7);
    std::string text = onmainsync([] { return std::string("abc"); });
    EXPECT_EQ(text, "abc");
    installplatform(nullptr);
}

TEST(HeadlessPlatform, DestructionWaitsForBackgroundTasksThatStillUseTheMainThread)
{
    // The tasks ask the main thread for work after the platform has begun to
    // go away; it must still serve them, and must not be gone before they
    // have ended.
    std::atomic<int> served{0};
    std::atomic<int> ended{0};
    {
        HeadlessPlatform hp;
        for (int i = 0; i < 3; ++i) {
            hp.startBackground([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                hp.runOnMainSync([&] { served.fetch_add(hp.isMainThread() ? 1 : 0); });
                ended.fetch_add(1);
            });
        }
    }
    EXPECT_EQ(served.load(), 3);
    EXPECT_EQ(ended.load(), 3);
}

TEST(HeadlessPlatform, ManyShortBackgroundTasksAllRun)
{
    // Ended tasks are cleaned up as new ones start; none is lost.
    std::atomic<int> ran{0};
    {
        HeadlessPlatform hp;
        for (int i = 0; i < 200; ++i) hp.startBackground([&] { ran.fetch_add(1); });
    }
    EXPECT_EQ(ran.load(), 200);
}

TEST(HeadlessPlatform, OutletsAndRecordedCalls)
{
    HeadlessPlatform hp;
    hp.runOnMainSync([&] {
        PlatformView v = hp.programView(3);
        PlatformWindow w = hp.windowOfView(v);
        hp.setWindowTitle(w, "Drei");
        hp.orderFront(w);
        hp.setNeedsDisplay(v);
        hp.displayNow(v);
        EXPECT_EQ(hp.screenFrameOfWindow(w), (PlatformRect{0, 0, 1920, 1080}));
        EXPECT_FALSE(hp.removeMenuItem("Nichts", 0));
        EXPECT_FALSE(hp.programView(8));
    });
    auto ws = hp.windowStateOf(3);
    EXPECT_EQ(ws.Title, "Drei");
    EXPECT_TRUE(ws.Visible);
    EXPECT_EQ(hp.viewState(3).NeedsDisplayCount, 1);
    EXPECT_EQ(hp.viewState(3).DisplayNowCount, 1);
    EXPECT_EQ(hp.offMainThreadCalls(), 0);
    hp.programView(0);  // from the test thread: counted
    EXPECT_EQ(hp.offMainThreadCalls(), 1);
}

}  // namespace

// The Ctrl-S pause of printing and the wait for a key, with the keys
// arriving from another thread as they do from the platform's main thread.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "text/output.h"
#include "text/screen.h"
#include "text_fixture.h"

namespace {

using PauseAndWait = TextWindowTest;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits (bounded by 20 s, far beyond any sane pause) until the printing
// thread has begun its pause: the pause empties the key queue, and nothing
// else takes keys out in these tests. A key that came earlier would not
// resume the pause but decide whether there is one at all.
bool waitForPause()
{
    for (int i = 0; i < 20000 && t_QueueLength(t_EventQueue) != 0; ++i) sleepMs(1);
    return t_QueueLength(t_EventQueue) == 0;
}

TEST_F(PauseAndWait, CtrlSHoldsPrintingUntilTheNextKeyWhichIsConsumed)
{
    openText(0, 24, 10, 4);
    queueKeys({'a', 19});
    std::atomic<bool> posted{false};
    std::atomic<bool> paused{false};
    std::thread user([&] {
        paused = waitForPause();
        posted = true;
        queueKeys({'k'});
    });
    t_Print(0, std::string("x"));
    EXPECT_TRUE(posted.load());
    user.join();
    EXPECT_TRUE(paused.load());
    EXPECT_EQ(t_QueueLength(t_EventQueue), 0u);
    EXPECT_FALSE(t_QueuePending(t_EventQueue));
    EXPECT_EQ(t_QueueCurrent(t_EventQueue).Value, 'k');
    EXPECT_EQ(charat(0, 1, 1), 'x');
}

TEST_F(PauseAndWait, AMenuChoiceResumesAndStaysQueued)
{
    openText(0, 24, 10, 4);
    queueKeys({19});
    std::atomic<bool> paused{false};
    std::thread user([&] {
        paused = waitForPause();
        t_MenuEvent m;
        m.Kind = t_MenuEventKind;
        m.ItemTitle = "Grafik öffnen…";
        t_QueueAppend(t_MenuEventQueue, m);
    });
    t_Print(0, std::string(""));  // an empty text runs the pause check too
    user.join();
    EXPECT_TRUE(paused.load());
    EXPECT_EQ(t_QueueLength(t_MenuEventQueue), 1u);
    EXPECT_EQ(t_QueueLength(t_EventQueue), 0u);
    t_QueueClear(t_MenuEventQueue);
}

TEST_F(PauseAndWait, CtrlSBeforeTheLastKeyDoesNotPause)
{
    openText(0, 24, 10, 4);
    queueKeys({19, 'a'});
    t_Print(0, std::string("x\ry"));
    EXPECT_EQ(t_QueueLength(t_EventQueue), 2u);
    t_QueueClear(t_EventQueue);
}

TEST_F(PauseAndWait, WaitKeyShowsTheCursorWhileWaiting)
{
    openText(0, 24, 10, 4);
    t_Print(0, std::string("ab"));
    t_Htab(0, 1);
    const int64_t colourAddress = textcells::charaddress(win(0), 1, 1) + textcells::planehalf(win(0));
    const std::vector<uint8_t> before = block(0);
    std::atomic<bool> sawCursor{false};
    std::thread user([&] {
        // The colour plane is written through the memory's atomic accessors,
        // so it may be watched from here.
        // Bounded by 20 s: a loaded machine may take long to reach the wait.
        for (int i = 0; i < 10000 && !sawCursor; ++i) {
            if (t_MemoryLoad(colourAddress) == 0x0C) sawCursor = true;
            sleepMs(2);
        }
        queueKeys({'w'});
    });
    EXPECT_EQ(t_WaitKey(0), "w");
    user.join();
    EXPECT_TRUE(sawCursor.load());
    EXPECT_EQ(block(0), before);
    EXPECT_EQ(colorat(0, 1, 1), 0xC0);
}

}  // namespace

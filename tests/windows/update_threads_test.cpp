// The window update process and t_WindowUpdate. The process runs on its own
// thread; the tests look at how often views were marked, never at times.

#include "windows/runtime_fixture.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "windows/window_init.h"
#include "windows/window_update.h"

namespace {

using Lines = std::vector<std::string>;

// Waits for the passes, bounded by 20 s: a loaded machine may hold the
// process back for long, and the bound costs nothing when it passes.
void waitPasses(int64_t passes)
{
    int64_t target = t_AutoUpdatePassCount() + passes;
    for (int i = 0; i < 20000 && t_AutoUpdatePassCount() < target; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class UpdateTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        ready();
    }
    void open(uint8_t n, bool autoUpdate)
    {
        LogCapture quiet;
        t_InitWindow(n, 8, autoUpdate, 64, 64, 0, 0, t_EmptyFont(), true);
        settleUpdateProcess();
        ASSERT_TRUE(t_WindowRecord(n).Initialized);
    }
    int64_t marks(int n) { return hp_.viewState(n).NeedsDisplayCount; }
};

TEST_F(UpdateTest, MarksOnlyWindowsThatAskForIt)
{
    open(0, false);
    open(1, true);
    open(2, true);
    t_Store(t_WindowRecord(1).RefreshRate, 0);        // every pass
    t_Store(t_WindowRecord(2).VerticalBlank, false);  // held back while "rendering"
    // The process may already have marked window 2 once between its set-up
    // and the store above; from here on it must leave it alone.
    waitPasses(2);
    int64_t heldBack = marks(2);
    waitPasses(50);
    EXPECT_EQ(marks(0), 0);
    EXPECT_GE(marks(1), 20);
    EXPECT_EQ(marks(2), heldBack);
    EXPECT_TRUE(t_param_autoUpdateRunning.load());

    // A window that does not update itself is still redrawn on demand.
    t_WindowUpdate(0, true);
    EXPECT_EQ(marks(0), 1);
    t_WindowUpdate(0, false);
    EXPECT_EQ(hp_.viewState(0).DisplayNowCount, 1);
}

TEST_F(UpdateTest, RateOfOneMarksOncePerSecond)
{
    // Every mark of window 3 notes the request time the process stored just
    // before it (the hook runs inside the process's hand-over to the main
    // thread). How many marks 30 passes make depends on how fast the machine
    // runs them; the gaps between the marks do not.
    std::mutex stampsMutex;
    std::vector<int64_t> stamps;
    hp_.setDisplayHook([&](int n, bool now) {
        if (n != 3 || now) return;
        std::lock_guard<std::mutex> lock(stampsMutex);
        stamps.push_back(t_Load(t_WindowRecord(3).UpdateStarted));
    });
    // The rate is set before the window asks for updates, so the process
    // never sees the default rate of 30 for it.
    open(3, false);
    t_Store(t_WindowRecord(3).RefreshRate, 1);
    t_Store(t_WindowRecord(3).AutoUpdate, true);
    // The first mark comes at once (UpdateStarted is 0); the next is due a
    // second later.
    waitPasses(30);
    int64_t started = t_WindowRecord(3).UpdateStarted;
    EXPECT_GT(started, 0);
    hp_.setDisplayHook(nullptr);
    hp_.drainMainQueue();  // a hook call under way has ended
    std::lock_guard<std::mutex> lock(stampsMutex);
    ASSERT_GE(stamps.size(), 1u);
    EXPECT_GT(stamps.front(), 0);
    for (size_t i = 1; i < stamps.size(); ++i) EXPECT_GE(stamps[i] - stamps[i - 1], 1000) << i;
}

TEST_F(UpdateTest, OneProcessForManySetUps)
{
    LogCapture log;
    for (uint8_t n = 0; n < 3; ++n) t_InitWindow(n, 8, true, 64, 64, 0, 0, t_EmptyFont(), true);
    waitPasses(5);
    auto lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "t_WindowAutoUpdateProcess: Start."), 1);
}

TEST_F(UpdateTest, ClearingTheFlagEndsTheProcess)
{
    LogCapture log;
    open(0, true);
    waitPasses(3);
    t_param_autoUpdateRunning.store(false);
    for (int i = 0; i < 20000 && t_AutoUpdateProcessActive(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(t_AutoUpdateProcessActive());
    auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "t_WindowAutoUpdateProcess: End.");
    // A later set-up starts it again.
    open(1, true);
    waitPasses(3);
    EXPECT_TRUE(t_param_autoUpdateRunning.load());
}

TEST_F(UpdateTest, MissingViewsAreReported)
{
    open(4, true);
    open(5, false);
    LogCapture log;
    hp_.removeProgramView(4);
    t_Store(t_WindowRecord(4).RefreshRate, 0);
    waitPasses(3);
    auto lines = log.lines();
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "t_WindowAutoUpdateProcess: Window #4 view is nil, resource undefined."),
        lines.end());

    hp_.removeProgramView(5);
    LogCapture direct;
    t_WindowUpdate(5, true);
    t_WindowUpdate(8, false);
    EXPECT_EQ(withoutUpdateProcess(direct.lines()), (Lines{"t_WindowUpdate: Window #5 view is nil, resource undefined.",
                                                           "t_WindowUpdate: Window is not a graphic window."}));
}

TEST_F(UpdateTest, NothingBeforeTheRuntimeIsReady)
{
    LogCapture log;
    t_ResetRuntimeForTesting();
    t_WindowUpdate(9, false);
    t_WindowUpdate(0, false);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(hp_.viewState(0).DisplayNowCount, 0);
}

}  // namespace

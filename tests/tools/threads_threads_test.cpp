/*
 * Checks thread numbers, background work and thread names, mostly against a headless platform
 * whose main thread the test chooses. A test creates the platform first and then a PlatformScope
 * that installs it. The reverse order of destruction matters: the scope takes the platform out
 * before the platform joins its threads and goes away. Results come back from other threads
 * through atomics or are read after a join.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "seam/platform.h"
#include "tools/threads.h"

namespace {

// The headless platform, except that its main thread is whichever thread
// the test names, and that it runs background work on threads it joins when
// it goes away.
class ThreadPlatform : public HeadlessPlatform {
public:
    // Destroying a std::thread that is still joinable ends the program, so each one is joined
    // here. The list is read without the mutex, so no startBackground call may still be running.
    ~ThreadPlatform() override
    {
        for (auto& t : started_) t.join();
    }
    void setMainThread(std::thread::id id) { main_.store(id); }
    int backgroundStarts() const { return starts_.load(); }

    bool isMainThread() const override { return std::this_thread::get_id() == main_.load(); }
    void startBackground(std::function<void()> work) override
    {
        ++starts_;
        // The lock covers only the list; the counter is atomic, so backgroundStarts can read it
        // without waiting.
        std::lock_guard<std::mutex> lock(mutex_);
        started_.emplace_back(std::move(work));
    }

private:
    // The default id belongs to no running thread, so until setMainThread is called isMainThread
    // is false everywhere.
    std::atomic<std::thread::id> main_{};
    std::atomic<int> starts_{0};
    std::mutex mutex_;
    std::vector<std::thread> started_;
};

// Installs a platform for one test and removes it again.
class PlatformScope {
public:
    // Keeps no ownership: the platform must outlive the scope.
    explicit PlatformScope(Platform* p) { installplatform(p); }
    ~PlatformScope() { installplatform(nullptr); }
};

// Asks for the thread number on `count` fresh threads, each twice.
std::vector<int64_t> numbersOfFreshThreads(int count)
{
    // Sized before the threads start, so each thread writes its own element and the vector never
    // moves; the joins make the values readable here without a lock.
    std::vector<int64_t> numbers(static_cast<size_t>(count));
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int i = 0; i < count; ++i) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        threads.emplace_back([&numbers, &mismatches, i] {
            int64_t first = currentthreadnumber();
            if (currentthreadnumber() != first) ++mismatches;
            numbers[static_cast<size_t>(i)] = first;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
    return numbers;
}

bool waitFor(const std::atomic<bool>& flag)
{
    // Gives up after 5000 rounds of at least 1 ms, so a routine that never runs fails the test
    // instead of hanging it. The final load still counts a flag set during the last sleep.
    for (int i = 0; i < 5000 && !flag.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag.load();
}

}  // namespace

TEST(ThreadNumbers, MainThreadIsOneOthersAreDistinct)
{
    ThreadPlatform fake;
    fake.setMainThread(std::this_thread::get_id());
    PlatformScope scope(&fake);
    EXPECT_EQ(currentthreadnumber(), 1);
    std::vector<int64_t> numbers = numbersOfFreshThreads(6);
    std::set<int64_t> distinct(numbers.begin(), numbers.end());
    EXPECT_EQ(distinct.size(), numbers.size());
    // 1 is kept for the main thread, so the others start at 2.
    for (int64_t n : numbers) EXPECT_GE(n, 2);
    EXPECT_EQ(currentthreadnumber(), 1);
}

TEST(ThreadNumbers, PlatformDecidesWhichThreadIsMain)
{
    ThreadPlatform fake;
    PlatformScope scope(&fake);
    std::atomic<int64_t> chosen{0};
    std::thread worker([&] {
        fake.setMainThread(std::this_thread::get_id());
        chosen = currentthreadnumber();
    });
    worker.join();
    EXPECT_EQ(chosen.load(), 1);
    // The same thread gets 1 in the test above, where the platform calls it the main thread; here
    // it must not, so the answer follows the platform.
    EXPECT_NE(currentthreadnumber(), 1);
}

// Without a platform the first thread that asks is 1 and the others follow
// in the order in which they ask. Runs in a fresh copy of the test program,
// where no thread has asked yet.
TEST(ThreadNumbersDeathTest, WithoutPlatformFirstAskerIsOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each thread is joined before the next one asks, which fixes the order: a gets 1, the calling
    // thread 2, b 3. Asking again at the end must still give 2.
    EXPECT_EXIT(
        {
            int64_t first = 0;
            std::thread a([&] { first = currentthreadnumber(); });
            a.join();
            int64_t mine = currentthreadnumber();
            int64_t third = 0;
            std::thread b([&] { third = currentthreadnumber(); });
            b.join();
            std::exit(first == 1 && mine == 2 && third == 3 && currentthreadnumber() == 2 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(BackgroundProcess, HandsTheRoutineToThePlatform)
{
    std::atomic<bool> ran{false};
    // Starts as true so that a routine that never runs cannot pass the last check. The routine
    // stores it before it sets ran, so once waitFor has seen ran the value is final.
    std::atomic<bool> onCaller{true};
    auto caller = std::this_thread::get_id();
    {
        ThreadPlatform fake;
        PlatformScope scope(&fake);
        startbackgroundprocess([&] {
            onCaller = std::this_thread::get_id() == caller;
            ran = true;
        });
        EXPECT_EQ(fake.backgroundStarts(), 1);
        EXPECT_TRUE(waitFor(ran));
    }
    EXPECT_FALSE(onCaller.load());
}

TEST(BackgroundProcess, RunsWithoutAPlatform)
{
    installplatform(nullptr);
    std::atomic<bool> ran{false};
    startbackgroundprocess([&ran] { ran = true; });
    EXPECT_TRUE(waitFor(ran));
    startbackgroundprocess(nullptr);  // nothing to start, nothing happens
}

TEST(ThreadNames, CutToFifteenBytesAtACharacterBoundary)
{
    struct Case {
        std::string name, expected;
    };
    // "Rasterbench-Programm" has 20 bytes and is cut after 15. The umlaut takes two bytes in
    // UTF-8: after 14 letters it would end at byte 16 and is dropped whole, after 13 it ends at
    // byte 15 and stays.
    const std::vector<Case> cases{
        {"Programm", "Programm"},
        {"Rasterbench-Programm", "Rasterbench-Pro"},
        {"abcdefghijklmn\u00E4", "abcdefghijklmn"},
        {"abcdefghijklm\u00E4", "abcdefghijklm\u00E4"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string seen;
        // A thread of its own takes the name, so the thread that runs the tests keeps the one it
        // has.
        std::thread t([&] {
            setcurrentthreadname(c.name);
            char buffer[32] = {};
            pthread_getname_np(pthread_self(), buffer, sizeof buffer);
            seen = buffer;
        });
        t.join();
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

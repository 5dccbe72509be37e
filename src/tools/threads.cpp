#include "tools/threads.h"

#include <pthread.h>

#include <atomic>
#include <thread>

#include "seam/platform.h"
#include "tools/utf8.h"

namespace {
// Whether number 1 has been handed to a thread that asked while no platform
// was installed.
std::atomic<bool> numberOneTaken{false};
// The next number for a thread that is not the main thread.
std::atomic<int64_t> nextNumber{2};
// The calling thread's number once it has one; 0 until then.
thread_local int64_t myNumber = 0;
}  // namespace

int64_t currentthreadnumber()
{
    // The main thread is asked for first and not cached, so it is 1 even if
    // it asked once before the platform was installed.
    if (platforminstalled() && platform().isMainThread()) {
        numberOneTaken.store(true, std::memory_order_relaxed);
        return 1;
    }
    if (myNumber != 0) return myNumber;
    if (!platforminstalled() && !numberOneTaken.exchange(true, std::memory_order_relaxed)) {
        myNumber = 1;
    } else {
        myNumber = nextNumber.fetch_add(1, std::memory_order_relaxed);
    }
    return myNumber;
}

void startbackgroundprocess(std::function<void()> routine)
{
    if (!routine) return;
    if (platforminstalled()) {
        platform().startBackground(std::move(routine));
        return;
    }
    // Without a platform (early start-up, command-line tools) the routine
    // still runs in the background rather than stopping the program.
    std::thread(std::move(routine)).detach();
}

void setcurrentthreadname(const std::string& name)
{
    // Linux's limit is 16 bytes including the terminating zero. The cut is
    // moved back to a character boundary so the name stays valid UTF-8.
    constexpr size_t MaxBytes = 15;
    size_t keep = 0;
    while (keep < name.size()) {
        size_t next = keep + utf8::lengthat(name, keep);
        if (next > MaxBytes) break;
        keep = next;
    }
    std::string cut = name.substr(0, keep);
    // A zero byte would end the name early; the name then stops there.
    pthread_setname_np(pthread_self(), cut.c_str());
}

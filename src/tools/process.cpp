#include "tools/process.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <thread>

#include "seam/platform.h"
#include "tools/log.h"

namespace {

// Set from the moment a start is asked for until the new thread has taken
// the stored procedure; serialises starts, so the stored procedure and
// stack size need no lock of their own.
std::atomic_flag startPending = ATOMIC_FLAG_INIT;
std::function<void()> storedProcedure;
int64_t storedStackSize = 0;

void* programThread(void*)
{
    std::function<void()> procedure = std::move(storedProcedure);
    storedProcedure = nullptr;
    startPending.clear(std::memory_order_release);
    if (procedure) procedure();
    return nullptr;
}

void createThread()
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (storedStackSize > 0) {
        size_t size = static_cast<size_t>(storedStackSize);
        if (size < static_cast<size_t>(PTHREAD_STACK_MIN)) size = PTHREAD_STACK_MIN;
        // A size the system refuses leaves the default stack.
        pthread_attr_setstacksize(&attr, size);
    }
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, programThread, nullptr);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // No thread will clear the flag; do it here so later starts are not
        // blocked for ever.
        kplog("startprocess: Thread could not be started.");
        storedProcedure = nullptr;
        startPending.clear(std::memory_order_release);
    }
}

}  // namespace

void startprocess(std::function<void()> procedure, int64_t stackSize, StartPause pause)
{
    while (startPending.test_and_set(std::memory_order_acquire))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    storedStackSize = stackSize;
    storedProcedure = std::move(procedure);
    if (pause == StartPause::TenMilliseconds) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (platforminstalled())
        onmainsync([] { createThread(); });
    else
        createThread();
}

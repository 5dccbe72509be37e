#pragma once
// Starting the program thread: a thread with a stack of the given size.

#include <cstdint>
#include <functional>

// Starts procedure on a new thread with a stack of stackSize bytes (0: the
// system's default). May be called from any thread; returns once the thread
// has been created. While an earlier start has not yet begun to run, waits
// in 1 ms steps. The thread is created on the main thread when a platform
// is installed (handed over synchronously), otherwise on the caller's.
void startprocess(std::function<void()> procedure, int64_t stackSize);

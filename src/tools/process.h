#pragma once
// Starting the program thread: a thread with a stack of the given size.

#include <cstdint>
#include <functional>

// Starts procedure on a new thread with a stack of stackSize bytes (0: the
// system's default). May be called from any thread; returns once the thread
// has been created. While an earlier start has not yet begun to run, waits
// in 1 ms steps. The thread is created on the main thread when a platform
// is installed (handed over synchronously), otherwise on the caller's.
// Before it creates the thread it pauses 10 ms, as the runtime's start has
// always done; a run that shows nothing and answers one command (the
// command line) asks for no pause, because it waits for that thread alone.
enum class StartPause { TenMilliseconds, None };
void startprocess(std::function<void()> procedure, int64_t stackSize, StartPause pause = StartPause::TenMilliseconds);

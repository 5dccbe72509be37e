#pragma once
// The calling thread's number, the start of background routines and thread
// names.

#include <cstdint>
#include <functional>
#include <string>

// The number of the calling thread. The platform's main thread is 1. Other
// threads are numbered 2, 3, ... in the order in which they first ask, and
// keep their number for their whole life. While no platform is installed
// the first thread that asks gets 1 (in tests and batch runs that is the
// thread that runs main).
int64_t currentthreadnumber();

// Starts routine on a background thread and returns at once; nothing waits
// for it. The routine runs concurrently with the caller and does its own
// synchronisation.
void startbackgroundprocess(std::function<void()> routine);

// Names the calling thread as debuggers and system tools show it. Linux
// keeps at most 15 bytes; a longer name is cut there, at a character
// boundary.
void setcurrentthreadname(const std::string& name);

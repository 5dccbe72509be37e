#pragma once
// The life of the runtime's window side: its start (the emulated memory,
// the window table and the menu-action table built in that order, once),
// the wait for that start, and the reset that brings all of it back to the
// state before the start. It stands above the memory, the window table, the
// menus and the update process, which it calls; none of them calls it.

#include <string>

// Builds the memory and the window table once, trims the platform's menus
// and so opens the menu-action table (windows/menus.h) for look-ups. Later
// calls return at once (even while the first is still running); use
// t_MemoryReady to wait.
void t_InitMemory();
// Calls t_InitMemory if nobody has started it yet; otherwise waits (10 ms
// steps) until it has finished.
void t_MemoryReady();

// The memory map as text, one line per block, highest addresses first,
// lines separated by a carriage return; each line starts with prefix.
std::string t_MemoryOverview(const std::string& prefix);

// Brings the memory and the window parameters back to the state before
// t_InitMemory: the update process asked to stop and waited for, the
// menu-action table's records as the program starts with them, the memory
// refilled with 255 by the next t_MemoryReady. For tests that run one after
// another in one process (the test support's runtime reset builds on it);
// never call it while a program runs.
void t_ResetWindowMemory();

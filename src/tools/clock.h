#pragma once
// Absolute time: seconds since 1 January 2001, 00:00 UTC, from the system
// clock. Events and the window update process stamp with the milliseconds.

#include <cstdint>

// Seconds since 1 January 2001 UTC, with the fraction of the clock.
double absolutetime();

// Milliseconds since 1 January 2001 UTC, truncated.
int64_t absolutemilliseconds();

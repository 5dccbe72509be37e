#pragma once
// Bringing window pictures to the screen: the update process marks the views
// of due windows for redisplay, t_WindowUpdate redraws one window on demand.

#include <atomic>
#include <cstdint>

// True while the update process runs; a program may clear it to end it.
extern std::atomic<bool> t_param_autoUpdateRunning;

// Body of the update process (a background task started by the first
// t_InitWindow).
void t_WindowAutoUpdateProcess();

// Redraws window n: later true marks the view for the next display cycle,
// false makes it draw at once (returns when the picture is on the screen).
void t_WindowUpdate(uint8_t window, bool later);

// Test seam: counts of passes of the update process since start.
int64_t t_AutoUpdatePassCount();

// True while a body of the update process is running (between its "Start."
// and "End." lines).
bool t_AutoUpdateProcessActive();

// Starts the update process as a background task unless it runs or is
// being started.
void t_StartAutoUpdateProcess();

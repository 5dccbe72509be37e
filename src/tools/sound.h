#pragma once
// The system beep: plays the shipped "sysbeep.aif" unless it is already
// playing; without it, the platform's standard beep. Any thread.
void sysbeep();

#include "windows/window_update.h"

std::atomic<bool> t_param_autoUpdateRunning{false};
void t_WindowAutoUpdateProcess() {}
void t_WindowUpdate(uint8_t, bool) {}
int64_t t_AutoUpdatePassCount() { return 0; }
bool t_AutoUpdateProcessActive() { return false; }

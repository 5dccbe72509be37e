#include "windows/window_geometry.h"

int64_t t_WindowPos(uint8_t, int64_t) { return 0; }
void t_WindowSize(uint8_t, int64_t, int64_t, int64_t, int64_t) {}
void t_WindowTitle(uint8_t, const std::string&) {}
void t_WindowTitleVisible(uint8_t, bool) {}
void t_WindowVisible(uint8_t, bool) {}
void t_WindowFront(uint8_t) {}
void t_ColorBorder(uint8_t, int64_t) {}

#pragma once
// The text layer's short name for a window's record, which nearly every
// function of the text output, input and screen code reads.

#include <cstdint>

#include "windows/window.h"

inline t_Window& rec(uint8_t n) { return t_WindowRecord(n); }

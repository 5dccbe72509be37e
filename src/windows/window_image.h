#pragma once
// The picture of a program window, built from its graphic block on the main
// thread: Width x Height opaque pixels 0xAARRGGBB, rows from the top.

#include <cstdint>
#include <optional>

#include "seam/platform.h"

// The picture of window n; none before the runtime is ready, for a number
// above 7, for an uninitialised window (with a message) and for an
// invisible one (without). Sets UpdateDuration and UpdateFinished.
std::optional<PlatformPicture> t_WindowImage(uint8_t window);

// The same wrapped as the picture object put on the pasteboard; none when
// the window has no view or the number is above 7.
std::optional<PlatformPicture> t_WindowPicture(uint8_t window);

// Converts Height rows of a graphic block of the given depth into pixels;
// false for an unknown depth. pixels must hold width * height entries and
// the block must lie inside the memory. (The worker of t_WindowImage.)
bool t_RenderBlock(int64_t memoryStart, int64_t bitDepth, int64_t width, int64_t height, uint32_t* pixels);

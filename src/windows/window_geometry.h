#pragma once
// Placing, sizing, titling, showing and colouring the platform windows of
// the window numbers 0 ... 12. Callable from any thread; the platform work
// runs on the main thread.

#include <cstdint>
#include <string>

// Geometry and text-area facts by selector 0 ... 20 (0 for any other).
int64_t t_WindowPos(uint8_t window, int64_t selector);
// Frame origin x, y and view size width x height in points; -1 keeps.
void t_WindowSize(uint8_t window, int64_t x, int64_t y, int64_t width, int64_t height);
// The title (handed over asynchronously from other threads).
void t_WindowTitle(uint8_t window, const std::string& title);
void t_WindowTitleVisible(uint8_t window, bool visible);
void t_WindowVisible(uint8_t window, bool visible);
// Shows the window and makes it the key window.
void t_WindowFront(uint8_t window);
// The margin colour: palette index colour AND 15.
void t_ColorBorder(uint8_t window, int64_t colour);

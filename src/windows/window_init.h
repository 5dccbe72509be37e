#pragma once
// Setting up a program window: format checks, placing its graphic and text
// blocks at the top of the emulated memory, filling the record, clearing the
// blocks and connecting the record to its view and platform window.

#include <cstdint>
#include <string>

#include "text/font.h"

// Record form. A font with empty Data gives a graphic window without text;
// a negative border is the screen's width (height) minus the view's.
void t_InitWindow(uint8_t window, int64_t bitDepth, bool autoUpdate, int64_t width, int64_t height,
                  int64_t borderWidth, int64_t borderHeight, const t_Font& font, bool titleVisible);

// Font-name form: loads the font resource and sets up a text window of
// columns x lines characters with the same border on all sides.
void t_InitWindow(uint8_t window, int64_t bitDepth, int64_t columns, int64_t lines, int64_t border,
                  const std::string& fontName);

// Clears the window's blocks: graphic block 0 (32 bits: alpha 255, colour
// 0), character plane blanks, colour plane the window's TextColor. Nothing
// for a number above 7.
void t_ClearWindowMemory(uint8_t window);

// Bytes of one row of a graphic block of the given depth (0 for an unknown
// depth).
int64_t t_RowBytes(int64_t bitDepth, int64_t width);

#pragma once
// Setting up a program window: format checks, placing its graphic and text
// blocks at the top of the emulated memory, filling the record, clearing the
// blocks and connecting the record to its view and platform window.

#include <cstdint>
#include <string>

#include "records/font.h"

// Record form. A font with empty Data gives a graphic window without text;
// a negative border is the screen's width (height) minus the view's.
void t_InitWindow(uint8_t window, int64_t bitDepth, bool autoUpdate, int64_t width, int64_t height, int64_t borderWidth,
                  int64_t borderHeight, const t_Font& font, bool titleVisible);

// The font-name form, which loads a font resource, is in text/text_window.h.

// Clears the window's blocks: graphic block 0 (32 bits: alpha 255, colour
// 0), character plane blanks, colour plane the window's TextColor. Nothing
// for a number above 7.
void t_ClearWindowMemory(uint8_t window);

// The readers of a window record (drawing, text cells) refuse a record wider
// or higher than this many pixels as damaged, rather than trusting it: the
// set-up makes windows of at most 8192 x 8192 pixels, and the bound keeps
// every product of the readers' sizes far inside 64 bits.
inline constexpr int64_t t_MostRecordPixels = 65536;

// Bytes of one row of a graphic block of the given depth (0 for an unknown
// depth).
int64_t t_RowBytes(int64_t bitDepth, int64_t width);

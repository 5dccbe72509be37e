#pragma once
// Setting up a text window by the name of its font.

#include <cstdint>
#include <string>

// Loads the font resource and sets up a text window of columns x lines
// characters with the same border on all sides (the record form of
// windows/window_init.h, with automatic updates and a visible title). A
// missing font logs "t_InitWindow: Font '<name>' not found." and sets up
// nothing.
void t_InitWindow(uint8_t window, int64_t bitDepth, int64_t columns, int64_t lines, int64_t border,
                  const std::string& fontName);

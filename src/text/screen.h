#pragma once
// Cursor display, screen reading, waiting for a key and the banner.

#include <cstdint>
#include <string>

#include "text/key_wait.h"

// Raise / lower TextCursorLevel; the cursor (the inverted cell at the text
// cursor) is drawn when the level leaves 0 upwards and removed when it
// comes back from 1. The level is not clamped.
void t_CursorOn(uint8_t window);
void t_CursorOff(uint8_t window);
// Inverts the cell at (TextHpos, TextVpos); nothing outside the grid.
void t_CursorDraw(uint8_t window);
// Inverts every cell of columns c1..c2, lines l1..l2; nothing unless
// 1 <= c1 <= c2 <= TextWidth and 1 <= l1 <= l2 <= TextHeight.
void t_InvertRect(uint8_t window, int64_t firstColumn, int64_t firstLine, int64_t lastColumn, int64_t lastLine);
// The characters of the whole grid, each line followed by the separator.
// With a non-empty separator the text is cut at every CR, trailing blanks
// and trailing empty lines are removed and the pieces joined with CR.
std::string t_GetScreen(uint8_t window, const std::string& separator);
// Waits (10 ms steps, cursor shown) for the next key event and returns its
// character.
std::string t_WaitKey(uint8_t window);
// The banner from the program's name, version, title and notice.
void t_Banner(uint8_t window);
// A framed box of asterisks with two centred texts, optionally inverse.
void t_BannerBox(uint8_t window, const std::string& first, const std::string& second, bool inverse);

#pragma once
// Character cells and text memory. A text window is a grid of cells laid
// over the window's pixels; t_PrintSymbol is the one operation that puts a
// character into a cell. It draws the glyph from the window's grey font into
// the video memory, blending ink and paper into the window's pixel format,
// and records the character and its colour byte in the window's text memory.
//
// Text memory: the text block TextMemoryStart ... TextMemoryEnd is split into
// two halves of h = (TextMemoryEnd - TextMemoryStart + 1) / 2 bytes. The
// character plane holds at TextMemoryStart + (c - 1) + TextWidth * (l - 1)
// the code last put into the cell in column c, line l (both from 1); the
// colour plane holds at that index + h the colour byte the cell was drawn
// with, after the inverse exchange (ink in the high four bits).

#include <cstdint>
#include <string>

#include "windows/window.h"

// Draws character `code` with colour byte `color` (ink high nibble, paper
// low nibble; exchanged when the window's TextInverse is set) into the cell
// at column, line (from 1) of window 0 ... 7 and records it in text memory.
// With TextRedirectOutput 2 the character goes to standard output instead,
// with 0 it is dropped.
void t_PrintSymbol(uint8_t window, uint8_t code, uint8_t color, int64_t column, int64_t line);

// Helpers shared by the text terminal's files.
namespace textcells {

// The common window check with the operation's name, plus the requirement
// of a text block (the same "not initialized" message without one).
bool checktextwindow(const char* operation, uint8_t n);

// "<operation>: Window #<n> not initialized."
void lognotinitialized(const char* operation, uint8_t n);

// Address of a cell's byte in the character plane, or -1 when the cell lies
// outside the grid or the plane (columns and lines from 1). Add
// planehalf(w) for the colour plane.
int64_t charaddress(const t_Window& w, int64_t column, int64_t line);
int64_t planehalf(const t_Window& w);

// The character and colour byte recorded for a cell; 32 and 0 for a cell
// outside the text memory.
uint8_t charat(const t_Window& w, int64_t column, int64_t line);
uint8_t colorat(const t_Window& w, int64_t column, int64_t line);

// Prints the space in every cell from firstColumn to lastColumn of line, as
// t_PrintSymbol(window, 32, color, c, line) would for each c, in one pass
// over the pixel rows. It applies when the window prints into its 24-bit
// pixels, every cell lies inside them and the space glyph has one coverage
// value throughout (so every pixel gets the same colour); otherwise it does
// nothing and returns false, and the caller prints cell by cell. Clearing
// a screen this way writes whole rows instead of 2000 glyphs.
bool printblanks(uint8_t window, uint8_t color, int64_t firstColumn, int64_t lastColumn, int64_t line);

// Writes the character of a Unicode scalar value to standard output, with
// no line break (U+0000 for a value that is no scalar).
void writestandardoutput(int64_t code);

}  // namespace textcells

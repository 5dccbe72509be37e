#pragma once
// Apple IIgs QuickDraw II fonts as font records: the glyphs, each placed in
// the font's cells by the reader (codecs/quickdraw_font.h), become a
// monochrome font (format 0) of those cells, or a grey font (format 2)
// with full coverage for ink when the cells are wider than the 64 pixels
// a monochrome row can hold.

#include "codecs/quickdraw_font.h"
#include "records/font.h"

// The font record of a font that was read (Error empty); the empty font
// otherwise.
t_Font fontfromquickdraw(const QuickDrawFont& font);

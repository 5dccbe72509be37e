#pragma once
// Bitmap fonts cut out of a graphic that shows all characters side by side
// in a grid of equal cells, without borders.

#include "graphics/graphic.h"
#include "records/font.h"

// 6 rows x 16 columns, characters 32..127, monochrome (threshold) glyphs.
t_Font g_Generate96CharFont(const g_Graphic& graphic);
// 4 rows x 32 columns, characters 0..127, monochrome (threshold) glyphs.
t_Font g_Generate128CharFont(const g_Graphic& graphic);
// 8 rows x 32 columns, characters 0..255, grey glyphs. Logs the source
// format and a hexadecimal dump of the glyph of "#".
t_Font g_GraphicTo256CharFont(const g_Graphic& graphic);

#pragma once
// Import of Apple II screen pictures and character sets.

#include "graphics/graphic.h"
#include "text/font.h"

struct g_Apple2Pictures {
    g_Graphic Monochrome;  // 280 x 192 (hi-res) or 560 x 192 (double hi-res), format 0
    g_Graphic Color;       // 140 x 192, format 1
};

// Converts a raw hi-res picture (8192 bytes) or double hi-res picture
// (16384 bytes: the bank shown at odd byte columns, then the bank shown at
// even ones) into a monochrome and a 16-colour graphic. Any other length
// logs "g_ConvertApple2Data: Illegal hires data size" and gives two empty
// graphics.
g_Apple2Pictures g_ConvertApple2Data(const ByteArray& data);

// A 768-byte character set (96 characters from the space on, 7 x 8 pixels,
// one byte a row, column c in bit c) as a monochrome font; any other length
// gives a font with empty Data, silently.
t_Font g_ConvertApple2Font(const ByteArray& data);

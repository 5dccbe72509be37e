#pragma once
// Graphics written as PNG files, each base format in its own kind of PNG:
// monochrome as 1-bit grey (0 black, 1 white), 16 colours as a 4-bit indexed
// picture with the system palette, grey as 8-bit grey, aGrey as 8-bit grey
// with alpha, RGB as 8-bit RGB and aRGB as 8-bit RGBA with straight alpha.
// Compression layers are removed first, and every pixel is repeated
// ScaleWidth x ScaleHeight times, as the windows show the graphic.
//
// The graphic is turned into rows here; the file is written by the PNG
// writer of the codecs.

#include "graphics/graphic.h"

// The bytes of the PNG file; empty, after one log line, when the graphic
// cannot be written (see exportrows::prepare) or the encoder fails.
ByteArray g_GraphicToPNG(const g_Graphic& graphic);

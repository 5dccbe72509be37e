#pragma once
// Graphics written as TIFF files through libtiff, LZW-compressed, each base
// format in its own kind: monochrome as 1-bit min-is-black, 16 colours as a
// 4-bit palette picture with the system palette, grey as 8-bit grey, RGB as
// 8-bit RGB, and aRGB and aGrey as 8-bit RGB with an unassociated (straight)
// alpha sample. Compression layers are removed first, and every pixel is
// repeated ScaleWidth x ScaleHeight times.
//
// (codecs/tiff_codec.h says why grey with alpha is written as RGB with alpha.)
// The graphic is turned into rows here; the file is written by the TIFF
// writer of the codecs.

#include "graphics/graphic.h"

// The bytes of the TIFF file; empty, after one log line, when the graphic
// cannot be written (see exportrows::prepare) or the encoder fails.
ByteArray g_GraphicToTIFF(const g_Graphic& graphic);

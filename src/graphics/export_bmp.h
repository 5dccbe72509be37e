#pragma once
// Graphics written as Windows BMP files (uncompressed, rows from the bottom
// up, each row padded to a multiple of 4 bytes): monochrome with 1 bit a
// pixel, 16 colours with 4 bits and the system palette, grey with 8 bits and
// a table of the 256 greys, RGB with 24 bits, aGrey and aRGB with 32 bits
// (blue, green, red, straight alpha) under a version 4 header whose masks
// name the alpha byte. Compression layers are removed first, and every pixel
// is repeated ScaleWidth x ScaleHeight times.
//
// The monochrome file stores white as bit 0 and black as bit 1, with a
// colour table saying so: readers that use the table and the program's own
// BMP import (which ignores the table and takes 0 for white) see the same
// picture.
//
// The graphic is turned into rows here; the file is written by the BMP
// writer of the codecs.

#include "graphics/graphic.h"

// The bytes of the BMP file; empty, after one log line, when the graphic
// cannot be written (see exportrows::prepare).
ByteArray g_GraphicToBMP(const g_Graphic& graphic);

#pragma once
// Import of indexed Windows and OS/2 bitmap files with 1 or 4 bits a pixel:
// the file is read by the codecs' reader of indexed BMP files (codecs/bmp_codec.h),
// and its pixels become a graphic here.

#include <string>

#include "graphics/graphic.h"

struct g_BMPResult {
    g_Graphic Graphic;    // monochrome (1 bit) or 16-colour (4 bits), upright; empty Data when refused
    std::string Report;   // the headers and colour table, when asked for (and the pixel dump)
    std::string Message;  // why the file was refused; empty when it was accepted
};

// Reads the bytes of a BMP file. With report the headers and the colour
// table are described in Report; with dump the pixel bytes are appended to it
// in hexadecimal, one file row a line. A 0 bit of a 1-bit file is white.
g_BMPResult g_BMPToGraphic(const ByteArray& bytes, bool report, bool dump);

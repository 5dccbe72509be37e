#pragma once
// The readers of our own for the classic PC picture formats (Targa, PC
// Paintbrush, Windows icons and cursors, QOI, Sun raster, SGI) and the
// retro ones (Amiga IFF ILBM, MacPaint). Each format has its own file;
// Debian has no maintained library for any of them, so each is read here
// with the checked byte arithmetic of the other readers.
//
// Each isFORMATfile tells from the first bytes whether a file is of the
// format; each platformdecodeFORMAT decides such a file: a picture
// (premultiplied 0xAARRGGBB, rows from the top), or nothing for a damaged,
// cut or oversized file (above kPlatformLargestPicturePixels, or more
// pixels than the file's bytes can describe, checked from the header
// before anything is allocated). None of them prints anything.

#include <optional>

#include "codecs/picture_decode.h"

// Targa has no signature: the header's fields are tested one by one
// (image type, colour map, depths, descriptor), and the pixel data must fit
// the file, so that a file of another kind is seldom taken for one. Ask it
// only after the formats that carry a signature.
bool istgafile(const ByteArray& bytes);
// Targa: colour-mapped, true colour and grey, uncompressed or run-length,
// 8, 15, 16, 24 and 32 bits, stored from the bottom or the top, from the
// left or the right; alpha where the descriptor announces alpha bits.
std::optional<PlatformPicture> platformdecodetga(const ByteArray& bytes);

bool ispcxfile(const ByteArray& bytes);
// PC Paintbrush: 1, 2, 4 and 8 bits in one plane, 1 bit in 2 to 4 planes
// (EGA), 8 bits in 3 or 4 planes (RGB, RGB and alpha); the header's 16
// colours or the 256 colours at the end of the file.
std::optional<PlatformPicture> platformdecodepcx(const ByteArray& bytes);

bool isicofile(const ByteArray& bytes);
// Windows icons (ICO) and cursors (CUR): the largest image of the file
// (then the deepest), stored as PNG or as a BMP without file header
// (1, 4, 8, 16, 24, 32 bits) with its transparency mask.
std::optional<PlatformPicture> platformdecodeico(const ByteArray& bytes);

bool isqoifile(const ByteArray& bytes);
// The Quite OK Image format: RGB or RGB and alpha.
std::optional<PlatformPicture> platformdecodeqoi(const ByteArray& bytes);

bool issunfile(const ByteArray& bytes);
// Sun raster: 1, 8, 24 and 32 bits, with or without a colour map, plain,
// run-length or in RGB order.
std::optional<PlatformPicture> platformdecodesun(const ByteArray& bytes);

bool issgifile(const ByteArray& bytes);
// Silicon Graphics image: 1 to 4 channels (grey, grey and alpha, RGB, RGB
// and alpha) of 8 or 16 bits, verbatim or run-length.
std::optional<PlatformPicture> platformdecodesgi(const ByteArray& bytes);

bool isilbmfile(const ByteArray& bytes);
// Amiga IFF ILBM (and its chunky sibling PBM): 1 to 8 bit planes through
// the colour map, Extra Half-Brite, Hold-And-Modify (HAM6 and HAM8), 24
// and 32-bit true colour; uncompressed or ByteRun1; a mask plane is the
// picture's transparency.
std::optional<PlatformPicture> platformdecodeilbm(const ByteArray& bytes);

// The display zoom (horizontal, vertical) that gives an IFF picture's
// pixels the shape its header's aspect (xAspect : yAspect, the width of a
// pixel to its height) asks for: the smallest whole factors of at most 6
// within 10 % of it (the Amiga's low resolution, 10 : 11, shows at 1 x 1,
// its high resolution, 5 : 11, at 1 x 2, interlaced low resolution, 20 :
// 11, at 2 x 1), else the closest; 1 x 1 for a file without an aspect.
struct IlbmZoom {
    int64_t Width = 1, Height = 1;
};
IlbmZoom ilbmzoom(const ByteArray& bytes);

bool ismacpaintfile(const ByteArray& bytes);
// MacPaint: 576 x 720 black and white pixels packed with PackBits, with
// or without the 128-byte MacBinary header in front.
std::optional<PlatformPicture> platformdecodemacpaint(const ByteArray& bytes);

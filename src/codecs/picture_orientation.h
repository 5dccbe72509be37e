#pragma once
// The orientation a photo was taken in, as its EXIF block or TIFF
// directory records it (tag 274, values 1 to 8), and the turn or mirror
// that shows the stored pixels upright.
//
// Values (where row 0 and column 0 of the stored picture belong):
//   1 top, left (as stored)          5 left, top (mirrored on the diagonal)
//   2 top, right (mirrored)          6 right, top (turned a quarter clockwise)
//   3 bottom, right (half a turn)    7 right, bottom (mirrored on the other diagonal)
//   4 bottom, left (upside down)     8 left, bottom (turned a quarter anticlockwise)
//
// A walk of a few lines over the block serves here in place of libexif:
// one value of the first directory is needed, and the walk checks every
// offset it follows against the block; libexif would decode every
// directory and maker note of a hostile file to hand out that one number,
// and add a library to the codec layer for it.

#include <cstdint>
#include <span>

#include "seam/platform.h"
#include "tools/bytes.h"

// The orientation recorded in a TIFF structure (byte order mark, 42, the
// offset of the first directory): the value of tag 274 in the first
// directory, or 1 when the tag is absent, damaged or outside 1 to 8.
int tifforientation(std::span<const uint8_t> tiff);

// The orientation of a JPEG file: that of the EXIF block in its first APP1
// segment marked "Exif", looked for among the segments before the first
// scan; 1 without one.
int jpegorientation(std::span<const uint8_t> jpeg);

// Turns or mirrors the picture so that stored pixels of the given
// orientation show upright; orientations 5 to 8 swap width and height.
// Any other value leaves the picture as it is.
void orientpicture(PlatformPicture& picture, int orientation);

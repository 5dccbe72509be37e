#pragma once
// PNG files: the reader and the writer, both through libpng.

#include <optional>

#include "codecs/picture_decode.h"
#include "codecs/sample_rows.h"

// Whether the bytes begin with the PNG signature.
bool ispngfile(const ByteArray& bytes);

// PNG through libpng, every bit depth, colour type and interlacing, with
// its transparency (an alpha channel or a tRNS colour, also at 16 bits).
// Colours are brought to sRGB by the file's colour chunks, in the PNG
// standard's order: an ICC profile (iCCP), else sRGB as it is, else the
// gamma (gAMA) and primaries (cHRM); a gamma of 1/2.2 with sRGB's primaries
// or none is sRGB. The direct decoder (picture_decode_direct.h) is this
// reader for the files that need no conversion.
std::optional<PlatformPicture> platformdecodepng(const ByteArray& bytes);

// The PNG file of rows of samples, each kind in its own kind of PNG:
// Bilevel as 1-bit grey, Indexed16 as a 4-bit palette picture with the 16
// colours of Palette, Grey as 8-bit grey, GreyAlpha as 8-bit grey with
// alpha, Rgb as 8-bit RGB and Rgba as 8-bit RGBA. No colour space chunk is
// written: untagged pixels are taken as sRGB by viewers and by the picture
// import alike. Empty when the rows are not writable (samplerowswritable),
// are premultiplied (PNG keeps straight alpha only) or libpng fails.
ByteArray pngencoderows(const SampleRows& rows);

// The PNG file of a picture (8 bits a component, with straight alpha: each
// colour is colour x 255 / alpha, rounded, so that premultiplying again
// gives the pixel back). Empty when the picture is inconsistent (Pixels
// not Width x Height) or empty.
ByteArray platformencodepng(const PlatformPicture& picture);

#pragma once
// The readers of our own behind platformdecodepicture for PSD, PAM, GIF,
// WebP, HEIC, AVIF and JPEG XL files, and through the formats' own headers
// (png.h, tiff.h, bmp.h) for PNG, TIFF and BMP files. Each takes a file
// that carries its signature and decides it: a picture, or nothing for a damaged, truncated or oversized
// file (above kPlatformLargestPicturePixels, checked from the header
// before anything is allocated). None of them prints anything.

#include <optional>

#include "codecs/bmp_codec.h"
#include "codecs/picture_decode.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_codec.h"

bool ispsdfile(const ByteArray& bytes);
bool ispamfile(const ByteArray& bytes);
bool isgiffile(const ByteArray& bytes);
bool iswebpfile(const ByteArray& bytes);
bool isheicfile(const ByteArray& bytes);
bool isaviffile(const ByteArray& bytes);
bool isjxlfile(const ByteArray& bytes);

// The composite picture a PSD (or PSB) file stores after its layers:
// bitmap, greyscale, duotone (as grey), indexed, RGB, CMYK, Lab and
// multichannel modes at 1, 8, 16 and 32 bits, raw or run-length; the first
// channel beyond the colours is its transparency.
std::optional<PlatformPicture> platformdecodepsd(const ByteArray& bytes);

// Netpbm's PAM files (P7): grey, black and white, RGB, each with or
// without alpha, 1 to 16 bits a sample; the first picture of the file.
std::optional<PlatformPicture> platformdecodepam(const ByteArray& bytes);

// GIF (87a and 89a) through giflib: the first picture on its logical
// screen, transparency and interlacing honoured; a cut file gives the rows
// that are there.
std::optional<PlatformPicture> platformdecodegif(const ByteArray& bytes);

// WebP through libwebp: lossy, lossless, with alpha, and the first frame
// of an animation composed on its canvas; an ICC profile brings the
// colours to sRGB.
std::optional<PlatformPicture> platformdecodewebp(const ByteArray& bytes);

// HEIC and AVIF through libheif: the primary picture with its alpha,
// rotation and mirroring applied, an ICC profile brought to sRGB.
std::optional<PlatformPicture> platformdecodeheif(const ByteArray& bytes);

// JPEG XL through libjxl: the first frame with its alpha and orientation,
// colours of any other space than sRGB converted to sRGB.
std::optional<PlatformPicture> platformdecodejxl(const ByteArray& bytes);

#pragma once
// The readers of our own behind platformdecodepicture for PNG, TIFF, PSD,
// BMP and PAM files. Each takes a file that carries its signature and
// decides it: a picture, or nothing for a damaged, truncated or oversized
// file (above kPlatformLargestPicturePixels, checked from the header
// before anything is allocated). None of them prints anything.

#include <optional>

#include "codecs/picture_decode.h"

bool ispngfile(const ByteArray& bytes);
bool istifffile(const ByteArray& bytes);
bool ispsdfile(const ByteArray& bytes);
bool isbmpfile(const ByteArray& bytes);
bool ispamfile(const ByteArray& bytes);
bool isgiffile(const ByteArray& bytes);
bool iswebpfile(const ByteArray& bytes);
bool isheicfile(const ByteArray& bytes);
bool isaviffile(const ByteArray& bytes);
bool isjxlfile(const ByteArray& bytes);

// PNG through libpng, every bit depth, colour type and interlacing, with
// its transparency (an alpha channel or a tRNS colour, also at 16 bits).
// Colours are brought to sRGB by the file's colour chunks, in the PNG
// standard's order: an ICC profile (iCCP), else sRGB as it is, else the
// gamma (gAMA) and primaries (cHRM); a gamma of 1/2.2 with sRGB's primaries
// or none is sRGB. The direct decoder (picture_decode_direct.h) is this
// reader for the files that need no conversion.
std::optional<PlatformPicture> platformdecodepng(const ByteArray& bytes);

// TIFF through libtiff, first page only. Grey, RGB, palette and CMYK
// pictures of 1 to 32 bits an integer sample or 16, 32 and 64-bit floating
// point samples, contiguous or planar, in strips or tiles, are unpacked
// here; YCbCr (also JPEG and old-style JPEG compressed), CIE Lab and the
// LogL/LogLuv encodings go through libtiff's RGBA interface. An embedded
// ICC profile converts the colours to sRGB; CMYK without one takes the
// plain conversion. Associated alpha whose colour exceeds it is clamped.
std::optional<PlatformPicture> platformdecodetiff(const ByteArray& bytes);

// The composite picture a PSD (or PSB) file stores after its layers:
// bitmap, greyscale, duotone (as grey), indexed, RGB, CMYK, Lab and
// multichannel modes at 1, 8, 16 and 32 bits, raw or run-length; the first
// channel beyond the colours is its transparency.
std::optional<PlatformPicture> platformdecodepsd(const ByteArray& bytes);

// Windows and OS/2 BMP files: 1, 2, 4, 8 bits with a colour table, 16, 24
// and 32 bits, bit fields of any mask width up to 32 (each channel scaled
// to 0..255 exactly), alpha masks, run-length 4 and 8 bits, rows from the
// bottom or the top.
std::optional<PlatformPicture> platformdecodebmp(const ByteArray& bytes);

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

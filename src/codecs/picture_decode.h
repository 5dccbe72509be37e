#pragma once
// Decoding foreign picture files into platform pictures, whatever their
// format. Works without a display and without an application object. The
// writers of the pasteboard's picture forms are in the homes of their
// formats (codecs/png_codec.h, codecs/tiff_codec.h). Every reader includes
// this header and it includes no reader: the routines below that choose a
// reader or know the budget of the one running are defined beside the
// format table, in codecs/picture_formats.cpp.

#include <cstdint>
#include <optional>

#include "seam/platform.h"
#include "tools/bytes.h"

// The most pixels a decoded picture may have: 268,435,456 (16384 x 16384),
// a gigabyte of 32-bit pixels. Larger pictures are refused before anything
// is allocated for them.
constexpr int64_t kPlatformLargestPicturePixels = int64_t{1} << 28;

// Whether decoding a picture of width x height pixels fits the memory
// budget (tools/budget.h) with the working memory of the reader that runs:
// the row of the format table platformdecodepicture chose, or
// kDefaultWorkBytesPerPixel for a reader called on its own. A picture that
// does not fit is noted as the thread's refused step.
bool platformpicturefitsbudget(uint64_t width, uint64_t height);

// Whether a picture of width x height pixels is empty, larger than
// kPlatformLargestPicturePixels, or needs more memory to decode than the
// budget allows: the readers refuse it from its header, before they
// allocate anything for it.
inline bool platformpicturesizerefused(uint64_t width, uint64_t height)
{
    return width == 0 || height == 0 || width > static_cast<uint64_t>(kPlatformLargestPicturePixels) / height ||
           !platformpicturefitsbudget(width, height);
}

// Whether a picture's pixels are what its sizes say: Width x Height of
// them, both sizes at least 1 and at most kPlatformLargestPicturePixels in
// all.
inline bool platformpictureconsistent(const PlatformPicture& picture)
{
    return picture.Width > 0 && picture.Height > 0 && picture.Width <= INT32_MAX && picture.Height <= INT32_MAX &&
           picture.Width <= kPlatformLargestPicturePixels / picture.Height &&
           picture.Pixels.size() == static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height);
}

// Decodes a picture file of any format of the table in
// picture_formats.h, chosen by the file's first bytes: PNG, JPEG, GIF,
// WebP, HEIC, AVIF, JPEG XL, TIFF (first page), PSD, BMP, PAM and the
// rows added there, with readers of our own over Debian's libraries for
// the formats (libpng, libjpeg-turbo, giflib, libwebp, libheif, libjxl,
// libtiff) and Little CMS; a picture with an embedded colour profile (or a
// PNG with a gamma of its own) is brought to sRGB. Returns nothing for
// bytes that are no picture of a known format, for a corrupt or truncated
// file, and for a picture above kPlatformLargestPicturePixels.
std::optional<PlatformPicture> platformdecodepicture(const ByteArray& bytes);

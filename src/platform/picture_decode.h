#pragma once
// Decoding foreign picture files into platform pictures, and encoding
// platform pictures as PNG or TIFF (the pasteboard's picture form).
// Works without a display and without an application object.

#include <cstdint>
#include <optional>

#include "platform/platform.h"
#include "tools/bytes.h"

// The most pixels a decoded picture may have: 268,435,456 (16384 x 16384),
// a gigabyte of 32-bit pixels. Larger pictures are refused before anything
// is allocated for them.
constexpr int64_t kPlatformLargestPicturePixels = int64_t{1} << 28;

// Decodes PNG, JPEG, GIF, BMP, TIFF (first frame) and PSD files. A picture
// with an embedded colour profile is brought to sRGB first (a PNG whose
// gAMA and cHRM chunks give gamma 1/2.2 and the sRGB primaries counts as
// sRGB). PNG and JPEG files in sRGB are decoded directly with libpng and
// libjpeg-turbo (picture_decode_direct.h), all others with Qt's reader. Returns nothing
// for bytes that are no readable picture, for a corrupt or truncated file,
// and for a picture above kPlatformLargestPicturePixels.
std::optional<PlatformPicture> platformdecodepicture(const ByteArray& bytes);

// PNG and TIFF files of a picture (8 bits a component, with alpha). Empty
// when the picture is inconsistent (Pixels not Width x Height) or empty.
ByteArray platformencodepng(const PlatformPicture& picture);
ByteArray platformencodetiff(const PlatformPicture& picture);

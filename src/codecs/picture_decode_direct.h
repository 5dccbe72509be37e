#pragma once
// The direct decoders behind platformdecodepicture: PNG through libpng and
// JPEG through libjpeg-turbo, straight into the platform picture's 32-bit
// premultiplied pixels. They take the files whose colours need no
// conversion, the fast way with the least memory. Every other JPEG file
// goes to the JPEG reader's profile path (platformdecodejpegprofiled);
// every other PNG file to the PNG reader's colour conversion
// (platformdecodepng).

#include <optional>

#include "codecs/picture_decode.h"

enum class DirectDecode {
    Decoded,  // the picture is filled in
    Failed,   // the file is corrupt, truncated or too large: no picture
    Declined  // the file is well-formed so far but needs another way
};

// A PNG file goes the direct way unless it has an embedded ICC profile
// (iCCP), or gAMA or cHRM chunks without an sRGB chunk that describe
// another space than sRGB (gamma 1/2.2 with the sRGB primaries is sRGB);
// a declined file has been read to its end without an error.
// Any bit depth, colour type, tRNS and interlacing are decoded directly.
// Sizes are checked from the header before anything is allocated: above
// kPlatformLargestPicturePixels, or more raw pixel bytes than the file can
// hold at deflate's largest expansion, the file fails at once.
DirectDecode platformdecodepngdirect(const ByteArray& bytes, PlatformPicture& picture);

// A JPEG file goes the direct way when it is greyscale, YCbCr or RGB and
// carries no ICC profile (APP2 "ICC_PROFILE"); CMYK and YCCK files are
// declined. A file cut short gives the part that is there, the rest grey.
DirectDecode platformdecodejpegdirect(const ByteArray& bytes, PlatformPicture& picture);

// CMYK and YCCK JPEG files with an ICC profile: decoded through libjpeg-turbo and
// converted to sRGB through Little CMS (a damaged profile or one of
// another space gives the plain CMYK conversion). Every other file is
// declined.
DirectDecode platformdecodejpegcmyk(const ByteArray& bytes, PlatformPicture& picture);

// Every JPEG file the two decoders above decline: greyscale, YCbCr and RGB
// files with an ICC profile, converted to sRGB through it by Little CMS,
// and CMYK and YCCK files without one, through the plain conversion. A
// profile that is damaged or of another colour space is ignored.
std::optional<PlatformPicture> platformdecodejpegprofiled(const ByteArray& bytes);

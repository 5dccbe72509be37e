// The reader of JPEG files of every colour space with or without an ICC profile, on arbitrary bytes: a picture comes
// out consistent and within the size limit, or nothing; turned upright as its EXIF block says, it keeps its pixels.
#include <cstdint>
#include <cstdlib>

#include "codecs/picture_decode_direct.h"
#include "codecs/picture_orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ByteArray bytes(data, data + size);
    auto picture = platformdecodejpegprofiled(bytes);
    const int orientation = jpegorientation(bytes);
    if (orientation < 1 || orientation > 8) std::abort();
    if (picture) {
        if (picture->Width <= 0 || picture->Height <= 0) std::abort();
        if (picture->Width > kPlatformLargestPicturePixels / picture->Height) std::abort();
        if (picture->Pixels.size() != static_cast<size_t>(picture->Width * picture->Height)) std::abort();
        const int64_t area = picture->Width * picture->Height;
        orientpicture(*picture, orientation);
        if (picture->Width * picture->Height != area || picture->Pixels.size() != static_cast<size_t>(area))
            std::abort();
    }
    return 0;
}

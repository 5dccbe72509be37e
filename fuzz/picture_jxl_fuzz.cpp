// The reader of JPEG XL files (code stream and container) through libjxl, on arbitrary bytes: a picture comes out
// consistent and within the size limit, or nothing.
#include <cstdint>
#include <cstdlib>

#include "codecs/picture_decode_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ByteArray bytes(data, data + size);
    const auto picture = platformdecodejxl(bytes);
    if (picture) {
        if (picture->Width <= 0 || picture->Height <= 0) std::abort();
        if (picture->Width > kPlatformLargestPicturePixels / picture->Height) std::abort();
        if (picture->Pixels.size() != static_cast<size_t>(picture->Width * picture->Height)) std::abort();
    }
    return 0;
}

// Decoding of foreign pictures (PNG, JPEG, GIF, BMP, TIFF, PSD) on
// arbitrary bytes, and import of the result as a graphic.
#include <cstdint>
#include <cstdlib>

#include "graphics/platform_image.h"
#include "codecs/picture_decode.h"
#include "tools/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LogCapture quiet;
    const ByteArray bytes(data, data + size);
    const auto picture = platformdecodepicture(bytes);
    if (picture) {
        if (picture->Width <= 0 || picture->Height <= 0) std::abort();
        if (picture->Pixels.size() != static_cast<size_t>(picture->Width * picture->Height)) std::abort();
        if (picture->Width * picture->Height > kPlatformLargestPicturePixels) std::abort();
    }
    const g_Graphic g = g_NSImageToGraphic(picture);
    if (picture && g.Data.size() != picture->Pixels.size() * 4) std::abort();
    return 0;
}

#include "codecs/picture_decode.h"

#include "codecs/picture_formats.h"

std::optional<PlatformPicture> platformdecodepicture(const ByteArray& bytes)
{
    if (bytes.empty()) return std::nullopt;
    const PictureFormat* format = picturefileformat(bytes);
    if (format == nullptr) return std::nullopt;
    return format->Decode(bytes);
}

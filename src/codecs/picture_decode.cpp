#include "codecs/picture_decode.h"

#include "codecs/picture_formats.h"
#include "tools/budget.h"
#include "tools/checked.h"

namespace {

// The format whose reader runs on this thread (set by platformdecodepicture
// for the length of the reader's call); null for a reader called on its own.
thread_local const PictureFormat* decodingFormat = nullptr;

}  // namespace

int64_t platformdecodeneed(uint64_t pixels, const PictureFormat& format)
{
    const auto need = checkedsize({static_cast<int64_t>(pixels), 4 + format.WorkBytesPerPixel}, INT64_MAX);
    return need ? static_cast<int64_t>(*need) : INT64_MAX;
}

bool platformpicturefitsbudget(uint64_t width, uint64_t height)
{
    static constexpr PictureFormat kOnItsOwn{"", nullptr, nullptr};
    const auto pixels = checkedsize({static_cast<int64_t>(width), static_cast<int64_t>(height)}, INT64_MAX);
    if (!pixels) return memorybudgetfits(-1);
    return memorybudgetfits(platformdecodeneed(*pixels, decodingFormat != nullptr ? *decodingFormat : kOnItsOwn));
}

std::optional<PlatformPicture> platformdecodepicture(const ByteArray& bytes)
{
    if (bytes.empty()) return std::nullopt;
    const PictureFormat* format = picturefileformat(bytes);
    if (format == nullptr) return std::nullopt;
    const PictureFormat* outer = decodingFormat;
    decodingFormat = format;
    std::optional<PlatformPicture> picture = format->Decode(bytes);
    decodingFormat = outer;
    return picture;
}

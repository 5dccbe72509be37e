// JPEG XL files (the bare code stream and the ISO container) through
// libjxl: the first frame (of an animation, the first composed on the
// canvas), with its alpha and its orientation applied by the decoder. The
// picture's size is checked when the header is read, before any pixel
// buffer exists. Colours stored in sRGB are taken as they are; any other
// space (an ICC profile, or wide primaries and other tone curves given as
// code points) is brought to sRGB through Little CMS from the profile
// libjxl describes it with. One thread: the decoder starts none.

#include <jxl/decode.h>

#include <cstring>
#include <memory>
#include <vector>

#include "codecs/picture_decode_colour.h"
#include "codecs/picture_decode_pixels.h"
#include "codecs/picture_decode_readers.h"
#include "codecs/shared_library.h"

namespace {

// The functions of libjxl this reader calls, found when the first JPEG XL
// file is read.
#define KP_JXL_FUNCTIONS(X)               \
    X(JxlDecoderCreate)                   \
    X(JxlDecoderDestroy)                  \
    X(JxlDecoderGetBasicInfo)             \
    X(JxlDecoderGetColorAsEncodedProfile) \
    X(JxlDecoderGetColorAsICCProfile)     \
    X(JxlDecoderGetICCProfileSize)        \
    X(JxlDecoderImageOutBufferSize)       \
    X(JxlDecoderProcessInput)             \
    X(JxlDecoderSetImageOutBuffer)        \
    X(JxlDecoderSetInput)                 \
    X(JxlDecoderSubscribeEvents)

KP_LIBRARY_FUNCTIONS(JxlFunctions, KP_JXL_FUNCTIONS)

// libjxl's functions, or null when the library cannot be opened (then no
// JPEG XL file is read).
const JxlFunctions* jxlFunctions() { return libraryfunctions<JxlFunctions>(KP_JXL_SONAME); }

// Only called once jxlFunctions() has given the functions.
const JxlFunctions& jxlApi() { return *jxlFunctions(); }

struct JxlFree {
    void operator()(JxlDecoder* d) const { jxlApi().JxlDecoderDestroy(d); }
};
using JxlOwned = std::unique_ptr<JxlDecoder, JxlFree>;

constexpr JxlPixelFormat kRgba8{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};

// Whether the tone curve counts as sRGB's: sRGB's own, or a plain gamma
// of 1/2.2 (0.45455, as files converted from PNG with a gAMA chunk carry
// it), which the PNG reader takes as sRGB as well.
bool srgbtransfer(const JxlColorEncoding& encoding)
{
    if (encoding.transfer_function == JXL_TRANSFER_FUNCTION_SRGB) return true;
    return encoding.transfer_function == JXL_TRANSFER_FUNCTION_GAMMA && encoding.gamma > 0.4545 &&
           encoding.gamma < 0.4546;
}

// The ICC profile of the decoded pixels' space, or nothing when that space
// is sRGB already (or cannot be told).
std::vector<uint8_t> jxlprofile(const JxlDecoder* decoder)
{
    JxlColorEncoding encoding{};
    if (jxlApi().JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &encoding) ==
            JXL_DEC_SUCCESS &&
        encoding.color_space == JXL_COLOR_SPACE_RGB && encoding.white_point == JXL_WHITE_POINT_D65 &&
        encoding.primaries == JXL_PRIMARIES_SRGB && srgbtransfer(encoding)) {
        return {};
    }
    size_t size = 0;
    if (jxlApi().JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) !=
            JXL_DEC_SUCCESS ||
        size == 0 || size > (size_t{64} << 20)) {
        return {};
    }
    std::vector<uint8_t> profile(size);
    if (jxlApi().JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, profile.data(),
                                                size) != JXL_DEC_SUCCESS) {
        return {};
    }
    return profile;
}

// The decoded R, G, B, A bytes into the picture's premultiplied words.
void jxlpixels(const std::vector<uint8_t>& profile, bool premultiplied, PlatformPicture& picture)
{
    const ColourToSrgb colour(profile, ColourLayout::Rgbx);
    if (colour.usable()) colour.convert(picture.Pixels.data(), picture.Pixels.data(), picture.Pixels.size());
    for (uint32_t& w : picture.Pixels) {
        const uint32_t r = w & 255, g = (w >> 8) & 255, b = (w >> 16) & 255, a = w >> 24;
        w = premultiplied ? clampedtoalpha((a << 24) | (r << 16) | (g << 8) | b) : premultipliedword(r, g, b, a);
    }
}

}  // namespace

bool isjxlfile(const ByteArray& bytes)
{
    static const uint8_t kContainer[] = {0, 0, 0, 12, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0x0A) return true;
    return bytes.size() >= sizeof kContainer && std::memcmp(bytes.data(), kContainer, sizeof kContainer) == 0;
}

std::optional<PlatformPicture> platformdecodejxl(const ByteArray& bytes)
{
    if (!isjxlfile(bytes) || jxlFunctions() == nullptr) return std::nullopt;
    const JxlOwned decoder(jxlApi().JxlDecoderCreate(nullptr));
    JxlDecoder* d = decoder.get();
    if (d == nullptr ||
        jxlApi().JxlDecoderSubscribeEvents(d, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE) !=
            JXL_DEC_SUCCESS ||
        jxlApi().JxlDecoderSetInput(d, bytes.data(), bytes.size()) != JXL_DEC_SUCCESS) {
        return std::nullopt;
    }
    PlatformPicture picture;
    JxlBasicInfo info{};
    std::vector<uint8_t> profile;
    for (;;) {
        switch (jxlApi().JxlDecoderProcessInput(d)) {
        case JXL_DEC_BASIC_INFO:
            if (jxlApi().JxlDecoderGetBasicInfo(d, &info) != JXL_DEC_SUCCESS ||
                platformpicturesizerefused(info.xsize, info.ysize)) {
                return std::nullopt;
            }
            break;
        case JXL_DEC_COLOR_ENCODING: profile = jxlprofile(d); break;
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
            size_t size = 0;
            picture.Width = info.xsize;
            picture.Height = info.ysize;
            if (jxlApi().JxlDecoderImageOutBufferSize(d, &kRgba8, &size) != JXL_DEC_SUCCESS ||
                size != static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height) * 4) {
                return std::nullopt;
            }
            allocatepixels(picture);
            if (jxlApi().JxlDecoderSetImageOutBuffer(d, &kRgba8, picture.Pixels.data(), size) != JXL_DEC_SUCCESS) {
                return std::nullopt;
            }
            break;
        }
        case JXL_DEC_FULL_IMAGE: jxlpixels(profile, info.alpha_premultiplied != 0, picture); return picture;
        // An error, a cut file (the input is not closed, so the decoder
        // asks for more instead of printing its complaint), or no picture.
        default: return std::nullopt;
        }
    }
}

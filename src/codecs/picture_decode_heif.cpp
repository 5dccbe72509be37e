// HEIC and AVIF files (the HEIF container, HEVC or AV1 pictures) through
// libheif, with the decoders of its plug-ins (libde265 for HEVC, dav1d or
// libaom for AV1): the primary picture of the file, which is the first
// of a sequence or a burst, with its alpha and with the rotation and
// mirroring the file asks for applied, as libheif gives them. An ICC
// profile brings the colours to sRGB; colour given as code points (nclx)
// is taken as sRGB.

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "codecs/picture_decode_colour.h"
#include "codecs/picture_decode_pixels.h"
#include "codecs/picture_decode_readers.h"
#include "codecs/shared_library.h"

namespace {

// The functions of libheif this reader calls, found when the first HEIF
// file is read.
#define KP_HEIF_FUNCTIONS(X)                        \
    X(heif_context_alloc)                           \
    X(heif_context_free)                            \
    X(heif_context_get_primary_image_handle)        \
    X(heif_context_read_from_memory_without_copy)   \
    X(heif_context_set_maximum_image_size_limit)    \
    X(heif_decode_image)                            \
    X(heif_decoding_options_alloc)                  \
    X(heif_decoding_options_free)                   \
    X(heif_image_get_height)                        \
    X(heif_image_get_plane_readonly)                \
    X(heif_image_get_width)                         \
    X(heif_image_handle_get_color_profile_type)     \
    X(heif_image_handle_get_height)                 \
    X(heif_image_handle_get_raw_color_profile)      \
    X(heif_image_handle_get_raw_color_profile_size) \
    X(heif_image_handle_get_width)                  \
    X(heif_image_handle_is_premultiplied_alpha)     \
    X(heif_image_handle_release)                    \
    X(heif_image_release)

KP_LIBRARY_FUNCTIONS(HeifFunctions, KP_HEIF_FUNCTIONS)

// libheif's functions, or null when the library cannot be opened (then no
// HEIF file is read).
const HeifFunctions* heifFunctions() { return libraryfunctions<HeifFunctions>(KP_HEIF_SONAME); }

// Only called once heifFunctions() has given the functions.
const HeifFunctions& heifApi() { return *heifFunctions(); }

// The brands of the file's first box, which must be "ftyp": the major
// brand at offset 8 and the compatible brands from offset 16 to the box's
// end (at most 64 are looked at). 'a' for AVIF, 'h' for HEIC, 0 for
// neither; AVIF wins when a file names both.
char heifkind(const ByteArray& bytes)
{
    if (bytes.size() < 16 || std::memcmp(bytes.data() + 4, "ftyp", 4) != 0) return 0;
    const size_t box = (size_t{bytes[0]} << 24) | (size_t{bytes[1]} << 16) | (size_t{bytes[2]} << 8) | bytes[3];
    const size_t end = std::min({box, bytes.size(), size_t{16 + 4 * 64}});
    char kind = 0;
    for (size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
        const char* brand = reinterpret_cast<const char*>(bytes.data() + at);
        for (const char* a : {"avif", "avis"}) {
            if (std::memcmp(brand, a, 4) == 0) return 'a';
        }
        for (const char* h : {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"}) {
            if (std::memcmp(brand, h, 4) == 0) kind = 'h';
        }
    }
    return kind;
}

struct HeifFree {
    void operator()(heif_context* c) const { heifApi().heif_context_free(c); }
    void operator()(heif_image_handle* h) const { heifApi().heif_image_handle_release(h); }
    void operator()(heif_image* i) const { heifApi().heif_image_release(i); }
    void operator()(heif_decoding_options* o) const { heifApi().heif_decoding_options_free(o); }
};
template <class T>
using HeifOwned = std::unique_ptr<T, HeifFree>;

// The primary picture's embedded ICC profile; empty when it has none.
std::vector<uint8_t> heifprofile(const heif_image_handle* handle)
{
    const heif_color_profile_type type = heifApi().heif_image_handle_get_color_profile_type(handle);
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return {};
    const size_t size = heifApi().heif_image_handle_get_raw_color_profile_size(handle);
    if (size == 0 || size > (size_t{64} << 20)) return {};
    std::vector<uint8_t> profile(size);
    if (heifApi().heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok) return {};
    return profile;
}

// The decoded R, G, B, A rows into the picture's premultiplied words.
void heifpixels(const uint8_t* plane, size_t stride, bool premultiplied, const std::vector<uint8_t>& profile,
                PlatformPicture& picture)
{
    const auto width = static_cast<size_t>(picture.Width);
    for (size_t y = 0; y < static_cast<size_t>(picture.Height); ++y) {
        std::memcpy(picture.Pixels.data() + y * width, plane + y * stride, width * 4);
    }
    const ColourToSrgb colour(profile, ColourLayout::Rgbx);
    if (colour.usable()) colour.convert(picture.Pixels.data(), picture.Pixels.data(), picture.Pixels.size());
    for (uint32_t& w : picture.Pixels) {
        const uint32_t r = w & 255, g = (w >> 8) & 255, b = (w >> 16) & 255, a = w >> 24;
        w = premultiplied ? clampedtoalpha((a << 24) | (r << 16) | (g << 8) | b) : premultipliedword(r, g, b, a);
    }
}

}  // namespace

bool isheicfile(const ByteArray& bytes) { return heifkind(bytes) == 'h'; }
bool isaviffile(const ByteArray& bytes) { return heifkind(bytes) == 'a'; }

std::optional<PlatformPicture> platformdecodeheif(const ByteArray& bytes)
{
    if (heifkind(bytes) == 0 || heifFunctions() == nullptr) return std::nullopt;
    const HeifOwned<heif_context> context(heifApi().heif_context_alloc());
    if (!context) return std::nullopt;
    // libheif refuses a picture wider or taller than this before it
    // decodes anything; the pixel count is checked below.
    heifApi().heif_context_set_maximum_image_size_limit(context.get(), 16384);
    if (heifApi().heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(), nullptr).code !=
        heif_error_Ok) {
        return std::nullopt;
    }
    heif_image_handle* h = nullptr;
    if (heifApi().heif_context_get_primary_image_handle(context.get(), &h).code != heif_error_Ok) return std::nullopt;
    const HeifOwned<heif_image_handle> handle(h);
    if (platformpicturesizerefused(static_cast<uint64_t>(std::max(0, heifApi().heif_image_handle_get_width(h))),
                                   static_cast<uint64_t>(std::max(0, heifApi().heif_image_handle_get_height(h))))) {
        return std::nullopt;
    }
    const HeifOwned<heif_decoding_options> options(heifApi().heif_decoding_options_alloc());
    if (!options) return std::nullopt;
    heif_image* i = nullptr;
    if (heifApi().heif_decode_image(h, &i, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options.get()).code !=
        heif_error_Ok) {
        return std::nullopt;
    }
    const HeifOwned<heif_image> image(i);
    int stride = 0;
    const uint8_t* plane = heifApi().heif_image_get_plane_readonly(i, heif_channel_interleaved, &stride);
    const int width = heifApi().heif_image_get_width(i, heif_channel_interleaved);
    const int height = heifApi().heif_image_get_height(i, heif_channel_interleaved);
    if (plane == nullptr || width <= 0 || height <= 0 || stride < width * 4 ||
        platformpicturesizerefused(static_cast<uint64_t>(width), static_cast<uint64_t>(height))) {
        return std::nullopt;
    }
    PlatformPicture picture;
    picture.Width = width;
    picture.Height = height;
    allocatepixels(picture);
    heifpixels(plane, static_cast<size_t>(stride), heifApi().heif_image_handle_is_premultiplied_alpha(h) != 0,
               heifprofile(h), picture);
    return picture;
}

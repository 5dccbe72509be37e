// JPEG files straight through libjpeg-turbo into 32-bit pixels: the
// library's colour conversion writes B, G, R, A bytes (JCS_EXT_BGRA), which
// on a little-endian machine are the words 0xAARRGGBB of the platform
// picture, so no pass of our own touches the pixels.
//
// libjpeg reports errors through error_exit, which here jumps back with
// longjmp. The functions that call libjpeg under a setjmp (jpegstart,
// jpegrows) hold no objects with destructors; the decompressor and the
// pixels belong to their caller, whose frame a longjmp never crosses.

#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>

#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "codecs/picture_decode_colour.h"
#include "codecs/picture_decode_direct.h"
#include "codecs/picture_decode_pixels.h"

namespace {

struct JpegError {
    jpeg_error_mgr manager;  // first: libjpeg hands out a pointer to it
    jmp_buf jump;
};

struct JpegState {
    jpeg_decompress_struct info;
    JpegError error;
    bool created;
};

// libjpeg's own working memory (coefficient buffers of progressive files,
// colour and sampling rows) is limited to this. A progressive 16384 x 16384
// colour picture sampled 4:2:0 needs 768 MiB of it; a file that asks for
// more is refused rather than letting a small hostile file make the
// library allocate without bound.
constexpr long kJpegWorkingMemory = 1L << 30;

[[noreturn]] void jpegfail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// Warnings (a damaged segment the library skipped) are not reported: the
// system's diagnostics do not go to standard error.
void jpegsilent(j_common_ptr) {}

bool hasiccprofile(const jpeg_decompress_struct& info)
{
    static const char kTag[] = "ICC_PROFILE";  // with its terminating zero: 12 bytes
    for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next) {
        if (m->marker == JPEG_APP0 + 2 && m->data_length >= sizeof kTag &&
            std::memcmp(m->data, kTag, sizeof kTag) == 0) {
            return true;
        }
    }
    return false;
}

// Starts the decompressor on the file and reads its header, keeping the
// APP2 markers (ICC profile pieces). False for a header libjpeg refuses or
// a picture of a size the program refuses. libjpeg's errors jump to the
// caller's setjmp, which must be active.
bool jpegreadheader(JpegState* state, const uint8_t* data, size_t size)
{
    jpeg_create_decompress(&state->info);
    state->created = true;
    state->info.mem->max_memory_to_use = kJpegWorkingMemory;
    jpeg_mem_src(&state->info, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&state->info, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&state->info, TRUE) != JPEG_HEADER_OK) return false;
    return !platformpicturesizerefused(state->info.image_width, state->info.image_height);
}

// Starts decompressing in the output colour space already chosen, which
// must give four bytes a pixel at the picture's full size: 1, or -1.
int jpegstartrows(JpegState* state)
{
    jpeg_start_decompress(&state->info);
    if (state->info.output_components != 4 || state->info.output_width != state->info.image_width ||
        state->info.output_height != state->info.image_height) {
        return -1;
    }
    return 1;
}

// Reads the header, decides whether the file goes the direct way and
// starts the decompressor. Returns 1 to go on, 0 to leave the file to the
// general decoder, -1 for a file that is no readable picture.
int jpegstart(JpegState* state, const uint8_t* data, size_t size)
{
    if (setjmp(state->error.jump)) return -1;
    if (!jpegreadheader(state, data, size)) return -1;
    if (hasiccprofile(state->info)) return 0;
    switch (state->info.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB: break;
    default: return 0;  // CMYK and YCCK
    }
    state->info.out_color_space = JCS_EXT_BGRA;
    return jpegstartrows(state);
}

// Like jpegstart, for CMYK and YCCK files with an ICC profile: the rows
// come as C, M, Y, K bytes. The profile (assembled from its APP2 pieces by
// libjpeg, in memory the caller frees) is handed out in profile and length.
// Returns 1 to go on, 0 for any other file, -1 for a broken one.
int jpegcmykstart(JpegState* state, const uint8_t* data, size_t size, JOCTET** profile, unsigned* length)
{
    if (setjmp(state->error.jump)) return -1;
    if (!jpegreadheader(state, data, size)) return -1;
    if (state->info.jpeg_color_space != JCS_CMYK && state->info.jpeg_color_space != JCS_YCCK) return 0;
    if (!jpeg_read_icc_profile(&state->info, profile, length)) return 0;
    state->info.out_color_space = JCS_CMYK;
    return jpegstartrows(state);
}

// Like jpegcmykstart, for every JPEG file: CMYK and YCCK rows come as C,
// M, Y, K bytes, every other file's as R, G, B, X bytes. The ICC profile,
// if any, is handed out as there. Returns 1 to go on, -1 for a broken file.
int jpegprofiledstart(JpegState* state, const uint8_t* data, size_t size, JOCTET** profile, unsigned* length)
{
    if (setjmp(state->error.jump)) return -1;
    if (!jpegreadheader(state, data, size)) return -1;
    if (!jpeg_read_icc_profile(&state->info, profile, length)) {
        *profile = nullptr;
        *length = 0;
    }
    const bool cmyk = state->info.jpeg_color_space == JCS_CMYK || state->info.jpeg_color_space == JCS_YCCK;
    state->info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBX;
    return jpegstartrows(state);
}

int jpegrows(JpegState* state, uint32_t* pixels)
{
    if (setjmp(state->error.jump)) return -1;
    jpeg_decompress_struct& info = state->info;
    const size_t width = info.output_width;
    while (info.output_scanline < info.output_height) {
        // A few rows a call: the library decodes a whole row of blocks
        // (8 or 16 rows) at a time and hands them out in one piece.
        JSAMPROW rows[16];
        const JDIMENSION first = info.output_scanline;
        JDIMENSION count = info.output_height - first;
        if (count > 16) count = 16;
        for (JDIMENSION i = 0; i < count; ++i) {
            rows[i] = reinterpret_cast<JSAMPROW>(pixels + (static_cast<size_t>(first) + i) * width);
        }
        if (jpeg_read_scanlines(&info, rows, count) == 0) return -1;
    }
    jpeg_finish_decompress(&info);
    return 1;
}

// Owns the decompressor for the caller of jpegstart and jpegrows.
struct JpegDecoder {
    JpegState state{};
    JpegDecoder()
    {
        jpeg_std_error(&state.error.manager);
        state.error.manager.error_exit = jpegfail;
        state.error.manager.output_message = jpegsilent;
        state.info.err = &state.error.manager;
    }
    ~JpegDecoder()
    {
        if (state.created) jpeg_destroy_decompress(&state.info);
    }
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;
};

// Decodes the rows of a started decoder into a picture of its output size;
// on failure the picture is left empty.
bool jpegreadpicture(JpegDecoder& decoder, PlatformPicture& picture)
{
    picture.Width = decoder.state.info.output_width;
    picture.Height = decoder.state.info.output_height;
    allocatepixels(picture);
    if (jpegrows(&decoder.state, picture.Pixels.data()) >= 0) return true;
    picture = PlatformPicture{};
    return false;
}

}  // namespace

DirectDecode platformdecodejpegdirect(const ByteArray& bytes, PlatformPicture& picture)
{
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) return DirectDecode::Declined;
    static_assert(std::endian::native == std::endian::little, "BGRA bytes are read as little-endian words");
    JpegDecoder decoder;
    const int start = jpegstart(&decoder.state, bytes.data(), bytes.size());
    if (start < 0) return DirectDecode::Failed;
    if (start == 0) return DirectDecode::Declined;
    return jpegreadpicture(decoder, picture) ? DirectDecode::Decoded : DirectDecode::Failed;
}

DirectDecode platformdecodejpegcmyk(const ByteArray& bytes, PlatformPicture& picture)
{
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) return DirectDecode::Declined;
    JpegDecoder decoder;
    JOCTET* profile = nullptr;
    unsigned length = 0;
    const int start = jpegcmykstart(&decoder.state, bytes.data(), bytes.size(), &profile, &length);
    const std::unique_ptr<JOCTET, decltype(&std::free)> owned(profile, &std::free);
    if (start < 0) return DirectDecode::Failed;
    if (start == 0) return DirectDecode::Declined;
    // Files with Adobe's marker (Photoshop's, ImageMagick's) store ink
    // inverted: 0 is full ink. The profile and the plain conversion take
    // 0 as no ink.
    const bool inverted = decoder.state.info.saw_Adobe_marker != 0;
    if (!jpegreadpicture(decoder, picture)) return DirectDecode::Failed;
    if (inverted) {
        for (uint32_t& w : picture.Pixels) w = ~w;
    }
    const ColourToSrgb colour(std::span<const uint8_t>(profile, length), ColourLayout::Cmyk);
    if (colour.usable()) {
        colour.convert(picture.Pixels.data(), picture.Pixels.data(), picture.Pixels.size());
        // Little CMS wrote red, green, blue into bytes 0 to 2.
        for (uint32_t& w : picture.Pixels) w = 0xFF000000u | ((w & 255) << 16) | (w & 0xFF00u) | ((w >> 16) & 255);
    } else {
        for (uint32_t& w : picture.Pixels) {
            w = 0xFF000000u | cmyktorgbword(w & 255, (w >> 8) & 255, (w >> 16) & 255, w >> 24);
        }
    }
    return DirectDecode::Decoded;
}

namespace {

// Converts pixels of C, M, Y, K or R, G, B, X bytes (colour from the
// profile's point of view) to opaque sRGB words 0xFFRRGGBB: through the
// profile when it is usable for the file's colours, else plainly (CMYK by
// cmyktorgbword, RGB and grey as they are).
void jpegtosrgb(std::span<const uint8_t> profile, bool cmyk, bool grey, std::vector<uint32_t>& pixels)
{
    const ColourLayout layout = cmyk ? ColourLayout::Cmyk : grey ? ColourLayout::Greyx : ColourLayout::Rgbx;
    const ColourToSrgb colour(profile, layout);
    if (colour.usable() && !profile.empty()) {
        colour.convert(pixels.data(), pixels.data(), pixels.size());
        cmyk = false;  // Little CMS wrote red, green, blue into bytes 0 to 2
    }
    for (uint32_t& w : pixels) {
        w = cmyk ? 0xFF000000u | cmyktorgbword(w & 255, (w >> 8) & 255, (w >> 16) & 255, w >> 24)
                 : 0xFF000000u | ((w & 255) << 16) | (w & 0xFF00u) | ((w >> 16) & 255);
    }
}

}  // namespace

std::optional<PlatformPicture> platformdecodejpegprofiled(const ByteArray& bytes)
{
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) return std::nullopt;
    JpegDecoder decoder;
    JOCTET* profile = nullptr;
    unsigned length = 0;
    const int start = jpegprofiledstart(&decoder.state, bytes.data(), bytes.size(), &profile, &length);
    const std::unique_ptr<JOCTET, decltype(&std::free)> owned(profile, &std::free);
    if (start < 0) return std::nullopt;
    const bool cmyk = decoder.state.info.out_color_space == JCS_CMYK;
    const bool grey = decoder.state.info.jpeg_color_space == JCS_GRAYSCALE;
    // Adobe's marker means inverted ink, as in platformdecodejpegcmyk.
    const bool inverted = cmyk && decoder.state.info.saw_Adobe_marker != 0;
    PlatformPicture picture;
    if (!jpegreadpicture(decoder, picture)) return std::nullopt;
    if (inverted) {
        for (uint32_t& w : picture.Pixels) w = ~w;
    }
    jpegtosrgb(std::span<const uint8_t>(profile, length), cmyk, grey, picture.Pixels);
    return picture;
}

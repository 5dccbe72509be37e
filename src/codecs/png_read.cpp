// PNG files straight through libpng into premultiplied 32-bit pixels.
// Pictures in sRGB go the short way (8-bit rows straight into the pixels);
// pictures with an ICC profile (iCCP) or a gamma and primaries of their own
// (gAMA, cHRM) are read as 16-bit rows, converted to sRGB through Little
// CMS and then narrowed, so the tone curve loses no levels on the way.
//
// libpng reports errors by longjmp. The functions that call libpng
// under a setjmp (pngstart, pngrows, pngend) are kept free of objects with
// destructors and take only plain pointers; the buffers and the libpng
// structures are owned by their caller, whose frame a longjmp never
// crosses.

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "codecs/picture_decode_colour.h"
#include "codecs/picture_decode_direct.h"
#include "codecs/picture_decode_pixels.h"
#include "codecs/png_codec.h"

namespace {

struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t at;
};

// What pngstart learned from the header and decided for the rows.
struct PngLayout {
    uint32_t width;
    uint32_t height;
    bool wide;   // 16 bits a component: rows come as 8-byte R, G, B, A (big-endian)
    bool alpha;  // the picture has transparency (alpha channel or tRNS)
    bool interlaced;
    // Rows converted to sRGB: 16 bits a component, with alpha (a filler of
    // 65535 where the picture has none), grey pictures as grey and alpha
    // (4 bytes a pixel), the others as R, G, B, A.
    bool managed;
    bool greyrows;
    const WideColourToSrgb* colour;  // null: the samples are taken as they are
    uint8_t* srgbrow;                // managed: room for a row of 8-byte pixels
};

// What pngstart does with a file whose colours are not sRGB: leave it to
// the general decoder, read it without converting the colours (only to
// prove the file sound), or convert its colours to sRGB.
enum class PngColours { Decline, Ignore, Convert };

// The longest a deflate stream can expand its input: a 258-byte match
// coded in two bits. A PNG whose file is shorter than its raw pixel bytes
// divided by this cannot hold its picture, so it is refused before the
// picture is allocated.
constexpr uint64_t kDeflateLargestRatio = 1032;

[[noreturn]] void pngerror(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Damaged ancillary chunks are skipped by libpng with a warning; a file
// that is still readable is no event worth a diagnostic.
void pngwarning(png_structp, png_const_charp) {}

void pngread(png_structp png, png_bytep out, size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->at) png_error(png, "truncated file");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

// Whether the gAMA and cHRM chunks (either may be missing) describe sRGB:
// a gamma of 1/2.2 (the PNG convention for sRGB, 45455 in units of
// 1/100000) and, if given, the sRGB primaries and white point. Writers
// such as ImageMagick mark sRGB pictures this way without an sRGB chunk.
// Small deviations from rounding in other writers are allowed (0.1 % of
// the gamma, 0.001 of a chromaticity).
bool pngchunksdescribesrgb(png_structp png, png_infop info)
{
    png_fixed_point gamma = 0;
    if (png_get_gAMA_fixed(png, info, &gamma) != 0 && (gamma < 45455 - 50 || gamma > 45455 + 50)) return false;
    png_fixed_point c[8] = {};
    if (png_get_cHRM_fixed(png, info, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]) != 0) {
        // White, red, green, blue (x, y each) of sRGB.
        static const png_fixed_point kSrgb[8] = {31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
        for (int i = 0; i < 8; ++i) {
            if (c[i] < kSrgb[i] - 100 || c[i] > kSrgb[i] + 100) return false;
        }
    }
    return true;
}

// The conversion to sRGB a file's colour chunks ask for, in the order of
// precedence of the PNG standard: an ICC profile, then an sRGB chunk (no
// conversion), then gAMA and cHRM. A file without gAMA is taken to have
// sRGB's gamma of 1/2.2. A damaged profile or impossible chromaticities
// give an unusable conversion: the samples are then taken as they are.
// Only a profile sees grey samples; a grey picture with a gamma is
// converted as colour with sRGB's primaries, which keeps its greys neutral
// and is exact to the last level in the darks, where Little CMS's grey
// path through L* is not.
std::unique_ptr<WideColourToSrgb> pngcolour(png_structp png, png_infop info, bool grey)
{
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &length) != 0 && profile != nullptr) {
        return std::make_unique<WideColourToSrgb>(std::span<const uint8_t>(profile, length), grey);
    }
    double gamma = 1 / 2.2;
    png_get_gAMA(png, info, &gamma);
    double c[8] = {};
    const bool chromaticities = png_get_cHRM(png, info, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]) != 0;
    return std::make_unique<WideColourToSrgb>(gamma, chromaticities ? c : nullptr, false);
}

// Reads the chunks before the image data, decides the way the file's rows
// go and sets libpng's transformations for it. Returns 1 to go on, 0 to
// leave the file to the general decoder, -1 for a file that cannot be a
// readable picture. Files whose colours are not sRGB go as colours says;
// for Convert, conversion receives their conversion.
int pngstart(png_structp png, png_infop info, size_t filesize, PngLayout* layout, PngColours colours,
             std::unique_ptr<WideColourToSrgb>* conversion)
{
    if (setjmp(png_jmpbuf(png))) return -1;
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (platformpicturesizerefused(width, height)) return -1;
    // Width x height is at most 2^28 here and a pixel at most 64 bits, so
    // the product cannot overflow.
    const uint64_t rawbytes = uint64_t{width} * height * png_get_channels(png, info) * static_cast<uint64_t>(depth) / 8;
    if (rawbytes / kDeflateLargestRatio > filesize) return -1;

    const bool foreign = png_get_valid(png, info, PNG_INFO_iCCP) != 0 ||
                         (png_get_valid(png, info, PNG_INFO_sRGB) == 0 && !pngchunksdescribesrgb(png, info));
    if (foreign && colours == PngColours::Decline) return 0;
    const bool alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    layout->width = width;
    layout->height = height;
    layout->interlaced = interlace != PNG_INTERLACE_NONE;

    if (foreign && colours == PngColours::Convert) {
        // Every sample at 16 bits, transparency (tRNS too) as an alpha
        // channel, grey kept apart from colour for a grey profile's sake.
        const bool grey = (colour & PNG_COLOR_MASK_COLOR) == 0 && png_get_valid(png, info, PNG_INFO_iCCP) != 0;
        *conversion = pngcolour(png, info, grey);
        png_set_expand(png);
        png_set_expand_16(png);
        if ((colour & PNG_COLOR_MASK_COLOR) == 0 && !grey) png_set_gray_to_rgb(png);
        if (!alpha) png_set_filler(png, 0xFFFF, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * (grey ? 4 : 8)) return -1;
        layout->wide = true;
        layout->alpha = true;
        layout->managed = true;
        layout->greyrows = grey;
        layout->colour = (*conversion)->usable() ? conversion->get() : nullptr;
        return 1;
    }

    const bool wide = depth == 16;

    // Palette, low bit depths and tRNS become 8-bit (or 16-bit) RGBA.
    png_set_expand(png);
    if ((colour & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if (!alpha) png_set_filler(png, wide ? 0xFFFF : 0xFF, PNG_FILLER_AFTER);
    // 8-bit rows come as B, G, R, A bytes: on a little-endian machine that
    // is the 32-bit word 0xAARRGGBB of the platform picture.
    // libpng puts the passes of an interlaced 8-bit picture together in
    // the picture itself. 16-bit pictures are narrowed a row at a time, so
    // their passes come as they are stored and pngrows places each pixel.
    if (!wide) {
        png_set_bgr(png);
        png_set_interlace_handling(png);
    }
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * (wide ? 8 : 4)) return -1;
    layout->wide = wide;
    layout->alpha = alpha;
    return 1;
}

// Narrows and premultiplies a row of 16-bit R, G, B, A into pixels, after
// converting its colours to sRGB where the picture needs it.
void pngwiderow(const PngLayout* layout, const uint8_t* in, uint32_t* out, size_t count)
{
    if (layout->managed) {
        if (layout->colour != nullptr) {
            layout->colour->convert(in, layout->srgbrow, count);
            in = layout->srgbrow;
        } else if (layout->greyrows) {
            // Grey and alpha to R, G, B, A, samples unchanged.
            uint8_t* o = layout->srgbrow;
            for (size_t i = 0; i < count; ++i, o += 8) {
                const uint8_t* p = in + 4 * i;
                o[0] = o[2] = o[4] = p[0];
                o[1] = o[3] = o[5] = p[1];
                o[6] = p[2];
                o[7] = p[3];
            }
            in = layout->srgbrow;
        }
        pixelsfromrgba16(in, out, count);
    } else if (layout->alpha) {
        pixelsfromrgba16(in, out, count);
    } else {
        pixelsfromrgbx16(in, out, count);
    }
}

// Decodes the rows into pixels (width x height words); 16-bit rows pass
// through widerow (width x 8 bytes), passes of interlaced 16-bit pictures
// through passrow (width words). Returns 1 or -1.
int pngrows(png_structp png, png_infop info, const PngLayout* layout, uint32_t* pixels, uint8_t* widerow,
            uint32_t* passrow)
{
    if (setjmp(png_jmpbuf(png))) return -1;
    const size_t width = layout->width;
    if (layout->wide && layout->interlaced) {
        // Adam7: each of the seven passes holds every step-th pixel of
        // every step-th row; libpng skips passes without pixels.
        for (int pass = 0; pass < 7; ++pass) {
            const png_uint_32 columns = PNG_PASS_COLS(layout->width, pass);
            const png_uint_32 rows = PNG_PASS_ROWS(layout->height, pass);
            if (columns == 0 || rows == 0) continue;
            const size_t x0 = PNG_PASS_START_COL(pass), dx = size_t{1} << PNG_PASS_COL_SHIFT(pass);
            const size_t y0 = PNG_PASS_START_ROW(pass), dy = size_t{1} << PNG_PASS_ROW_SHIFT(pass);
            for (png_uint_32 r = 0; r < rows; ++r) {
                png_read_row(png, widerow, nullptr);
                pngwiderow(layout, widerow, passrow, columns);
                uint32_t* row = pixels + (y0 + r * dy) * width;
                for (png_uint_32 c = 0; c < columns; ++c) row[x0 + c * dx] = passrow[c];
            }
        }
    } else if (layout->wide) {
        for (uint32_t y = 0; y < layout->height; ++y) {
            png_read_row(png, widerow, nullptr);
            pngwiderow(layout, widerow, pixels + y * width, width);
        }
    } else {
        const int passes = layout->interlaced ? 7 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            for (uint32_t y = 0; y < layout->height; ++y) {
                uint32_t* row = pixels + y * width;
                png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
                // Every row is complete once the last pass has reached it
                // (rows of no pass after the sixth were complete before),
                // so it is premultiplied while it is still in the cache.
                if (layout->alpha && pass == passes - 1) premultiplypixels(row, width);
            }
        }
    }
    return 1;
}

// Reads the chunks after the image data up to the end chunk. Returns 1 or -1.
int pngend(png_structp png)
{
    if (setjmp(png_jmpbuf(png))) return -1;
    png_read_end(png, nullptr);
    return 1;
}

// Owns libpng's structures for the caller of pngstart and pngrows, reading
// from source. Any chunk libpng keeps (ICC profile, Exif, palettes) may
// take at most 8 MB, libpng's usual limit.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    explicit PngReader(PngSource* source)
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngerror, pngwarning);
        if (png == nullptr) return;
        info = png_create_info_struct(png);
        png_set_chunk_malloc_max(png, 8000000);
        png_set_read_fn(png, source, pngread);
    }
    ~PngReader() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    bool ready() const { return png != nullptr && info != nullptr; }
};

// Allocates the picture for the layout pngstart set and decodes its rows
// into it. Returns false (the picture left empty) for a file that fails.
bool pngdecode(const PngReader& reader, PngLayout layout, PlatformPicture& picture)
{
    ByteArray widerow(layout.wide ? static_cast<size_t>(layout.width) * 8 : 0);
    ByteArray srgbrow(layout.managed ? static_cast<size_t>(layout.width) * 8 : 0);
    std::vector<uint32_t> passrow(layout.wide && layout.interlaced ? layout.width : 0);
    layout.srgbrow = srgbrow.data();
    picture.Width = layout.width;
    picture.Height = layout.height;
    allocatepixels(picture);
    if (pngrows(reader.png, reader.info, &layout, picture.Pixels.data(), widerow.data(), passrow.data()) < 0) {
        picture = PlatformPicture{};
        return false;
    }
    return true;
}

}  // namespace

namespace {

// Decodes the whole file (into pixels thrown away) and reads it to its end
// chunk, as the general decoder will. The general decoder's PNG reader
// prints libpng's errors to standard error, past every handler, so a file
// it is to be given is first proven to read without an error here, where
// errors are quiet; a file that fails is refused as the general decoder
// would have refused it.
bool pngreadssoundly(const ByteArray& bytes)
{
    PngSource source{bytes.data(), bytes.size(), 0};
    PngReader reader(&source);
    PngLayout layout{};
    PlatformPicture scratch;
    std::unique_ptr<WideColourToSrgb> colour;
    return reader.ready() &&
           pngstart(reader.png, reader.info, bytes.size(), &layout, PngColours::Ignore, &colour) == 1 &&
           pngdecode(reader, layout, scratch) && pngend(reader.png) == 1;
}

// Decodes a PNG file the way colours says: Decline may return Declined,
// the others return Decoded or Failed.
DirectDecode pngdecodefile(const ByteArray& bytes, PlatformPicture& picture, PngColours colours)
{
    static_assert(std::endian::native == std::endian::little, "8-bit rows are read as little-endian words");
    PngSource source{bytes.data(), bytes.size(), 0};
    PngReader reader(&source);
    if (!reader.ready()) return DirectDecode::Failed;
    // Text chunks are of no use here and are skipped unread, so a lying
    // length cannot make libpng allocate for them. The chunks after the
    // image data are not read at all: the picture is complete by then, as a
    // file cut short there shows.
    static const png_byte kText[] = "tEXt\0zTXt\0iTXt";
    png_set_keep_unknown_chunks(reader.png, PNG_HANDLE_CHUNK_NEVER, kText, 3);
    PngLayout layout{};
    std::unique_ptr<WideColourToSrgb> colour;
    const int start = pngstart(reader.png, reader.info, bytes.size(), &layout, colours, &colour);
    if (start < 0) return DirectDecode::Failed;
    if (start == 0) return pngreadssoundly(bytes) ? DirectDecode::Declined : DirectDecode::Failed;
    return pngdecode(reader, layout, picture) ? DirectDecode::Decoded : DirectDecode::Failed;
}

}  // namespace

bool ispngfile(const ByteArray& bytes) { return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0; }

DirectDecode platformdecodepngdirect(const ByteArray& bytes, PlatformPicture& picture)
{
    if (!ispngfile(bytes)) return DirectDecode::Declined;
    return pngdecodefile(bytes, picture, PngColours::Decline);
}

std::optional<PlatformPicture> platformdecodepng(const ByteArray& bytes)
{
    PlatformPicture picture;
    if (!ispngfile(bytes) || pngdecodefile(bytes, picture, PngColours::Convert) != DirectDecode::Decoded) {
        return std::nullopt;
    }
    return picture;
}

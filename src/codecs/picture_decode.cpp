#include "codecs/picture_decode.h"

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "codecs/picture_formats.h"
#include "tools/checked.h"

namespace {

bool consistent(const PlatformPicture& picture)
{
    return picture.Width > 0 && picture.Height > 0 && picture.Width <= INT32_MAX && picture.Height <= INT32_MAX &&
           picture.Width <= kPlatformLargestPicturePixels / picture.Height &&
           picture.Pixels.size() == static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height);
}

// A premultiplied pixel as straight red, green, blue, alpha bytes: each
// colour is colour x 255 / alpha, rounded, so that premultiplying again
// gives the pixel back.
void straightrgba(uint32_t p, uint8_t* out)
{
    const uint32_t a = p >> 24;
    uint32_t c[3] = {(p >> 16) & 255, (p >> 8) & 255, p & 255};
    for (int k = 0; k < 3; ++k) {
        uint32_t v = a == 255 ? c[k] : a == 0 ? 0 : (c[k] * 255 + a / 2) / a;
        out[k] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
    out[3] = static_cast<uint8_t>(a);
}

// --- PNG through libpng ------------------------------------------------------

void pngappend(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<ByteArray*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void pngflush(png_structp) {}
[[noreturn]] void pngfail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngquiet(png_structp, png_const_charp) {}

// Writes the rows under a setjmp; holds no objects with destructors, so a
// longjmp out of libpng crosses nothing that needs cleaning up.
bool pngwrite(png_structp png, png_infop info, const PlatformPicture* picture, uint8_t* row)
{
    if (setjmp(png_jmpbuf(png))) return false;
    const auto width = static_cast<png_uint_32>(picture->Width);
    png_set_IHDR(png, info, width, static_cast<png_uint_32>(picture->Height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int64_t y = 0; y < picture->Height; ++y) {
        const uint32_t* in = picture->Pixels.data() + static_cast<size_t>(y) * width;
        for (png_uint_32 x = 0; x < width; ++x) straightrgba(in[x], row + 4 * x);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

// --- TIFF through libtiff, into memory ---------------------------------------

struct TiffSink {
    ByteArray bytes;
    uint64_t at = 0;
};

tmsize_t sinkread(thandle_t, void*, tmsize_t) { return 0; }
tmsize_t sinkwrite(thandle_t handle, void* data, tmsize_t length)
{
    auto* sink = static_cast<TiffSink*>(handle);
    if (length < 0) return -1;
    const auto end = checkedsum(static_cast<int64_t>(sink->at), length);
    if (!end) return -1;
    if (*end > sink->bytes.size()) sink->bytes.resize(static_cast<size_t>(*end));
    std::memcpy(sink->bytes.data() + sink->at, data, static_cast<size_t>(length));
    sink->at = *end;
    return length;
}
toff_t sinkseek(thandle_t handle, toff_t offset, int whence)
{
    auto* sink = static_cast<TiffSink*>(handle);
    uint64_t base = whence == SEEK_CUR ? sink->at : whence == SEEK_END ? sink->bytes.size() : 0;
    sink->at = base + offset;
    if (sink->at > sink->bytes.size()) sink->bytes.resize(static_cast<size_t>(sink->at));
    return sink->at;
}
int sinkclose(thandle_t) { return 0; }
toff_t sinksize(thandle_t handle) { return static_cast<TiffSink*>(handle)->bytes.size(); }
int sinkmap(thandle_t, void**, toff_t*) { return 0; }
void sinkunmap(thandle_t, void*, toff_t) {}
int sinkquiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

std::optional<PlatformPicture> platformdecodepicture(const ByteArray& bytes)
{
    if (bytes.empty()) return std::nullopt;
    const PictureFormat* format = picturefileformat(bytes);
    if (format == nullptr) return std::nullopt;
    return format->Decode(bytes);
}

ByteArray platformencodepng(const PlatformPicture& picture)
{
    if (!consistent(picture)) return {};
    ByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngfail, pngquiet);
    if (png == nullptr) return {};
    png_infop info = png_create_info_struct(png);
    ByteArray row(static_cast<size_t>(picture.Width) * 4);
    bool written = false;
    if (info != nullptr) {
        png_set_write_fn(png, &out, pngappend, pngflush);
        written = pngwrite(png, info, &picture, row.data());
    }
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    if (!written) return {};
    return out;
}

// Associated alpha, so the premultiplied pixels are stored exactly as they
// are; LZW compressed, one strip of about 64 KiB a time.
ByteArray platformencodetiff(const PlatformPicture& picture)
{
    if (!consistent(picture)) return {};
    TiffSink sink;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return {};
    TIFFOpenOptionsSetErrorHandlerExtR(options, sinkquiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, sinkquiet, nullptr);
    TIFF* tif = TIFFClientOpenExt("picture", "wm", &sink, sinkread, sinkwrite, sinkseek, sinkclose, sinksize, sinkmap,
                                  sinkunmap, options);
    TIFFOpenOptionsFree(options);
    if (tif == nullptr) return {};
    const auto width = static_cast<uint32_t>(picture.Width);
    const auto height = static_cast<uint32_t>(picture.Height);
    const uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, std::max<uint32_t>(1, 16384 / width));
    ByteArray row(static_cast<size_t>(width) * 4);
    bool ok = true;
    for (uint32_t y = 0; y < height && ok; ++y) {
        const uint32_t* in = picture.Pixels.data() + static_cast<size_t>(y) * width;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = in[x];
            row[4 * x] = static_cast<uint8_t>(p >> 16);
            row[4 * x + 1] = static_cast<uint8_t>(p >> 8);
            row[4 * x + 2] = static_cast<uint8_t>(p);
            row[4 * x + 3] = static_cast<uint8_t>(p >> 24);
        }
        ok = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
    }
    TIFFClose(tif);
    if (!ok) return {};
    return std::move(sink.bytes);
}

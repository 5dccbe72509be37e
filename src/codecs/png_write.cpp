// The one PNG writer, through libpng. libpng reports errors by longjmp, so
// the routine that calls it under setjmp keeps only plain values on its
// stack; every C++ object it needs lives in a job record owned by the
// caller, and the rows are filled by the caller's Fill between the calls
// into libpng, never from inside one.

#include <png.h>

#include <csetjmp>

#include "codecs/png_codec.h"

namespace {

struct PngWriteJob {
    const SampleRows* Rows = nullptr;
    ByteArray Out;
    ByteArray Row;     // one row of samples
    ByteArray Packed;  // the same row packed to 1 or 4 bits
    bool Failed = false;
};

void pngWriteError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void pngWriteWarning(png_structp, png_const_charp) {}

void pngWriteBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* job = static_cast<PngWriteJob*>(png_get_io_ptr(png));
    try {
        job->Out.insert(job->Out.end(), data, data + length);
    } catch (...) {
        job->Failed = true;
    }
    if (job->Failed) png_error(png, "out of memory");
}

void pngWriteFlush(png_structp) {}

// The colour type and bit depth of each kind of rows.
void pngKindOf(SampleKind kind, int& colorType, int& depth)
{
    depth = 8;
    switch (kind) {
    case SampleKind::Bilevel:
        colorType = PNG_COLOR_TYPE_GRAY;
        depth = 1;
        break;
    case SampleKind::Indexed16:
        colorType = PNG_COLOR_TYPE_PALETTE;
        depth = 4;
        break;
    case SampleKind::Grey: colorType = PNG_COLOR_TYPE_GRAY; break;
    case SampleKind::GreyAlpha: colorType = PNG_COLOR_TYPE_GRAY_ALPHA; break;
    case SampleKind::Rgb: colorType = PNG_COLOR_TYPE_RGB; break;
    case SampleKind::Rgba: colorType = PNG_COLOR_TYPE_RGB_ALPHA; break;
    }
}

// Writes the whole file into job.Out; false when libpng failed. Only plain
// values live on this stack frame (see the top of the file).
bool pngEncode(PngWriteJob& job)
{
    const SampleRows& s = *job.Rows;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, pngWriteError, pngWriteWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &job, pngWriteBytes, pngWriteFlush);
    // libpng refuses rows of more than a million pixels unless told; the
    // picture's size is bounded already (samplerowswritable).
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    int colorType = PNG_COLOR_TYPE_GRAY, depth = 8;
    pngKindOf(s.Kind, colorType, depth);
    png_set_IHDR(png, info, static_cast<png_uint_32>(s.Width), static_cast<png_uint_32>(s.Rows * s.Repeat), depth,
                 colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[16];
        for (int i = 0; i < 16; ++i) {
            palette[i].red = static_cast<png_byte>(s.Palette[i] >> 16);
            palette[i].green = static_cast<png_byte>(s.Palette[i] >> 8);
            palette[i].blue = static_cast<png_byte>(s.Palette[i]);
        }
        png_set_PLTE(png, info, palette, 16);
    }
    png_write_info(png, info);
    const bool packed = depth < 8;
    for (int64_t y = 0; y < s.Rows; ++y) {
        s.Fill(y, job.Row.data());
        if (packed) packsamples(job.Row.data(), s.Width, depth, job.Packed.data());
        png_bytep bytes = packed ? job.Packed.data() : job.Row.data();
        for (int64_t k = 0; k < s.Repeat; ++k) png_write_row(png, bytes);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A premultiplied pixel as straight red, green, blue, alpha bytes: each
// colour is colour x 255 / alpha, rounded, so that premultiplying again
// gives the pixel back.
void pngStraightRgba(uint32_t p, uint8_t* out)
{
    const uint32_t a = p >> 24;
    const uint32_t c[3] = {(p >> 16) & 255, (p >> 8) & 255, p & 255};
    for (int k = 0; k < 3; ++k) {
        const uint32_t v = a == 255 ? c[k] : a == 0 ? 0 : (c[k] * 255 + a / 2) / a;
        out[k] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
    out[3] = static_cast<uint8_t>(a);
}

}  // namespace

ByteArray pngencoderows(const SampleRows& rows)
{
    if (!samplerowswritable(rows) || rows.Premultiplied) return {};
    PngWriteJob job;
    job.Rows = &rows;
    job.Row.resize(static_cast<size_t>(rows.Width * samplecount(rows.Kind)));
    job.Packed.resize(static_cast<size_t>((rows.Width * 4 + 7) / 8));
    if (!pngEncode(job) || job.Failed) return {};
    return std::move(job.Out);
}

ByteArray platformencodepng(const PlatformPicture& picture)
{
    if (!platformpictureconsistent(picture)) return {};
    SampleRows rows;
    rows.Kind = SampleKind::Rgba;
    rows.Width = picture.Width;
    rows.Rows = picture.Height;
    rows.Fill = [&picture](int64_t y, uint8_t* out) {
        const uint32_t* in = picture.Pixels.data() + static_cast<size_t>(y * picture.Width);
        for (int64_t x = 0; x < picture.Width; ++x) pngStraightRgba(in[x], out + 4 * x);
    };
    return pngencoderows(rows);
}

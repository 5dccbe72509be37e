// PNG files through libpng. libpng reports errors by longjmp, so the routine
// that calls it keeps only plain values on its stack; every C++ object it
// needs lives in a job record owned by the caller.

#include "graphics/export_png.h"

#include <png.h>

#include <csetjmp>

#include "graphics/export_rows.h"
#include "records/palette.h"
#include "tools/log.h"

namespace {

struct PngJob {
    const exportrows::Source* Source = nullptr;
    ByteArray Out;
    ByteArray Row;     // one row of samples
    ByteArray Packed;  // the same row packed to 1 or 4 bits
};

void onerror(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void onwarning(png_structp, png_const_charp) {}

void onwrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        job->Out.insert(job->Out.end(), data, data + length);
    } catch (...) {
        failed = true;
    }
    if (failed) png_error(png, "out of memory");
}

void onflush(png_structp) {}

// Writes the whole file into job.Out; false when libpng failed. Only plain
// values live on this stack frame (see the top of the file).
bool encode(PngJob& job)
{
    const exportrows::Source& s = *job.Source;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, onerror, onwarning);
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
    png_set_write_fn(png, &job, onwrite, onflush);
    // libpng refuses rows of more than a million pixels unless told; the
    // picture's size is already bounded (exportrows::kLargestPixels).
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);

    int colorType = PNG_COLOR_TYPE_GRAY;
    int depth = 8;
    switch (s.Base) {
    case g_FormatMonochrome: depth = 1; break;
    case g_Format16Color:
        colorType = PNG_COLOR_TYPE_PALETTE;
        depth = 4;
        break;
    case g_FormatGrey: break;
    case g_FormatAGrey: colorType = PNG_COLOR_TYPE_GRAY_ALPHA; break;
    case g_FormatRGBColor: colorType = PNG_COLOR_TYPE_RGB; break;
    case g_FormatARGBColor: colorType = PNG_COLOR_TYPE_RGB_ALPHA; break;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(s.OutWidth), static_cast<png_uint_32>(s.OutHeight), depth,
                 colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[16];
        for (int i = 0; i < 16; ++i) {
            palette[i].red = g_PaletteRed[i];
            palette[i].green = g_PaletteGreen[i];
            palette[i].blue = g_PaletteBlue[i];
        }
        png_set_PLTE(png, info, palette, 16);
    }
    // No colour space chunk: untagged pixels are taken as sRGB by viewers
    // and by the picture import alike, so they come back unchanged.
    png_write_info(png, info);

    const bool packed = depth < 8;
    for (int64_t y = 0; y < s.Height; ++y) {
        exportrows::row(s, y, job.Row.data());
        if (packed) exportrows::pack(job.Row.data(), s.OutWidth, depth, job.Packed.data());
        png_bytep bytes = packed ? job.Packed.data() : job.Row.data();
        for (int64_t k = 0; k < s.ScaleY; ++k) png_write_row(png, bytes);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

ByteArray g_GraphicToPNG(const g_Graphic& graphic)
{
    const std::optional<exportrows::Source> source = exportrows::prepare(graphic, "g_GraphicToPNG");
    if (!source) return {};
    PngJob job;
    job.Source = &*source;
    job.Row.resize(static_cast<size_t>(source->OutWidth * exportrows::samples(source->Base)));
    job.Packed.resize(static_cast<size_t>((source->OutWidth * 4 + 7) / 8));
    if (!encode(job)) {
        kplog("g_GraphicToPNG: PNG could not be written.");
        return {};
    }
    return std::move(job.Out);
}

// Pictures written as PNG, BMP and TIFF: every base format and every format
// code with layers, at several scales, read back through the picture import
// (the path of "Bild konvertieren…") and through a second decoder (libpng,
// libtiff, ImageMagick for BMP), each compared with the graphic's aRGB
// pixels scaled as the windows show them.

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

#include "graphics/compression.h"
#include "graphics/convert.h"
#include "graphics/export_bmp.h"
#include "graphics/export_png.h"
#include "graphics/export_tiff.h"
#include "graphics/graphics_testing.h"
#include "graphics/import_bmp.h"
#include "graphics/platform_image.h"
#include "codecs/picture_decode.h"
#include "support/testing.h"
#include "tools/files.h"
#include "tools/log.h"

namespace {

using Writer = ByteArray (*)(const g_Graphic&);

struct Kind {
    const char* Name;
    Writer Write;
};
const Kind kKinds[] = {{"PNG", g_GraphicToPNG}, {"BMP", g_GraphicToBMP}, {"TIFF", g_GraphicToTIFF}};

// x * a / 255 rounded: how a decoder premultiplies a straight colour.
uint8_t premultiply(uint32_t x, uint32_t a) { return static_cast<uint8_t>((x * a + 127) / 255); }

// Pixels of a base format as the picture import would have made them: every
// colour byte of the alpha formats at most its alpha (premultiplied), with
// alpha 0, 255 and values between all present.
ByteArray pixelsFor(int64_t base, int64_t count, uint32_t seed, bool uniformAlpha)
{
    std::mt19937 rng(seed);
    ByteArray data = randomPixels(rng, base, count, false, uniformAlpha);
    const int64_t bpp = testBytesPerPixel(base);
    if (base == 4 || base == 5) {
        for (int64_t i = 0; i < count; ++i) {
            uint8_t* p = data.data() + i * bpp;
            if (!uniformAlpha && i % 7 == 0) p[0] = 0;
            if (!uniformAlpha && i % 7 == 1) p[0] = 255;
            for (int64_t c = 1; c < bpp; ++c) p[c] = static_cast<uint8_t>(p[0] == 0 ? 0 : p[c] % (p[0] + 1));
        }
    }
    return data;
}

// The aRGB pixels a window shows for the graphic: g_Convert to aRGB, each
// pixel repeated sx x sy times.
g_Graphic shown(const g_Graphic& graphic)
{
    LogCapture quiet;
    const g_Graphic argb = g_Convert(graphic, g_DestinationARGBColor);
    const int64_t sx = argb.ScaleWidth == 0 ? 16 : argb.ScaleWidth;
    const int64_t sy = argb.ScaleHeight == 0 ? 16 : argb.ScaleHeight;
    g_Graphic out = makeGraphic(g_FormatARGBColor, argb.Width * sx, argb.Height * sy, {});
    for (int64_t y = 0; y < out.Height; ++y)
        for (int64_t x = 0; x < out.Width; ++x) {
            const uint8_t* p = argb.Data.data() + 4 * ((y / sy) * argb.Width + x / sx);
            out.Data.insert(out.Data.end(), p, p + 4);
        }
    return out;
}

g_Graphic imported(const ByteArray& bytes) { return g_NSImageToGraphic(platformdecodepicture(bytes)); }

// --- Second decoders --------------------------------------------------------

// libpng's simplified reader: straight RGBA, premultiplied here.
ByteArray decodeWithLibpng(const ByteArray& bytes, int64_t& width, int64_t& height)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    image.format = PNG_FORMAT_ARGB;
    ByteArray out(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) return {};
    width = image.width;
    height = image.height;
    for (size_t i = 0; i < out.size(); i += 4)
        for (int c = 1; c < 4; ++c) out[i + c] = premultiply(out[i + c], out[i]);
    return out;
}

int quietTiff(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// libtiff's RGBA reader, which premultiplies unassociated alpha itself.
ByteArray decodeWithLibtiff(const ByteArray& bytes, int64_t& width, int64_t& height, uint16_t& bits, uint16_t& samples,
                            uint16_t& photometric)
{
    const std::string path = makeTempFolder() + "/x.tif";
    if (setbinarytofile(path, bytes) != 0) return {};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietTiff, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quietTiff, nullptr);
    TIFF* tif = TIFFOpenExt(path.c_str(), "r", options);
    TIFFOpenOptionsFree(options);
    if (tif == nullptr) return {};
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    std::vector<uint32_t> raster(static_cast<size_t>(w) * h);
    const int ok = TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0);
    TIFFClose(tif);
    if (!ok) return {};
    width = w;
    height = h;
    ByteArray out;
    for (uint32_t p : raster) {
        out.push_back(static_cast<uint8_t>(TIFFGetA(p)));
        out.push_back(static_cast<uint8_t>(TIFFGetR(p)));
        out.push_back(static_cast<uint8_t>(TIFFGetG(p)));
        out.push_back(static_cast<uint8_t>(TIFFGetB(p)));
    }
    return out;
}

// ImageMagick (installed by scripts/install-deps.sh): straight RGBA bytes of
// the file, premultiplied here.
ByteArray decodeWithImageMagick(const ByteArray& bytes)
{
    const std::string path = makeTempFolder() + "/x.bmp";
    if (setbinarytofile(path, bytes) != 0) return {};
    FILE* pipe = popen(("convert 'bmp:" + path + "' -depth 8 rgba:- 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return {};
    ByteArray rgba;
    uint8_t buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) rgba.insert(rgba.end(), buffer, buffer + n);
    pclose(pipe);
    ByteArray out;
    for (size_t i = 0; i + 4 <= rgba.size(); i += 4) {
        const uint8_t a = rgba[i + 3];
        out.push_back(a);
        for (int c = 0; c < 3; ++c) out.push_back(premultiply(rgba[i + c], a));
    }
    return out;
}

// --- Cases --------------------------------------------------------------------

struct Case {
    int64_t Format;  // the code the graphic carries when written
    int64_t ScaleWidth, ScaleHeight;
};

// The graphic of a case: 7 x 5 pixels of its base format (an odd width, so
// packed rows end in a partial byte), with the layers of its code applied.
g_Graphic graphicFor(const Case& c)
{
    const int64_t base = c.Format % 10;
    const int64_t layers = c.Format % 100;  // packing +10, run-length +20
    const bool packed = (layers / 10) % 2 == 1;
    g_Graphic g = makeGraphic(base, 7, 5, pixelsFor(base, 35, static_cast<uint32_t>(c.Format + 7), packed));
    g.ScaleWidth = c.ScaleWidth;
    g.ScaleHeight = c.ScaleHeight;
    LogCapture quiet;
    if (packed) g = g_Pack(g);
    if (layers >= 20) g = g_CompressRLE(g);
    if (c.Format >= 100) g = g_CompressLZW(g);
    return g;
}

std::string label(const Kind& kind, const Case& c)
{
    return std::string(kind.Name) + " of format " + std::to_string(c.Format) + " at " + std::to_string(c.ScaleWidth) +
           " x " + std::to_string(c.ScaleHeight);
}

std::vector<Case> everyCase()
{
    std::vector<Case> cases;
    // Every base format at scale 1, at an uneven scale and at 16 (stored as 0).
    for (int64_t base = 0; base <= 5; ++base) {
        cases.push_back({base, 1, 1});
        cases.push_back({base, 3, 2});
        cases.push_back({base, 0, 1});
    }
    // Every code with layers.
    for (int64_t code : {10,  11,  14,  15,  20,  21,  22,  23,  24,  25,  30,  31,  34,  35,  100, 101, 102,
                         103, 104, 105, 110, 111, 114, 115, 120, 121, 122, 123, 124, 125, 130, 131, 134, 135})
        cases.push_back({code, 2, 1});
    return cases;
}

TEST(ExportGraphic, EveryFormatAndLayerComesBackThroughThePictureImport)
{
    for (const Case& c : everyCase()) {
        const g_Graphic g = graphicFor(c);
        ASSERT_EQ(g.Format, c.Format) << "the fixture could not build the code";
        const g_Graphic expected = shown(g);
        for (const Kind& kind : kKinds) {
            LogCapture log;
            const ByteArray file = kind.Write(g);
            ASSERT_FALSE(file.empty()) << label(kind, c);
            // Nothing but the line g_UnPack writes for a packed alpha format.
            for (const std::string& line : log.lines())
                EXPECT_EQ(line.rfind("g_UnPack: Transparency = ", 0), 0u) << label(kind, c) << ": " << line;
            const g_Graphic back = imported(file);
            EXPECT_EQ(back.Width, expected.Width) << label(kind, c);
            EXPECT_EQ(back.Height, expected.Height) << label(kind, c);
            EXPECT_EQ(back.Data, expected.Data) << label(kind, c);
        }
    }
}

TEST(ExportGraphic, SecondDecodersSeeTheSamePixels)
{
    for (const Case& c : everyCase()) {
        if (c.Format > 5 && c.Format != 135) continue;  // the layers are covered above
        LogCapture quiet;
        const g_Graphic g = graphicFor(c);
        const g_Graphic expected = shown(g);
        int64_t w = 0, h = 0;
        EXPECT_EQ(decodeWithLibpng(g_GraphicToPNG(g), w, h), expected.Data) << "libpng, " << label(kKinds[0], c);
        EXPECT_EQ(w, expected.Width);
        EXPECT_EQ(h, expected.Height);
        uint16_t bits = 0, samples = 0, photometric = 0;
        EXPECT_EQ(decodeWithLibtiff(g_GraphicToTIFF(g), w, h, bits, samples, photometric), expected.Data)
            << "libtiff, " << label(kKinds[2], c);
        EXPECT_EQ(w, expected.Width);
        // ImageMagick starts a process each time: one scale is enough there.
        if (c.ScaleWidth == 3) {
            EXPECT_EQ(decodeWithImageMagick(g_GraphicToBMP(g)), expected.Data)
                << "ImageMagick, " << label(kKinds[1], c);
        }
    }
}

// Each base format is written in its own kind of file, not widened to RGBA.
TEST(ExportGraphic, EachFormatInItsOwnKind)
{
    const struct {
        int64_t Base;
        int PngDepth, PngColorType;
        uint16_t TiffBits, TiffSamples, TiffPhotometric;
        int BmpBits;
    } kinds[] = {
        {0, 1, PNG_COLOR_TYPE_GRAY, 1, 1, PHOTOMETRIC_MINISBLACK, 1},
        {1, 4, PNG_COLOR_TYPE_PALETTE, 4, 1, PHOTOMETRIC_PALETTE, 4},
        {2, 8, PNG_COLOR_TYPE_GRAY, 8, 1, PHOTOMETRIC_MINISBLACK, 8},
        {3, 8, PNG_COLOR_TYPE_RGB, 8, 3, PHOTOMETRIC_RGB, 24},
        {4, 8, PNG_COLOR_TYPE_GRAY_ALPHA, 8, 4, PHOTOMETRIC_RGB, 32},
        {5, 8, PNG_COLOR_TYPE_RGB_ALPHA, 8, 4, PHOTOMETRIC_RGB, 32},
    };
    for (const auto& k : kinds) {
        const g_Graphic g = graphicFor({k.Base, 1, 1});
        const ByteArray png = g_GraphicToPNG(g);
        ASSERT_GT(png.size(), 26u);
        // IHDR follows the 8-byte signature: length, type, width, height,
        // then bit depth (byte 24) and colour type (byte 25).
        EXPECT_EQ(png[24], k.PngDepth) << k.Base;
        EXPECT_EQ(png[25], k.PngColorType) << k.Base;
        int64_t w, h;
        uint16_t bits = 0, samples = 0, photometric = 0;
        decodeWithLibtiff(g_GraphicToTIFF(g), w, h, bits, samples, photometric);
        EXPECT_EQ(bits, k.TiffBits) << k.Base;
        EXPECT_EQ(samples, k.TiffSamples) << k.Base;
        EXPECT_EQ(photometric, k.TiffPhotometric) << k.Base;
        const ByteArray bmp = g_GraphicToBMP(g);
        ASSERT_GT(bmp.size(), 30u);
        EXPECT_EQ(bmp[28], k.BmpBits) << k.Base;
    }
    // The 16-colour PNG carries the system palette: index 1 is the palette's.
    const g_Graphic red = makeGraphic(1, 1, 1, {1});
    EXPECT_EQ(shown(red).Data, imported(g_GraphicToPNG(red)).Data);
}

// The program's own BMP import ("Bitmap 1 und 4 Bit konvertieren…") ignores
// the colour table and takes a 0 bit for white; the files are written so that
// it sees the same picture as every other reader.
TEST(ExportGraphic, OwnBmpImportReadsTheOneAndFourBitFiles)
{
    for (int64_t base : {0, 1}) {
        const g_Graphic g = graphicFor({base, 1, 1});
        LogCapture quiet;
        const g_BMPResult back = g_BMPToGraphic(g_GraphicToBMP(g), false, false);
        EXPECT_EQ(back.Message, "");
        EXPECT_EQ(back.Graphic.Format, base);
        EXPECT_EQ(back.Graphic.Width, 7);
        EXPECT_EQ(back.Graphic.Data, g.Data) << base;
    }
}

// Straight alpha: a half-transparent premultiplied red (128, 64, 0, 0) is
// stored as red 128 at alpha 128; colour bytes above their alpha, which only
// "Grün/Grau --> aGraustufen" makes, are stored as 255.
TEST(ExportGraphic, AlphaIsWrittenStraight)
{
    const g_Graphic g = makeGraphic(5, 3, 1, {128, 64, 0, 0, 0, 0, 0, 0, 50, 200, 10, 50});
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    const ByteArray png = g_GraphicToPNG(g);
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    image.format = PNG_FORMAT_RGBA;
    ByteArray rgba(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
    EXPECT_EQ(rgba, (ByteArray{128, 0, 0, 128, 0, 0, 0, 0, 255, 51, 255, 50}));
}

// A row wider than libpng's default limit of a million pixels (one row of
// 65535 pixels at scale 16) is written; the IHDR holds its width.
TEST(ExportGraphic, RowsOfMoreThanAMillionPixels)
{
    g_Graphic wide = makeGraphic(0, 65535, 1, ByteArray(65535, 1));
    wide.ScaleWidth = 0;
    LogCapture log;
    const ByteArray png = g_GraphicToPNG(wide);
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
    ASSERT_GT(png.size(), 24u);
    const uint32_t width = uint32_t{png[16]} << 24 | uint32_t{png[17]} << 16 | uint32_t{png[18]} << 8 | png[19];
    EXPECT_EQ(width, 65535u * 16u);
}

TEST(ExportGraphic, GraphicsThatCannotBeWrittenGiveOneLine)
{
    g_Graphic shortData = makeGraphic(3, 4, 4, ByteArray(47));
    g_Graphic unknown = makeGraphic(7, 2, 2, ByteArray(4));
    g_Graphic noPixels = makeGraphic(2, 0, 3, ByteArray(1));
    // 16384 x 16384 pixels at scale 2 x 1 would be 2^29 pixels: more than
    // the import reads. The size is refused before the data are looked at.
    g_Graphic huge = makeGraphic(0, 16384, 16384, ByteArray(1));
    huge.ScaleWidth = 2;
    const struct {
        g_Graphic Graphic;
        std::string Line;
    } cases[] = {
        {g_EmptyGraphic(), "No graphic to export."}, {shortData, "Graphic data shorter than its pixels."},
        {unknown, "Illegal graphic format."},        {noPixels, "Graphic without pixels."},
        {huge, "Picture too large to export."},
    };
    for (const auto& c : cases) {
        for (const Kind& kind : kKinds) {
            LogCapture log;
            EXPECT_TRUE(kind.Write(c.Graphic).empty());
            const std::string prefix = std::string(kind.Name) == "PNG"   ? "g_GraphicToPNG: "
                                       : std::string(kind.Name) == "BMP" ? "g_GraphicToBMP: "
                                                                         : "g_GraphicToTIFF: ";
            EXPECT_EQ(log.lines(), std::vector<std::string>{prefix + c.Line}) << kind.Name;
        }
    }
}

}  // namespace

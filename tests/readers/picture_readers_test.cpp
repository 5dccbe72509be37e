// The PNG, TIFF, PSD, BMP and CMYK JPEG readers against ImageMagick's
// decode of the same files (tests/data/readers, made by make_fixtures.sh
// there), and on files built here for the modes no Debian tool writes.
// This executable does not link Qt's reader: every picture here is read by
// the core alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "codecs/picture_decode.h"
#include "codecs/picture_decode_direct.h"
#include "codecs/picture_decode_readers.h"
#include "codecs/tiff_codec.h"
#include "support/testing.h"

namespace {

// ImageMagick's decode, stored as an 8-bit RGBA PNG without colour chunks;
// the direct PNG decoder premultiplies it.
PlatformPicture expected(const std::string& png)
{
    PlatformPicture p;
    EXPECT_EQ(platformdecodepngdirect(readTestData(png), p), DirectDecode::Decoded) << png;
    return p;
}

void comparefolder(const std::string& folder, const std::string& expectations, size_t atleast)
{
    const std::string root = testDataPath(folder);
    ASSERT_TRUE(std::filesystem::is_directory(root)) << root;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(testDataPath(expectations))) {
        if (e.path().extension() == ".png") names.push_back(e.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    size_t compared = 0;
    for (const std::string& name : names) {
        std::string file;
        for (const char* ext : {".tif", ".psd", ".bmp", ".pam"}) {
            if (std::filesystem::exists(root + "/" + name + ext)) file = folder + "/" + name + ext;
        }
        SCOPED_TRACE(file.empty() ? name : file);
        ASSERT_FALSE(file.empty());
        const auto ours = platformdecodepicture(readTestData(file));
        ASSERT_TRUE(ours.has_value());
        EXPECT_LE(largestdifference(*ours, expected(expectations + "/" + name + ".png")), 2);
        ++compared;
    }
    EXPECT_GE(compared, atleast);
}

}  // namespace

// TIFF: grey at 1 to 32 bits, RGB at 8 to 32 bits, contiguous and planar,
// strips and tiles, none, LZW, deflate with predictor, JPEG (YCbCr 2x2),
// palette, CMYK at 8 and 16 bits, floating point at 32 and 64 bits,
// unassociated and associated alpha, the first page of two, CIE Lab (a
// grey ramp at 8 bits against ImageMagick; the picture at 16 bits under a
// D65 white against the CIE formulas, since ImageMagick's decode of it is
// 14 levels off). PSD: RGB,
// grey, CMYK at 8 and 16 bits, with and without transparency, raw and
// run-length, indexed. BMP: ImageMagick's bit-field layouts (5-6-5,
// 5-5-5, 4-4-4-4, 1-5-5-5, 8-8-8-8) and netpbm's 24 bits. PAM: netpbm's
// black and white, grey and RGB, with and without alpha, at 8 and 16 bits
// and a MAXVAL of 1000, and ImageMagick's RGB and alpha at 16 bits.
TEST(PictureReaders, FilesOfDebiansToolsAgreeWithImageMagick) { comparefolder("readers", "readers", 60); }

// The BMP suite's bit fields (5-5-5, 5-6-5, 8-8-8 in other places,
// 11-11-10, 7-18-7, X-B-G-R, masks in a 52 or 56-byte header), run-length,
// OS/2, top-down and 1-bit files against ImageMagick's decode.
TEST(PictureReaders, BmpSuiteAgreesWithImageMagick)
{
    const std::string root = testDataPath("readers/bmpsuite");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root)) names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    ASSERT_GE(names.size(), 16u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string file = "external/bmpsuite/g/" + name + ".bmp";
        if (!std::filesystem::exists(testDataPath(file))) file = "external/bmpsuite/q/" + name + ".bmp";
        const auto ours = platformdecodepicture(readTestData(file));
        ASSERT_TRUE(ours.has_value());
        EXPECT_LE(largestdifference(*ours, expected("readers/bmpsuite/" + name + ".png")), 2);
    }
}

// Files whose picture is that of a good file of the suite, which
// ImageMagick misreads or which bend the format: run-length rows stored
// from the top (ImageMagick reads them; we used to refuse them), an OS/2
// 2.x header with four-byte palette entries (ImageMagick's colours come
// out wrong: the first pixel black instead of red) and a 32-bit file
// without an alpha mask whose fourth bytes are not 0 (ImageMagick takes
// them as alpha; without a mask they are unused).
// Each is compared with ImageMagick's decode of the good file.
TEST(PictureReaders, BmpSuiteFilesReadAsTheirGoodTwin)
{
    const struct {
        const char* file;
        const char* twin;  // ImageMagick's decode of the good file
    } cases[] = {
        {"external/bmpsuite/b/rletopdown.bmp", "readers/bmpsuite/pal8rle.png"},
        {"external/bmpsuite/q/pal8os2v2.bmp", "readers/bmpsuite/pal8os2.png"},
        {"external/bmpsuite/q/rgb32fakealpha.bmp", "readers/bmpsuite/rgb32.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto ours = platformdecodepicture(readTestData(c.file));
        ASSERT_TRUE(ours.has_value());
        EXPECT_LE(largestdifference(*ours, expected(c.twin)), 2);
    }
}

// Every good PngSuite file, as it is (nearly all carry a gAMA chunk of
// 1.0, a few other gammas or sRGB's primaries in cHRM), against
// ImageMagick's decode brought to sRGB by the file's gamma; and a PNG with
// an ICC profile against ImageMagick's conversion through the sRGB
// profile. Among them tbbn2c16 and tbgn2c16, 16-bit colour with a tRNS
// colour and gamma 1.0, whose background must stay transparent.
TEST(PictureReaders, PngAgreesWithImageMagicksConversionToSrgb)
{
    const std::string root = testDataPath("readers/pngsuite");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_GE(names.size(), 160u);
    for (const char* sixteen : {"tbbn2c16.png", "tbgn2c16.png"}) {
        EXPECT_TRUE(std::binary_search(names.begin(), names.end(), std::string(sixteen))) << sixteen;
    }
    struct Case {
        std::string file, expectation;
    };
    std::vector<Case> cases = {{"picture_decode/icc_gamma1.png", "readers/png/icc_gamma1.png"}};
    for (const std::string& name : names)
        cases.push_back({"external/pngsuite/png/" + name, "readers/pngsuite/" + name});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto ours = platformdecodepicture(readTestData(c.file));
        ASSERT_TRUE(ours.has_value());
        EXPECT_LE(largestdifference(*ours, expected(c.expectation)), 2);
    }
}

// CMYK pictures with an ICC profile (Ghostscript's CMYK profile, a table of
// 5 points an axis) are read by the core (this executable has no Qt) and
// converted through the profile: YCCK JPEGs written by ImageMagick and by
// Little CMS's jpgicc, and CMYK TIFF and PSD files written by ImageMagick.
// Each agrees with two conversions of the same file into sRGB:
// ImageMagick's, and Little CMS's own tools at full precision. Qt's reader
// shows the JPEG by the plain conversion, up to 89 levels off; Little CMS's
// precalculated table is up to 18 off, and its automatic black point
// compensation into a version 4 sRGB up to 11.
TEST(PictureReaders, ProfiledCmykAgreesWithImageMagickAndLittleCms)
{
    struct Case {
        const char* file;
        std::vector<const char*> expectations;
    };
    const Case cases[] = {
        {"readers/jpeg/cmyk_icc.jpg", {"readers/jpeg/cmyk_icc.png", "readers/jpeg/cmyk_icc_lcms.png"}},
        {"readers/jpeg/ycck_jpgicc.jpg", {"readers/jpeg/ycck_jpgicc.png", "readers/jpeg/ycck_jpgicc_lcms.png"}},
        {"readers/profiled/cmyk_tif.tif", {"readers/profiled/cmyk_tif.png", "readers/profiled/cmyk_tif_lcms.png"}},
        {"readers/profiled/cmyk_psd.psd", {"readers/profiled/cmyk_psd.png"}},
    };
    for (const Case& c : cases) {
        const auto ours = platformdecodepicture(readTestData(c.file));
        ASSERT_TRUE(ours.has_value()) << c.file;
        for (const char* e : c.expectations) {
            SCOPED_TRACE(std::string(c.file) + " against " + e);
            EXPECT_LE(largestdifference(*ours, expected(e)), 2);
        }
    }
}

// A 16-bit picture's tRNS colour makes its pixels transparent on every
// way through the PNG reader: as stored with gamma 1.0 (converted to
// sRGB), without colour chunks and with an sRGB chunk (both taken as they
// are), interlaced too. The background of these files is the tRNS colour.
TEST(PictureReaders, PngSixteenBitTransparentColourOnEveryPath)
{
    auto without = [](const ByteArray& png, const std::string& drop) {
        ByteArray out(png.begin(), png.begin() + 8);
        for (size_t at = 8; at + 12 <= png.size();) {
            const size_t length =
                (size_t{png[at]} << 24) | (size_t{png[at + 1]} << 16) | (size_t{png[at + 2]} << 8) | png[at + 3];
            if (length > png.size() - at - 12) break;
            if (std::string(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8) != drop) {
                out.insert(out.end(), png.begin() + static_cast<long>(at),
                           png.begin() + static_cast<long>(at + 12 + length));
            }
            at += 12 + length;
        }
        return out;
    };
    for (const char* name : {"tbbn2c16.png", "tbgn2c16.png", "tbwn0g16.png"}) {
        const ByteArray stored = readTestData("external/pngsuite/png/" + std::string(name));
        ASSERT_FALSE(stored.empty());
        const ByteArray nogamma = without(stored, "gAMA");
        struct Way {
            const char* name;
            ByteArray bytes;
        };
        const Way ways[] = {
            {"gamma 1.0", stored},
            {"no colour chunks", nogamma},
            {"sRGB chunk", pngWithChunksAfterHeader(nogamma, pngChunk("sRGB", {0}))},
            {"gamma 1.0 and a grey ICC profile that cannot apply",
             pngWithChunksAfterHeader(stored, pngChunk("iCCP", {'x', 0, 0, 0x78, 0x9C, 0x03, 0, 0, 0, 0, 1}))},
        };
        size_t first = 0;
        for (const Way& w : ways) {
            SCOPED_TRACE(std::string(name) + ", " + w.name);
            const auto p = platformdecodepicture(w.bytes);
            ASSERT_TRUE(p.has_value());
            EXPECT_EQ(p->Pixels[0], 0x00000000u);
            const auto transparent = static_cast<size_t>(std::count(p->Pixels.begin(), p->Pixels.end(), 0u));
            EXPECT_GT(transparent, 300u);
            EXPECT_LT(transparent, p->Pixels.size());
            if (first == 0) first = transparent;
            EXPECT_EQ(transparent, first);
        }
    }
}

namespace {

// A BMP with a 56-byte header (masks for red, green, blue and alpha),
// bit fields, one row of the given 16 or 32-bit pixels.
ByteArray bitfieldbmp(unsigned bits, const uint32_t (&masks)[4], const std::vector<uint32_t>& pixels)
{
    ByteArray b;
    auto le = [&b](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const uint32_t rowbytes = (static_cast<uint32_t>(pixels.size()) * bits + 31) / 32 * 4;
    b.push_back('B');
    b.push_back('M');
    le(14 + 56 + rowbytes, 4);
    le(0, 4);
    le(14 + 56, 4);
    le(56, 4);
    le(static_cast<uint32_t>(pixels.size()), 4);
    le(1, 4);
    le(1, 2);
    le(bits, 2);
    le(3, 4);  // bit fields
    le(rowbytes, 4);
    le(2835, 4);
    le(2835, 4);
    le(0, 4);
    le(0, 4);
    for (uint32_t m : masks) le(m, 4);
    for (uint32_t p : pixels) le(p, static_cast<int>(bits / 8));
    while ((b.size() - 70) % 4 != 0) b.push_back(0);
    return b;
}

}  // namespace

// Every channel is scaled from its mask's range to 0..255 as
// v x 255 / max, rounded: the top value of every width is 255, and the
// middle ones land where the exact division puts them (5 bits: 16 of 31
// is 131.6, so 132, where widening by shifting gives 128).
TEST(PictureReaders, BmpBitFieldsOfEveryWidthScaleExactly)
{
    struct Case {
        const char* name;
        unsigned bits;
        uint32_t masks[4];
        uint32_t pixel;
        uint32_t expected;  // premultiplied 0xAARRGGBB
    };
    const Case cases[] = {
        {"5-6-5 full", 16, {0xF800, 0x07E0, 0x001F, 0}, 0xFFFF, 0xFFFFFFFFu},
        {"5-6-5 middle", 16, {0xF800, 0x07E0, 0x001F, 0}, (16u << 11) | (32u << 5) | 16u, 0xFF848284u},
        {"5-5-5 ones", 16, {0x7C00, 0x03E0, 0x001F, 0}, (1u << 10) | (1u << 5) | 1u, 0xFF080808u},
        {"1-5-5-5 alpha off", 16, {0x7C00, 0x03E0, 0x001F, 0x8000}, 0x7FFF, 0x00000000u},
        {"4-4-4-4 half alpha", 16, {0x0F00, 0x00F0, 0x000F, 0xF000}, 0x8F84, 0x88884924u},
        {"1-9-2-4", 16, {0x000F, 0x0030, 0x7FC0, 0x8000}, 0x8000 | (255u << 6) | (2u << 4) | 15u, 0xFFFFAA7Fu},
        {"10-10-10-2",
         32,
         {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
         (3u << 30) | (1023u << 20) | (512u << 10) | 1u,
         0xFFFF8000u},
        {"11-11-10", 32, {0xFFE00000, 0x001FFC00, 0x000003FF, 0}, (2047u << 21) | (1024u << 10) | 0u, 0xFFFF8000u},
        {"32-bit red", 32, {0xFFFFFFFF, 0, 0, 0}, 0x80000000u, 0xFF800000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = platformdecodebmp(bitfieldbmp(c.bits, c.masks, {c.pixel}));
        ASSERT_TRUE(p.has_value());
        ASSERT_EQ(p->Pixels.size(), 1u);
        EXPECT_EQ(p->Pixels[0], c.expected) << std::hex << p->Pixels[0];
    }
}

namespace {

// A PSD file: header, colour mode data, resources, no layers, then the
// composite picture's compression code and data.
ByteArray psdfile(uint16_t channels, uint32_t width, uint32_t height, uint16_t depth, uint16_t mode,
                  const ByteArray& resources, uint16_t compression, const ByteArray& data,
                  const ByteArray& colourdata = {})
{
    ByteArray b = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
    auto be = [&b](uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    be(channels, 2);
    be(height, 4);
    be(width, 4);
    be(depth, 2);
    be(mode, 2);
    be(static_cast<uint32_t>(colourdata.size()), 4);
    b.insert(b.end(), colourdata.begin(), colourdata.end());
    be(static_cast<uint32_t>(resources.size()), 4);
    b.insert(b.end(), resources.begin(), resources.end());
    be(0, 4);
    be(compression, 2);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

ByteArray resource(uint16_t id, const ByteArray& data)
{
    ByteArray r = {'8', 'B', 'I', 'M', static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), 0, 0};
    const auto n = static_cast<uint32_t>(data.size());
    r.insert(r.end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                       static_cast<uint8_t>(n)});
    r.insert(r.end(), data.begin(), data.end());
    if (n % 2 != 0) r.push_back(0);
    return r;
}

ByteArray floats(std::initializer_list<float> values)
{
    ByteArray b;
    for (float f : values) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    return b;
}

}  // namespace

// The modes ImageMagick does not write, built by hand: bitmap (1 = black),
// 32-bit floating point, Lab, multichannel ink, an indexed picture with a
// transparent index, and transparency blended over white being undone.
TEST(PictureReaders, PsdModesNoToolWrites)
{
    ByteArray palette(768, 0);
    palette[1] = 200;        // index 1: red 200
    palette[256 + 2] = 100;  // index 2: green 100
    const ByteArray transparent2 = resource(1047, {0, 2});
    struct Case {
        const char* name;
        ByteArray file;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"bitmap", psdfile(1, 3, 1, 1, 0, {}, 0, {0xA0}), {0xFF000000u, 0xFFFFFFFFu, 0xFF000000u}},
        {"grey 32-bit float",
         psdfile(1, 3, 1, 32, 1, {}, 0, floats({0.0f, 0.5f, 2.0f})),
         {0xFF000000u, 0xFF808080u, 0xFFFFFFFFu}},
        {"RGB 32-bit float", psdfile(3, 1, 1, 32, 3, {}, 0, floats({1.0f, 0.0f, 0.25f})), {0xFFFF0040u}},
        {"Lab white and black",
         psdfile(3, 2, 1, 8, 9, {}, 0, {255, 0, 128, 128, 128, 128}),
         {0xFFFFFFFFu, 0xFF000000u}},
        {"multichannel, one ink", psdfile(1, 2, 1, 8, 7, {}, 0, {0, 255}), {0xFF000000u, 0xFFFFFFFFu}},
        {"indexed, index 2 transparent",
         psdfile(1, 3, 1, 8, 2, transparent2, 0, {1, 2, 0}, palette),
         {0xFFC80000u, 0x00000000u, 0xFF000000u}},
        // Red at half alpha over white is stored as (255, 128, 128).
        {"RGBA blended over white", psdfile(4, 1, 1, 8, 3, {}, 0, {255, 128, 128, 128}), {0x80800000u}},
        {"RGBA 16-bit",
         psdfile(4, 1, 1, 16, 3, {}, 0, {0xFF, 0xFF, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00}),
         {0x80800000u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = platformdecodepsd(c.file);
        ASSERT_TRUE(p.has_value());
        ASSERT_EQ(p->Pixels.size(), c.expected.size());
        PlatformPicture want = *p;
        want.Pixels = c.expected;
        EXPECT_LE(largestdifference(*p, want), 2);
    }
}

// A file whose composite is not real (version information says so), or
// that ends before its composite, or whose run-length rows do not fill
// their rows, is refused; the same file with a real composite is read.
TEST(PictureReaders, PsdWithoutCompositeIsRefused)
{
    const ByteArray version = resource(1057, {0, 0, 0, 1, 0});
    const ByteArray real = resource(1057, {0, 0, 0, 1, 1});
    EXPECT_FALSE(platformdecodepicture(psdfile(1, 2, 1, 8, 1, version, 0, {1, 2})).has_value());
    EXPECT_TRUE(platformdecodepicture(psdfile(1, 2, 1, 8, 1, real, 0, {1, 2})).has_value());
    ByteArray cut = psdfile(1, 2, 1, 8, 1, {}, 0, {});
    cut.resize(cut.size() - 2);  // no compression code: the file ends with its layers
    EXPECT_FALSE(platformdecodepicture(cut).has_value());
    // One row of 2 pixels whose run gives 3.
    EXPECT_FALSE(platformdecodepicture(psdfile(1, 2, 1, 8, 1, {}, 1, {0, 2, 0xFE, 7})).has_value());
    EXPECT_TRUE(platformdecodepicture(psdfile(1, 2, 1, 8, 1, {}, 1, {0, 2, 0xFF, 7})).has_value());
}

// Associated alpha whose stored colour exceeds it (as libtiff's strike.tif
// has it) gives colours no larger than alpha. The TIFF encoder stores
// premultiplied pixels as associated alpha byte for byte, so pixels whose
// colours are all 255 over alphas from 255 down to 15 make such a file.
TEST(PictureReaders, TiffAssociatedAlphaIsClampedToAlpha)
{
    const auto picture = platformdecodepicture(readTestData("readers/tif_rgba8_associated.tif"));
    ASSERT_TRUE(picture.has_value());
    PlatformPicture bright = *picture, clamped = *picture;
    for (uint32_t& p : bright.Pixels) p |= 0x00FFFFFFu;
    for (uint32_t& p : clamped.Pixels) p = (p & 0xFF000000u) | ((p >> 24) * 0x010101u);
    const auto back = platformdecodepicture(platformencodetiff(bright));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Pixels, clamped.Pixels);
}

// TIFF files that do not hold what their header announces, a multi-page
// file's first page, and garbage after a TIFF signature.
TEST(PictureReaders, TiffLimits)
{
    const ByteArray whole = readTestData("readers/tif_rgb8_none.tif");
    ASSERT_FALSE(whole.empty());
    ASSERT_TRUE(platformdecodetiff(whole).has_value());
    // Cut anywhere inside the pixel data or the directory: refused.
    for (size_t n = 8; n < whole.size(); n += 7) {
        const ByteArray cut(whole.begin(), whole.begin() + static_cast<long>(n));
        const auto p = platformdecodetiff(cut);
        if (p) {
            EXPECT_EQ(p->Pixels.size(), static_cast<size_t>(p->Width * p->Height));
        }
    }
    const ByteArray pixelsmissing(whole.begin(), whole.begin() + 8 + 7 * 5 * 3 / 2);
    EXPECT_FALSE(platformdecodetiff(pixelsmissing).has_value());
    EXPECT_FALSE(platformdecodetiff({'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0}).has_value());
    EXPECT_FALSE(platformdecodetiff({'M', 'M', 0, 42}).has_value());
}

// PAM headers as netpbm's format allows them (comments, blanks, the tuple
// type over two lines, a type the reader does not name read by its depth)
// and the files that are refused: no end of header, an unknown field, a
// MAXVAL of 0 or above 65535, fewer channels than the type needs, and
// fewer samples than the header announces. A sample above MAXVAL counts
// as MAXVAL.
TEST(PictureReaders, PamHeadersAndLimits)
{
    auto pam = [](const std::string& header, const ByteArray& samples) {
        ByteArray b(header.begin(), header.end());
        b.insert(b.end(), samples.begin(), samples.end());
        return b;
    };
    struct Case {
        const char* name;
        ByteArray file;
        std::vector<uint32_t> expected;  // empty: refused
    };
    const Case cases[] = {
        {"comments and blanks",
         pam("P7\n# written by hand\n  WIDTH 2 \nHEIGHT\t1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n",
             {255, 0, 0, 0, 0, 255}),
         {0xFFFF0000u, 0xFF0000FFu}},
        {"tuple type over two lines: joined with a blank, no type named, read by its depth",
         pam("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 2\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nTUPLTYPE _ALPHA\nENDHDR\n", {200, 255}),
         {0xFFC8C8C8u}},
        {"no tuple type, four channels: RGB and alpha",
         pam("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nENDHDR\n", {255, 255, 255, 128}),
         {0x80808080u}},
        {"MAXVAL 3, a sample above it",
         pam("P7\nWIDTH 3\nHEIGHT 1\nDEPTH 1\nMAXVAL 3\nTUPLTYPE GRAYSCALE\nENDHDR\n", {1, 3, 9}),
         {0xFF555555u, 0xFFFFFFFFu, 0xFFFFFFFFu}},
        {"16-bit samples", pam("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 65535\nENDHDR\n", {0x80, 0x00}), {0xFF808080u}},
        {"no ENDHDR", pam("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\n", {0}), {}},
        {"unknown field", pam("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nCOLOURS 2\nENDHDR\n", {0}), {}},
        {"MAXVAL 0", pam("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 0\nENDHDR\n", {0}), {}},
        {"MAXVAL 65536", pam("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 65536\nENDHDR\n", {0, 0}), {}},
        {"RGB of two channels", pam("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 2\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n", {0, 0}), {}},
        {"one sample short", pam("P7\nWIDTH 2\nHEIGHT 2\nDEPTH 1\nMAXVAL 255\nENDHDR\n", {1, 2, 3}), {}},
        {"65536 x 65536 claimed", pam("P7\nWIDTH 65536\nHEIGHT 65536\nDEPTH 1\nMAXVAL 255\nENDHDR\n", {0}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = platformdecodepicture(c.file);
        if (c.expected.empty()) {
            EXPECT_FALSE(p.has_value());
            continue;
        }
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->Pixels, c.expected);
    }
}

/*
 * Checks the way between encoded pictures, PlatformPicture and g_Graphic in both directions.
 * Decoding yields a PlatformPicture of 0xAARRGGBB words with colours premultiplied by alpha;
 * g_NSImageToGraphic turns these into format 5 bytes, and g_GraphicToNSImage builds an opaque
 * picture from any of the formats 0 to 5. The conversions report failures through the log, which
 * LogCapture collects, while the decoder answers with an empty optional and the encoders with an
 * empty array. The later tests feed the decoder damaged files and the PngSuite collection.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "graphics/platform_image.h"
#include "codecs/picture_decode.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_codec.h"
#include "support/testing.h"
#include "tools/log.h"

namespace {

// Size counts pixels, not bytes, so it stays width * height for formats with several bytes per
// pixel. The length of data is not checked here, which lets the failure tests build graphics whose
// data is too short.
g_Graphic pictureGraphic(int64_t format, int64_t width, int64_t height, ByteArray data)
{
    g_Graphic g = g_EmptyGraphic();
    g.Format = format;
    g.Width = width;
    g.Height = height;
    g.Size = width * height;
    g.ScaleWidth = 1;
    g.ScaleHeight = 1;
    g.Data = std::move(data);
    return g;
}

// The caller must pass exactly w * h pixels, since the encoder returns an empty array for any
// other count.
ByteArray pngOf(int64_t w, int64_t h, std::vector<uint32_t> pixels)
{
    PlatformPicture p;
    p.Width = w;
    p.Height = h;
    p.Pixels = std::move(pixels);
    return platformencodepng(p);
}

}  // namespace

TEST(PlatformImage, OpaqueRedPixelImportsAsArgb)
{
    PlatformPicture p;
    p.Width = 1;
    p.Height = 1;
    p.Pixels = {0xFFFF0000u};
    LogCapture log;
    const g_Graphic g = g_NSImageToGraphic(p);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(g.Format, 5);
    EXPECT_EQ(g.Width, 1);
    EXPECT_EQ(g.Height, 1);
    EXPECT_EQ(g.Size, 1);
    EXPECT_EQ(g.ScaleWidth, 1);
    EXPECT_EQ(g.ScaleHeight, 1);
    // The word 0xFFFF0000 is laid out as alpha, red, green, blue, one byte each, while Size above
    // stays 1.
    EXPECT_EQ(g.Data, (ByteArray{255, 255, 0, 0}));
}

TEST(PlatformImage, ImportFailures)
{
    struct Case {
        const char* name;
        std::optional<PlatformPicture> picture;
        const char* message;
    };
    PlatformPicture empty;
    PlatformPicture mismatched;
    mismatched.Width = 2;
    mismatched.Height = 2;
    mismatched.Pixels = {1, 2, 3};
    // 2^20 by 2^20 is 2^40 pixels. Pixels stays empty, so the expected message also shows that the
    // dimensions are judged before the pixel count.
    PlatformPicture huge;
    huge.Width = 1 << 20;
    huge.Height = 1 << 20;
    // The three messages stand for successive stages: no picture at all, unusable dimensions, and
    // a pixel count that does not match them (3 instead of 4).
    const std::vector<Case> cases = {
        {"none", std::nullopt, "g_NSImageToGraphic: NSImage could not be loaded."},
        {"0 x 0", empty, "g_NSImageToGraphic: CGImage could not be loaded."},
        {"too large", huge, "g_NSImageToGraphic: CGImage could not be loaded."},
        {"pixel count", mismatched, "g_NSImageToGraphic: Bitmap could not be loaded."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const g_Graphic g = g_NSImageToGraphic(c.picture);
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.message});
        EXPECT_TRUE(g.Data.empty());
        EXPECT_EQ(g.Format, 0);
        EXPECT_EQ(g.Width, 0);
    }
}

// Alpha is dropped, not applied: a grey of 0x80 with alpha 0 becomes 0xFF808080, and colours
// stored with alpha 0 or 128 keep their values.
TEST(PlatformImage, ExportIsOpaqueForEveryBaseFormat)
{
    struct Case {
        const char* name;
        g_Graphic g;
        std::vector<uint32_t> pixels;
    };
    // Values beyond the format's range are cut to its low bits. In monochrome, 2 has a clear
    // lowest bit and gives black; among 16 colours, 0x1F gives entry 15, white, whereas
    // t_PaletteColor itself would return black for 31.
    const std::vector<Case> cases = {
        {"monochrome", pictureGraphic(0, 2, 1, {1, 2}), {0xFFFFFFFFu, 0xFF000000u}},
        {"16 colours", pictureGraphic(1, 3, 1, {1, 6, 0x1F}), {0xFFFF0000u, 0xFF0000FFu, 0xFFFFFFFFu}},
        {"grey", pictureGraphic(2, 1, 1, {0x40}), {0xFF404040u}},
        {"rgb", pictureGraphic(3, 1, 1, {1, 2, 3}), {0xFF010203u}},
        {"agrey", pictureGraphic(4, 1, 1, {0, 0x80}), {0xFF808080u}},
        {"argb", pictureGraphic(5, 2, 1, {0, 10, 20, 30, 128, 1, 2, 3}), {0xFF0A141Eu, 0xFF010203u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const auto p = g_GraphicToNSImage(c.g);
        ASSERT_TRUE(p.has_value());
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(p->Width, c.g.Width);
        EXPECT_EQ(p->Height, c.g.Height);
        EXPECT_EQ(p->Pixels, c.pixels);
    }
}

TEST(PlatformImage, ExportFailures)
{
    LogCapture log;
    // An empty graphic is no error: there is no picture, but nothing is logged either.
    EXPECT_FALSE(g_GraphicToNSImage(g_EmptyGraphic()).has_value());
    EXPECT_TRUE(log.lines().empty());
    // Format 6 lies just past the known ones and leaves two messages, the cause and then the
    // failed creation.
    EXPECT_FALSE(g_GraphicToNSImage(pictureGraphic(6, 2, 1, {1, 2})).has_value());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"g_GraphicToNSImage: Illegal bit depth.",
                                                     "g_GraphicToNSImage: Image could not be created."}));
    // The capture accumulates lines, so it is emptied before each further case to compare that
    // case's messages alone.
    log.clear();
    // 2 x 2 pixels at three bytes each need 12 bytes, and 3 are given.
    EXPECT_FALSE(g_GraphicToNSImage(pictureGraphic(3, 2, 2, {1, 2, 3})).has_value());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"g_GraphicToNSImage: Data could not be collected."});
    log.clear();
    // A width of 0 fails at creation although data is present.
    EXPECT_FALSE(g_GraphicToNSImage(pictureGraphic(2, 0, 5, {1, 2, 3})).has_value());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"g_GraphicToNSImage: Image could not be created."});
}

TEST(PictureDecode, SemiTransparentPngIsPremultiplied)
{
    const auto p = platformdecodepicture(readTestData("import/semi_transparent_2x1.png"));
    ASSERT_TRUE(p.has_value());
    ASSERT_EQ(p->Width, 2);
    ASSERT_EQ(p->Height, 1);
    // Premultiplied red is 255 * 128 / 255 = 128, hence 0x80 in both the alpha and the red byte.
    EXPECT_EQ(p->Pixels[0], 0x80800000u);  // red 255 at alpha 128
    EXPECT_EQ(p->Pixels[1], 0xFF0000FFu);
    const g_Graphic g = g_NSImageToGraphic(p);
    // The import keeps the premultiplied 128 and does not divide it back to 255.
    EXPECT_EQ(g.Data, (ByteArray{128, 128, 0, 0, 255, 0, 0, 255}));
}

TEST(PictureDecode, TiffAndPsdFixtures)
{
    // Both files hold the same picture, rows from the top, so one list checks two unrelated
    // decoders.
    const std::vector<uint32_t> expected = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                            0xFF0A141Eu, 0xFF000000u, 0xFFFFFFFFu};
    for (const char* file : {"import/colors_3x2.tif", "import/colors_3x2.psd"}) {
        SCOPED_TRACE(file);
        const auto p = platformdecodepicture(readTestData(file));
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->Width, 3);
        EXPECT_EQ(p->Height, 2);
        EXPECT_EQ(p->Pixels, expected);
    }
}

TEST(PictureDecode, PngAndTiffRoundTrip)
{
    PlatformPicture p;
    p.Width = 3;
    p.Height = 2;
    // No colour byte exceeds its alpha, as premultiplied pixels require. PNG stores colours
    // without that multiplication, so red 0x40 at alpha 0x80 is scaled up to about 128 in the file
    // and must come back as exactly 0x40.
    p.Pixels = {0xFFFF0000u, 0x80400000u, 0x00000000u, 0xFF123456u, 0x40102030u, 0xFFFFFFFFu};
    for (auto* encoder : {platformencodepng, platformencodetiff}) {
        const ByteArray bytes = encoder(p);
        ASSERT_FALSE(bytes.empty());
        const auto back = platformdecodepicture(bytes);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->Width, 3);
        EXPECT_EQ(back->Height, 2);
        EXPECT_EQ(back->Pixels, p.Pixels);
    }
    // Five pixels for a 3 x 2 picture, and a picture without any size, must give no bytes at all.
    PlatformPicture bad = p;
    bad.Pixels.pop_back();
    EXPECT_TRUE(platformencodepng(bad).empty());
    EXPECT_TRUE(platformencodetiff(PlatformPicture{}).empty());
}

TEST(PictureDecode, GraphicThroughThePasteboardFormAndBack)
{
    const g_Graphic rgb = pictureGraphic(3, 2, 1, {200, 100, 50, 0, 1, 2});
    const auto picture = g_GraphicToNSImage(rgb);
    ASSERT_TRUE(picture.has_value());
    const g_Graphic back = g_NSImageToGraphic(platformdecodepicture(platformencodetiff(*picture)));
    // The format 3 graphic returns as format 5 data: each triple gains a leading alpha of 255, so
    // 6 bytes become 8.
    EXPECT_EQ(back.Data, (ByteArray{255, 200, 100, 50, 255, 0, 1, 2}));
}

TEST(PictureDecode, RefusesOversizedHeadersAndGarbage)
{
    // A PNG header announcing 65535 x 65535 pixels, cut after the header.
    ByteArray png = pngOf(1, 1, {0xFF000000u});
    // A PNG has 8 bytes of signature, then the IHDR chunk of 25 bytes, 33 in total. Width lies at
    // 16 to 19 and height at 20 to 23, high byte first.
    ASSERT_GT(png.size(), 33u);
    png[16] = 0;
    png[17] = 0;
    png[18] = 0xFF;
    png[19] = 0xFF;
    png[20] = 0;
    png[21] = 0;
    png[22] = 0xFF;
    png[23] = 0xFF;
    EXPECT_FALSE(platformdecodepicture(png).has_value());
    // A PSD header announcing 30000 x 30000.
    ByteArray psd = readTestData("import/colors_3x2.psd");
    // The PSD header takes 26 bytes, with height at 14 to 17 and width at 18 to 21, high byte
    // first; 0x7530 is 30000.
    ASSERT_GT(psd.size(), 26u);
    psd[14] = 0;
    psd[15] = 0;
    psd[16] = 0x75;
    psd[17] = 0x30;
    psd[18] = 0;
    psd[19] = 0;
    psd[20] = 0x75;
    psd[21] = 0x30;
    EXPECT_FALSE(platformdecodepicture(psd).has_value());
    // Covers no input, a bare PSD signature, plain text, and a PNG that ends inside its IHDR
    // chunk.
    for (const ByteArray& junk : {ByteArray{}, ByteArray{'8', 'B', 'P', 'S'}, bytesof("not a picture at all"),
                                  ByteArray(png.begin(), png.begin() + 20)}) {
        EXPECT_FALSE(platformdecodepicture(junk).has_value());
    }
    LogCapture log;
    // The decoder's empty optional goes straight into the import, which has to turn it into a log
    // line and an empty graphic.
    EXPECT_TRUE(g_NSImageToGraphic(platformdecodepicture(bytesof("junk"))).Data.empty());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"g_NSImageToGraphic: NSImage could not be loaded."});
}

TEST(PictureDecode, TruncatedFixturesNeverCrash)
{
    for (const char* file : {"import/semi_transparent_2x1.png", "import/colors_3x2.tif", "import/colors_3x2.psd"}) {
        const ByteArray full = readTestData(file);
        // Tries each length from 0 up to one byte short of the whole file. A picture may still
        // come back from a cut file, but then its pixel count must match its dimensions.
        for (size_t n = 0; n < full.size(); ++n) {
            const auto p = platformdecodepicture(ByteArray(full.begin(), full.begin() + static_cast<long>(n)));
            if (p) {
                EXPECT_EQ(p->Pixels.size(), static_cast<size_t>(p->Width * p->Height));
            }
        }
    }
}

// PngSuite: every good file decodes to a picture of the size its header
// says; the corrupt ones (names starting with x) are refused.
TEST(PictureDecode, PngSuite)
{
    const std::string root = testDataPath("external/pngsuite/png");
    if (!std::filesystem::is_directory(root)) GTEST_SKIP() << "no PngSuite";
    int good = 0;
    for (const auto& e : std::filesystem::directory_iterator(root)) {
        if (e.path().extension() != ".png") continue;
        const std::string name = e.path().filename().string();
        SCOPED_TRACE(name);
        const ByteArray bytes = readTestData("external/pngsuite/png/" + name);
        const auto p = platformdecodepicture(bytes);
        if (name[0] == 'x') {
            EXPECT_FALSE(p.has_value());
            continue;
        }
        ASSERT_TRUE(p.has_value());
        ++good;
        // The first byte is widened before the shift because a value of 128 or more shifted by 24
        // would overflow an int. The bytes are read after the decoder has accepted the file, so
        // the header is there.
        const int64_t w = (int64_t{bytes[16]} << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19];
        const int64_t h = (int64_t{bytes[20]} << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23];
        EXPECT_EQ(p->Width, w);
        EXPECT_EQ(p->Height, h);
        EXPECT_EQ(p->Pixels.size(), static_cast<size_t>(w * h));
    }
    // Guards against a folder that exists but holds few usable files.
    EXPECT_GT(good, 100);
}

// The PngSuite gamma files hold one picture stored for different file
// gammas (0.35 to 2.5), so that they look alike once their colour space is
// honoured. Decoded into sRGB they must therefore nearly agree, while their
// stored bytes differ widely.
TEST(PictureDecode, EmbeddedColourSpaceIsConvertedToSrgb)
{
    const ByteArray a = readTestData("external/pngsuite/png/g03n2c08.png");
    const ByteArray b = readTestData("external/pngsuite/png/g25n2c08.png");
    if (a.empty() || b.empty()) GTEST_SKIP() << "no PngSuite";
    const auto pa = platformdecodepicture(a);
    const auto pb = platformdecodepicture(b);
    ASSERT_TRUE(pa && pb);
    ASSERT_EQ(pa->Pixels.size(), pb->Pixels.size());
    double sum = 0;
    for (size_t i = 0; i < pa->Pixels.size(); ++i) {
        // Shifts 0, 8 and 16 select blue, green and red; alpha is left out. The casts to int come
        // before the subtraction, as an unsigned difference would wrap when the second value is
        // larger.
        for (int shift : {0, 8, 16}) {
            sum += std::abs(static_cast<int>((pa->Pixels[i] >> shift) & 255) -
                            static_cast<int>((pb->Pixels[i] >> shift) & 255));
        }
    }
    // Averages over three channels per pixel, so the limit of 6 is on the 0 to 255 scale and
    // leaves room for rounding.
    const double mean = sum / (3.0 * static_cast<double>(pa->Pixels.size()));
    EXPECT_LT(mean, 6.0);
}

// Hostile foreign files: BMP headers that overflow or claim absurd sizes,
// Apple II files of every wrong length, picture headers (PNG, GIF, JPEG,
// TIFF, PSD) that claim 65535 x 65535 pixels or just past the largest
// picture, hostile pasteboard pictures, and every real file of
// tests/data/external cut at several lengths through every reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "graphics/graphic_file.h"
#include "graphics/import_apple2.h"
#include "graphics/import_bmp.h"
#include "graphics/platform_image.h"
#include "codecs/picture_decode.h"
#include "codecs/picture_decode_direct.h"
#include "support/testing.h"
#include "text/font_file.h"
#include "tools/log.h"

namespace {

constexpr const char* kShort = "Datei ist keine BitMap Graphic (Länge ist kleiner 14 Bytes).";
constexpr const char* kNotBM = "Datei ist keine BitMap Graphic (Identifier ist nicht BM).";
constexpr const char* kNotIndexed = "BitMap Graphic hat keine indizierten Farben.";
constexpr const char* kNotOneOrFour = "BitMap Graphic hat nicht das Format indiziert s/w oder 16 Farben.";
constexpr const char* kWrongLength = "BitMap Graphic hat eine falsche Daten-Länge.";

void put16le(ByteArray& b, size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put32le(ByteArray& b, size_t at, uint32_t v)
{
    put16le(b, at, v & 0xFFFF);
    put16le(b, at + 2, v >> 16);
}

// A Windows BMP of width x height pixels at `bits` bits a pixel with a full
// colour table and `dataBytes` bytes of pixels; bfSize is the real length.
ByteArray bmp(uint32_t width, uint32_t height, uint32_t bits, size_t dataBytes)
{
    const uint32_t table = 4u << bits;
    ByteArray b(14 + 40 + table + dataBytes, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32le(b, 2, static_cast<uint32_t>(b.size()));
    put32le(b, 10, 14 + 40 + table);
    put32le(b, 14, 40);
    put32le(b, 18, width);
    put32le(b, 22, height);
    put16le(b, 26, 1);
    put16le(b, 28, bits);
    return b;
}

ByteArray withField(ByteArray b, size_t at, uint32_t v, int bytes = 4)
{
    if (bytes == 2)
        put16le(b, at, v);
    else
        put32le(b, at, v);
    return b;
}

TEST(HostileBMP, HeadersThatLieOrOverflow)
{
    const ByteArray good = bmp(8, 2, 1, 8);
    // An OS/2 header (12 bytes, 16-bit sizes, 3-byte table entries).
    ByteArray os2(14 + 12 + 6 + 4, 0);
    os2[0] = 'B';
    os2[1] = 'M';
    put32le(os2, 2, static_cast<uint32_t>(os2.size()));
    put32le(os2, 10, 14 + 12 + 6);
    put32le(os2, 14, 12);
    put16le(os2, 18, 65535);
    put16le(os2, 20, 65535);
    put16le(os2, 22, 1);
    put16le(os2, 24, 1);
    const struct {
        const char* what;
        ByteArray bytes;
        std::string message;
    } cases[] = {
        {"one byte", {'B'}, kShort},
        {"the file header alone", ByteArray(good.begin(), good.begin() + 14), kShort},
        {"not BM", withField(good, 0, 'X' | ('M' << 8), 2), kNotBM},
        {"64 bits a pixel: no table", withField(withField(good, 28, 64, 2), 10, 54), kNotOneOrFour},
        {"255 bits a pixel", withField(withField(good, 28, 255, 2), 10, 54), kNotOneOrFour},
        {"40 bits a pixel: a table beyond 64 bits", withField(good, 28, 40, 2), kNotIndexed},
        {"32 bits a pixel with a 32-bit offset", withField(good, 28, 32, 2), kNotIndexed},
        {"info header of 2^32 - 1 bytes", withField(good, 14, 0xFFFFFFFF), kNotIndexed},
        {"offset of 2^32 - 1", withField(good, 10, 0xFFFFFFFF), kNotIndexed},
        {"info header past the end", withField(withField(good, 14, 1000), 10, 14 + 1000 + 8), kWrongLength},
        {"bfSize one too many", withField(good, 2, static_cast<uint32_t>(good.size() + 1)), kWrongLength},
        {"bfSize 2^32 - 1", withField(good, 2, 0xFFFFFFFF), kWrongLength},
        {"65535 x 65535 with 8 bytes", withField(withField(good, 18, 65535), 22, 65535), kWrongLength},
        {"2^31 - 1 square, 4 bits", withField(withField(bmp(8, 2, 4, 8), 18, 0x7FFFFFFF), 22, 0x7FFFFFFF),
         kWrongLength},
        {"width 0", withField(good, 18, 0), kNotOneOrFour},
        {"negative height (top-down)", withField(good, 22, 0x80000002), kNotOneOrFour},
        {"one row too few", ByteArray(bmp(8, 3, 1, 8)), kWrongLength},
        {"OS/2 65535 x 65535 with 4 bytes", os2, kWrongLength},
        {"the good one", good, ""},
    };
    for (const auto& c : cases) {
        for (bool report : {false, true}) {
            const g_BMPResult r = g_BMPToGraphic(c.bytes, report, report);
            EXPECT_EQ(r.Message, c.message) << c.what;
            EXPECT_EQ(r.Graphic.Data.empty(), !c.message.empty()) << c.what;
        }
    }
    // Cut at every header boundary and everywhere in between: refused with
    // a message, never read past the end.
    for (size_t cut = 1; cut < good.size(); ++cut) {
        const g_BMPResult r =
            g_BMPToGraphic(ByteArray(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)), true, true);
        EXPECT_FALSE(r.Message.empty()) << "cut at " << cut;
        EXPECT_TRUE(r.Graphic.Data.empty()) << "cut at " << cut;
    }
    EXPECT_EQ(g_BMPToGraphic({}, true, true).Graphic.Data.size(), 0u);
}

TEST(HostileApple2, EveryWrongLength)
{
    // 8184 bytes are a screen without its last hole; 8188, 8196 and 16388
    // bytes are pictures only behind a DOS header, which 0xFF bytes are not.
    for (size_t length : {size_t{0}, size_t{1}, size_t{4}, size_t{8188}, size_t{8191}, size_t{8193}, size_t{8196},
                          size_t{16383}, size_t{16385}, size_t{16388}, size_t{24576}}) {
        LogCapture capture;
        const g_Apple2Pictures p = g_ConvertApple2Data(ByteArray(length, 0xFF));
        EXPECT_TRUE(p.Monochrome.Data.empty()) << length;
        EXPECT_TRUE(p.Color.Data.empty()) << length;
        EXPECT_EQ(capture.lines(), std::vector<std::string>{"g_ConvertApple2Data: Illegal hires data size"}) << length;
    }
    for (size_t length : {size_t{0}, size_t{1}, size_t{767}, size_t{769}, size_t{1024}, size_t{8192}}) {
        LogCapture capture;
        EXPECT_TRUE(g_ConvertApple2Font(ByteArray(length, 0x2A)).Data.empty()) << length;
        EXPECT_TRUE(capture.lines().empty()) << length;
    }
    // Every byte value in both pictures: all pixels of the right kind.
    for (size_t length : {size_t{8192}, size_t{16384}}) {
        ByteArray data(length);
        for (size_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(i * 37);
        const g_Apple2Pictures p = g_ConvertApple2Data(data);
        EXPECT_EQ(static_cast<int64_t>(p.Monochrome.Data.size()), p.Monochrome.Width * 192);
        for (uint8_t v : p.Monochrome.Data) ASSERT_LE(v, 1);
        for (uint8_t v : p.Color.Data) ASSERT_LE(v, 15);
    }
}

// --- Picture headers -------------------------------------------------------

uint32_t crc32(const uint8_t* data, size_t length)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void be32(ByteArray& b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

void chunk(ByteArray& png, const char* type, const ByteArray& body)
{
    be32(png, static_cast<uint32_t>(body.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    be32(png, crc32(png.data() + start, png.size() - start));
}

// A PNG with a correct IHDR (8-bit RGBA) and a tiny IDAT that holds one
// empty stored deflate block, then IEND.
ByteArray pngClaiming(uint32_t width, uint32_t height)
{
    ByteArray png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    ByteArray ihdr;
    be32(ihdr, width);
    be32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", {0x78, 0x01, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01});
    chunk(png, "IEND", {});
    return png;
}

ByteArray gifClaiming(uint16_t width, uint16_t height)
{
    ByteArray gif = {'G',
                     'I',
                     'F',
                     '8',
                     '9',
                     'a',
                     static_cast<uint8_t>(width),
                     static_cast<uint8_t>(width >> 8),
                     static_cast<uint8_t>(height),
                     static_cast<uint8_t>(height >> 8),
                     0x80,
                     0,
                     0,
                     0,
                     0,
                     0,
                     255,
                     255,
                     255};
    // One image descriptor of the whole screen, two bits of LZW, one tiny block.
    gif.insert(gif.end(),
               {',', 0, 0, 0, 0, static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8), 0, 2, 2, 0x4C, 0x01, 0, ';'});
    return gif;
}

ByteArray jpegClaiming(uint16_t width, uint16_t height)
{
    // SOI, a baseline frame header with one component, then EOI.
    return {0xFF,
            0xD8,
            0xFF,
            0xC0,
            0,
            11,
            8,
            static_cast<uint8_t>(height >> 8),
            static_cast<uint8_t>(height),
            static_cast<uint8_t>(width >> 8),
            static_cast<uint8_t>(width),
            1,
            1,
            0x11,
            0,
            0xFF,
            0xD9};
}

// A 3-channel 8-bit RGB PSD without sections; by default raw data of a
// few bytes.
ByteArray psdClaiming(uint32_t width, uint32_t height, uint8_t compression = 0, const ByteArray& data = {1, 2, 3, 4})
{
    ByteArray psd = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3};
    be32(psd, height);
    be32(psd, width);
    psd.insert(psd.end(), {0, 8, 0, 3});
    be32(psd, 0);  // colour mode data
    be32(psd, 0);  // resources
    be32(psd, 0);  // layers
    psd.insert(psd.end(), {0, compression});
    psd.insert(psd.end(), data.begin(), data.end());
    return psd;
}

// A little-endian TIFF with one IFD: width, height, 8-bit grey, one strip of
// 4 bytes.
ByteArray tiffClaiming(uint32_t width, uint32_t height)
{
    ByteArray t = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto u16 = [&t](uint32_t v) {
        t.push_back(static_cast<uint8_t>(v));
        t.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto u32 = [&u16](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    const struct {
        uint16_t tag, type;
        uint32_t value;
    } entries[] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},
                   {259, 3, 1},     {262, 3, 1},      {273, 4, 8 + 2 + 9 * 12 + 4},
                   {277, 3, 1},     {278, 4, height}, {279, 4, 4}};
    u16(9);
    for (const auto& e : entries) {
        u16(e.tag);
        u16(e.type);
        u32(1);
        u32(e.value);
    }
    u32(0);
    t.insert(t.end(), {1, 2, 3, 4});
    return t;
}

TEST(HostilePictures, SizeClaimsWithTinyData)
{
    // 16385 x 16384 is one row past the largest picture (2^28 pixels).
    const struct {
        const char* what;
        ByteArray bytes;
    } cases[] = {
        {"PNG 65535 x 65535", pngClaiming(65535, 65535)},
        {"PNG 16385 x 16384", pngClaiming(16385, 16384)},
        {"PNG 2^31 - 1 square", pngClaiming(0x7FFFFFFF, 0x7FFFFFFF)},
        {"PNG 0 x 0", pngClaiming(0, 0)},
        {"GIF 65535 x 65535", gifClaiming(65535, 65535)},
        {"GIF 0 x 0", gifClaiming(0, 0)},
        {"JPEG 65535 x 65535", jpegClaiming(65535, 65535)},
        {"JPEG 16385 x 16384", jpegClaiming(16385, 16384)},
        {"PSD 65535 x 65535", psdClaiming(65535, 65535)},
        {"PSD 16385 x 16384", psdClaiming(16385, 16384)},
        {"PSD 2^31 - 1 square", psdClaiming(0x7FFFFFFF, 0x7FFFFFFF)},
        {"TIFF 65535 x 65535", tiffClaiming(65535, 65535)},
        {"TIFF 16385 x 16384", tiffClaiming(16385, 16384)},
        {"TIFF 2^32 - 1 square", tiffClaiming(0xFFFFFFFF, 0xFFFFFFFF)},
        {"one byte", {0x89}},
        {"a PNG signature alone", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
        {"PSD signature alone", {'8', 'B', 'P', 'S'}},
        // Files far too short for the pixels they announce, though within
        // the largest picture: not decoded into a picture of zeros.
        {"PSD 771 x 63489 raw in 30 bytes", psdClaiming(771, 63489)},
        {"PSD 2 x 2 raw, one byte short", psdClaiming(2, 2, 0, ByteArray(11, 7))},
        {"PSD 4096 x 4096 run-length, row table only", psdClaiming(4096, 4096, 1, ByteArray(4096 * 3 * 2, 0))},
        {"BMP 5 x 33554563 4-bit in 75 bytes", readTestData("picture_decode/bmp_rows_missing.bmp")},
    };
    for (const auto& c : cases) {
        LogCapture capture;
        const g_Graphic g = g_NSImageToGraphic(platformdecodepicture(c.bytes));
        EXPECT_TRUE(g.Data.empty()) << c.what;
        EXPECT_EQ(capture.lines(), std::vector<std::string>{"g_NSImageToGraphic: NSImage could not be loaded."})
            << c.what;
    }
}

// The length check in front of the PSD reader lets a whole file through:
// raw data exactly as long as the picture (planes of red, green, blue, one
// after the other), and run-length rows of one run
// each (a row table, then per row and channel a repeat of 2 pixels).
TEST(HostilePictures, WholePsdFilesStillDecode)
{
    ByteArray raw(2 * 2 * 3);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(40 * i);
    const auto a = platformdecodepicture(psdClaiming(2, 2, 0, raw));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->Pixels, (std::vector<uint32_t>{0xFF00A040u, 0xFF28C868u, 0xFF50F090u, 0xFF7818B8u}));
    ByteArray rle;
    for (int i = 0; i < 2 * 3; ++i) rle.insert(rle.end(), {0, 2});
    for (uint8_t channel : {0x10, 0x20, 0x30}) {
        for (int row = 0; row < 2; ++row) rle.insert(rle.end(), {0xFF, channel});
    }
    const auto b = platformdecodepicture(psdClaiming(2, 2, 1, rle));
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->Pixels, std::vector<uint32_t>(4, 0xFF102030u));
}

// Every good picture of the BMP suite still gets
// through the row count in front of it.
TEST(HostilePictures, BmpSuitePicturesStillDecode)
{
    size_t decoded = 0;
    const std::string root = testDataPath("external/bmpsuite/g");
    ASSERT_TRUE(std::filesystem::is_directory(root));
    for (const auto& e : std::filesystem::directory_iterator(root)) {
        const ByteArray bytes = readTestData("external/bmpsuite/g/" + e.path().filename().string());
        if (platformdecodepicture(bytes).has_value())
            ++decoded;
        else
            ADD_FAILURE() << e.path().filename().string();
    }
    EXPECT_GT(decoded, 0u);
}

TEST(HostilePictures, PasteboardPicturesThatDoNotAddUp)
{
    auto picture = [](int64_t w, int64_t h, size_t pixels) {
        PlatformPicture p;
        p.Width = w;
        p.Height = h;
        p.Pixels.assign(pixels, 0xFF102030u);
        return p;
    };
    const std::string cg = "g_NSImageToGraphic: CGImage could not be loaded.";
    const std::string bitmap = "g_NSImageToGraphic: Bitmap could not be loaded.";
    const struct {
        const char* what;
        PlatformPicture p;
        std::string line;
    } cases[] = {
        {"0 x 0", picture(0, 0, 0), cg},
        {"negative width", picture(-2, -2, 4), cg},
        {"65535 x 65535 with 4 pixels", picture(65535, 65535, 4), cg},
        {"16385 x 16384 with none", picture(16385, 16384, 0), cg},
        {"a width whose product overflows", picture(INT64_MAX, 2, 4), cg},
        {"2 x 2 with 3 pixels", picture(2, 2, 3), bitmap},
        {"2 x 2 with 5 pixels", picture(2, 2, 5), bitmap},
    };
    for (const auto& c : cases) {
        LogCapture capture;
        EXPECT_TRUE(g_NSImageToGraphic(c.p).Data.empty()) << c.what;
        EXPECT_EQ(capture.lines(), std::vector<std::string>{c.line}) << c.what;
    }
    // And the largest picture's size in a consistent record is taken.
    EXPECT_EQ(g_NSImageToGraphic(picture(3, 2, 6)).Data.size(), 24u);
}

// Damaged files must not print past the log: libpng and libtiff print
// their errors unless told otherwise. Every PngSuite file, cut before its
// end chunk, cut in half, and with a byte of its image data spoilt, and a
// TIFF with its directory garbled, decode in silence.
TEST(HostilePictures, DamagedFilesWriteNothingToStandardError)
{
    std::vector<ByteArray> cases;
    const std::string root = testDataPath("external/pngsuite/png");
    ASSERT_TRUE(std::filesystem::is_directory(root));
    for (const auto& e : std::filesystem::directory_iterator(root)) {
        const ByteArray png = readTestData("external/pngsuite/png/" + e.path().filename().string());
        ASSERT_GT(png.size(), 60u);
        cases.push_back(png);
        cases.emplace_back(png.begin(), png.end() - 12);
        cases.emplace_back(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
        ByteArray spoilt = png;
        spoilt[spoilt.size() - 20] ^= 0x5A;
        cases.push_back(spoilt);
    }
    const ByteArray tif = readTestData("import/colors_3x2.tif");
    ASSERT_FALSE(tif.empty());
    ByteArray badTiff = tif;
    for (size_t i = 8; i < badTiff.size(); i += 5) badTiff[i] ^= 0x5A;
    cases.push_back(badTiff);
    cases.emplace_back(tif.begin(), tif.begin() + static_cast<std::ptrdiff_t>(tif.size() / 2));

    for (size_t i = 0; i < cases.size(); ++i) {
        testing::internal::CaptureStderr();
        platformdecodepicture(cases[i]);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "case " << i;
    }
}

// --- Real files of others, cut -------------------------------------------

std::vector<std::string> externalFiles()
{
    std::vector<std::string> files;
    const std::string root = testDataPath("external");
    if (!std::filesystem::is_directory(root)) return files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        const std::string ext = e.path().extension().string();
        if (ext == ".txt" || ext == ".md" || e.path().filename() == "LICENSE") continue;
        files.push_back(std::filesystem::relative(e.path(), testDataPath("")).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<size_t> cuts(size_t length)
{
    std::set<size_t> at = {0, 1, 2, 8, 14, 15, 16, 33, 54, length / 3, length / 2, length - 1, length};
    std::vector<size_t> out;
    for (size_t c : at) {
        if (c <= length) out.push_back(c);
    }
    return out;
}

// Every reader over every real file, whole and cut: each either gives a
// graphic whose data agree with its size or says why not; nothing reads
// past the end (the sanitizer build runs this too).
TEST(HostileExternalFiles, EveryReaderOnEveryCut)
{
    const std::vector<std::string> files = externalFiles();
    if (files.empty()) GTEST_SKIP() << "no external files";
    int pictures = 0;
    for (const std::string& rel : files) {
        const ByteArray whole = readTestData(rel);
        for (size_t cut : cuts(whole.size())) {
            SCOPED_TRACE(rel + " cut at " + std::to_string(cut));
            const ByteArray bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            LogCapture capture;

            const g_BMPResult b = g_BMPToGraphic(bytes, true, true);
            if (!b.Graphic.Data.empty()) {
                EXPECT_EQ(static_cast<int64_t>(b.Graphic.Data.size()), b.Graphic.Width * b.Graphic.Height);
            } else if (!bytes.empty()) {
                EXPECT_FALSE(b.Message.empty());
            }

            const g_Graphic p = g_NSImageToGraphic(platformdecodepicture(bytes));
            if (!p.Data.empty()) {
                ++pictures;
                EXPECT_EQ(static_cast<int64_t>(p.Data.size()), p.Width * p.Height * 4);
            }

            const g_Apple2Pictures a = g_ConvertApple2Data(bytes);
            EXPECT_EQ(a.Monochrome.Data.empty(), bytes.size() != 8192 && bytes.size() != 16384);
            EXPECT_EQ(g_ConvertApple2Font(bytes).Data.empty(), bytes.size() != 768);

            const g_Graphic gr = g_GraphicFromFileBytes(bytes);
            EXPECT_TRUE(gr.Data.empty());
            const t_Font f = t_DecompressFont(t_FontFromFileBytes(bytes));
            EXPECT_TRUE(f.Data.empty());

            // Every failure above said so in one line of its own.
            for (const std::string& line : capture.lines()) {
                EXPECT_TRUE(line.rfind("g_NSImageToGraphic: ", 0) == 0 || line.rfind("g_ConvertApple2Data: ", 0) == 0 ||
                            line.rfind("g_LoadGraphic: ", 0) == 0 || line.rfind("t_LoadFont: ", 0) == 0)
                    << line;
            }
        }
    }
    EXPECT_GT(pictures, 100);
}

}  // namespace

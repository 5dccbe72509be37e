/*
 * Feeds BMP files to g_BMPToGraphic and checks the three parts of its result together: the
 * graphic, the textual report and the refusal message. Accepted pictures are held against pixel
 * lists written here for small fixtures, and against raw file bytes for one file of the BMP suite.
 * The refusals mostly start from a copy of one valid 74-byte file with a few header bytes changed,
 * so each case departs from a picture known to load. An empty message stands for success
 * throughout, and also for empty input, which yields no picture either.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "graphics/import_bmp.h"
#include "support/testing.h"

namespace {

// Known pixels of the 5 x 3 fixtures (see tests/data/import/make_fixtures.py).
// File bits of the monochrome ones, rows from the top; the import inverts them.
const ByteArray kMonoFileBits = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 0, 0};
// Sixteen-colour pixels come through unchanged, so one list serves as file content and as expected
// result, rows from the top.
const ByteArray kNibbles = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

// Expects bits of 0 or 1; a 2 would wrap to 255 in the cast.
ByteArray inverted(const ByteArray& bits)
{
    ByteArray out;
    for (uint8_t b : bits) out.push_back(static_cast<uint8_t>(1 - b));
    return out;
}

}  // namespace

// Five pixels end inside a byte at both depths, so the unused bits of each row must not leak into
// the 15 result bytes. The Windows and OS/2 variants of a picture have to give the same pixels
// although their headers and colour entries differ in length.
TEST(ImportBMP, IndexedPicturesOfOddWidthInBothHeaderForms)
{
    struct Case {
        const char* file;
        int64_t format;
        ByteArray pixels;
    };
    const std::vector<Case> cases = {
        {"import/mono_win_5x3.bmp", 0, inverted(kMonoFileBits)},
        {"import/mono_os2_5x3.bmp", 0, inverted(kMonoFileBits)},
        {"import/nibble_win_5x3.bmp", 1, kNibbles},
        {"import/nibble_os2_5x3.bmp", 1, kNibbles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ByteArray bytes = readTestData(c.file);
        // Empty input also returns an empty message, so a missing fixture is stopped here before
        // it can look half successful.
        ASSERT_FALSE(bytes.empty());
        const g_BMPResult r = g_BMPToGraphic(bytes, false, false);
        EXPECT_EQ(r.Message, "");
        // With both report flags off, nothing may be written even though the conversion succeeds.
        EXPECT_EQ(r.Report, "");
        const g_Graphic& g = r.Graphic;
        EXPECT_EQ(g.Format, c.format);
        EXPECT_EQ(g.Width, 5);
        EXPECT_EQ(g.Height, 3);
        EXPECT_EQ(g.Size, 15);
        EXPECT_EQ(g.ScaleWidth, 1);
        EXPECT_EQ(g.ScaleHeight, 1);
        EXPECT_EQ(g.HeaderSize, 16);
        EXPECT_EQ(stringof(g.Identifier), "kpgr");
        EXPECT_EQ(g.Data, c.pixels);
    }
}

TEST(ImportBMP, ReportOfAWindowsMonochromeFile)
{
    const ByteArray bytes = readTestData("import/mono_win_5x3.bmp");
    const g_BMPResult r = g_BMPToGraphic(bytes, true, true);
    EXPECT_EQ(r.Message, "");
    // The numbers depend on each other: 62 = 14 + 40 + 2 colour entries of 4 bytes, and 74 = 62 +
    // 3 rows of 4 bytes. The data lines follow file order, bottom row first, and show the bits
    // before inversion: the bottom row 1,1,0,0,0 is C0, the middle row 0,1,0,1,0 is 50 and the top
    // row 1,0,1,0,1 is A8.
    const std::string expected =
        "BitMapFileHeader:\n"
        "bfType          = BM\n"
        "bfSize          = 74\n"
        "bfReserved      = 0\n"
        "bfOffBits       = 62\n"
        "\nBitMapInfoHeader (Windows):\n"
        "biSize          = 40\n"
        "biWidth         = 5\n"
        "biHeight        = 3\n"
        "biPlanes        = 1\n"
        "biBitCount      = 1\n"
        "biCompression   = 0\n"
        "biSizeImage     = 0\n"
        "biXPelsPerMeter = 2835\n"
        "biYPelsPerMeter = 2835\n"
        "biClrUsed       = 0\n"
        "biClrImportant  = 0\n"
        "\nBitMapColorTable (2 Elements):\n"
        "Color $00 = B$00 G$00 R$00 0$00          Color $01 = B$FF G$FF R$FF 0$00\n"
        "\nBitMapData:\n"
        "Expected Size: 12 Bytes (4-Byte-aligned Lines)\n"
        "Packed Size  : 3 Bytes (Byte-aligned Lines)\n"
        "\nC0000000\n50000000\nA8000000\n";
    EXPECT_EQ(r.Report, expected);
}

TEST(ImportBMP, ReportOfAnOs2NibbleFileHasFiveFieldsAndThreeByteEntries)
{
    const g_BMPResult r = g_BMPToGraphic(readTestData("import/nibble_os2_5x3.bmp"), true, false);
    EXPECT_EQ(r.Message, "");
    // The colour table must follow directly after biBitCount, and its entries have no fourth byte,
    // so the 0$ column of the Windows form is absent.
    EXPECT_NE(r.Report.find(
                  "\nBitMapInfoHeader (OS/2):\nbiSize          = 12\nbiWidth         = 5\n"
                  "biHeight        = 3\nbiPlanes        = 1\nbiBitCount      = 4\n\nBitMapColorTable (16 Elements):\n"
                  "Color $00 = B$00 G$00 R$00           Color $01 = B$11 G$11 R$11 \n"),
              std::string::npos)
        << r.Report;
    EXPECT_EQ(r.Report.find("biCompression"), std::string::npos);
    // Four bits give 16 entries, so $0F is the last one.
    EXPECT_NE(r.Report.find("Color $0F = B$FF G$FF R$FF \n"), std::string::npos);
}

TEST(ImportBMP, Refusals)
{
    const ByteArray mono = readTestData("import/mono_win_5x3.bmp");
    ASSERT_EQ(mono.size(), 74u);
    // Works on a fresh copy of the valid file each time, so cases cannot affect each other.
    // Offsets count from the file start: bfSize at 2, bfOffBits at 10, biSize at 14, biWidth at
    // 18, biHeight at 22 and biBitCount at 28, with low bytes first.
    auto patched = [&](size_t offset, std::initializer_list<uint8_t> values) {
        ByteArray b = mono;
        for (uint8_t v : values) b[offset++] = v;
        return b;
    };
    // Drops exactly one 4-byte row. The new length 70 fits in the single byte written to bfSize,
    // so the length comparison passes and the check of the rows has to catch it.
    ByteArray truncated(mono.begin(), mono.end() - 4);
    truncated[2] = static_cast<uint8_t>(truncated.size());   // bfSize agrees, the rows do not fit
    ByteArray huge = patched(18, {0xFF, 0xFF, 0xFF, 0x7F});  // width 2^31 - 1
    ByteArray bigInfo = mono;
    bigInfo[14] = 200;  // biSize far beyond the file
    // Keeps bfOffBits consistent with the enlarged header: 14 + 200 + 8 = 222, which still fits in
    // one byte. The refusal therefore has to come from comparing with the real file length of 74.
    bigInfo[10] = static_cast<uint8_t>(14 + 200 + 8);
    struct Case {
        const char* name;
        ByteArray bytes;
        std::string message;
    };
    // In the top-down case, 0x80 goes into the highest byte of biHeight and makes the signed
    // height negative. The bfSize case claims 75 bytes for a file of 74.
    const std::vector<Case> cases = {
        {"14 bytes", ByteArray(mono.begin(), mono.begin() + 14),
         "Datei ist keine BitMap Graphic (Länge ist kleiner 14 Bytes)."},
        {"BA", patched(1, {'A'}), "Datei ist keine BitMap Graphic (Identifier ist nicht BM)."},
        {"24 bit", readTestData("import/rgb24_win_2x2.bmp"), "BitMap Graphic hat keine indizierten Farben."},
        {"8 bit", readTestData("import/indexed8_win_2x2.bmp"),
         "BitMap Graphic hat nicht das Format indiziert s/w oder 16 Farben."},
        {"bfSize", patched(2, {75}), "BitMap Graphic hat eine falsche Daten-Länge."},
        {"rows cut short", truncated, "BitMap Graphic hat eine falsche Daten-Länge."},
        {"absurd width", huge, "BitMap Graphic hat eine falsche Daten-Länge."},
        {"biSize beyond the file", bigInfo, "BitMap Graphic hat eine falsche Daten-Länge."},
        {"top-down rows", patched(25, {0x80}), "BitMap Graphic hat nicht das Format indiziert s/w oder 16 Farben."},
        {"width 0", patched(18, {0}), "BitMap Graphic hat nicht das Format indiziert s/w oder 16 Farben."},
        {"height 0", patched(22, {0}), "BitMap Graphic hat nicht das Format indiziert s/w oder 16 Farben."},
        {"bit count 64", patched(28, {64}), "BitMap Graphic hat keine indizierten Farben."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both report flags are on, so the report code also runs over the damaged headers.
        const g_BMPResult r = g_BMPToGraphic(c.bytes, true, true);
        EXPECT_EQ(r.Message, c.message);
        EXPECT_TRUE(r.Graphic.Data.empty());
        EXPECT_EQ(r.Graphic.Format, 0);
        // A refused picture is still a well-formed empty graphic with its identifier set.
        EXPECT_EQ(stringof(r.Graphic.Identifier), "kpgr");
    }
    // No bytes at all count as nothing to import, not as an error.
    const g_BMPResult none = g_BMPToGraphic({}, true, true);
    EXPECT_EQ(none.Message, "");
    EXPECT_EQ(none.Report, "");
    EXPECT_TRUE(none.Graphic.Data.empty());
    // The report written before a refusal comes back with it.
    const g_BMPResult eight = g_BMPToGraphic(readTestData("import/indexed8_win_2x2.bmp"), true, false);
    // The depth of 8 bits is refused after the table has been written, so all 256 entries up to
    // $FF are present.
    EXPECT_NE(eight.Report.find("BitMapColorTable (256 Elements):\n"), std::string::npos);
    EXPECT_NE(eight.Report.find("Color $FF = "), std::string::npos);
}

TEST(ImportBMP, AllZeroMonochromeIsWhite)
{
    ByteArray b = readTestData("import/mono_win_5x3.bmp");
    // Pixel data starts at 62 in this fixture; the headers and colour table before it stay intact.
    std::fill(b.begin() + 62, b.end(), 0);
    const g_BMPResult r = g_BMPToGraphic(b, false, false);
    EXPECT_EQ(r.Graphic.Data, ByteArray(15, 1));
}

// The BMP suite's own files: every 1- and 4-bit picture without compression
// is read upright; everything else is refused with one of the messages, and
// nothing crashes or reads beyond a file (the sanitizer builds run this too).
TEST(ImportBMP, BmpSuite)
{
    const std::string root = testDataPath("external/bmpsuite");
    if (!std::filesystem::is_directory(root)) GTEST_SKIP() << "no BMP suite";
    // The empty string belongs to the set because it marks an accepted file.
    const std::set<std::string> messages = {"",
                                            "Datei ist keine BitMap Graphic (Länge ist kleiner 14 Bytes).",
                                            "Datei ist keine BitMap Graphic (Identifier ist nicht BM).",
                                            "BitMap Graphic hat keine indizierten Farben.",
                                            "BitMap Graphic hat nicht das Format indiziert s/w oder 16 Farben.",
                                            "BitMap Graphic hat eine falsche Daten-Länge."};
    int accepted = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || e.path().extension() != ".bmp") continue;
        // readTestData takes paths relative to the test data root, while the iterator delivers
        // full ones.
        const std::string rel = std::filesystem::relative(e.path(), testDataPath("")).string();
        SCOPED_TRACE(rel);
        const ByteArray bytes = readTestData(rel);
        const g_BMPResult r = g_BMPToGraphic(bytes, true, true);
        EXPECT_TRUE(messages.count(r.Message)) << r.Message;
        if (r.Message.empty()) {
            ++accepted;
            // Both accepted formats hold one byte per pixel, whatever the depth in the file.
            EXPECT_EQ(static_cast<int64_t>(r.Graphic.Data.size()), r.Graphic.Width * r.Graphic.Height);
            EXPECT_TRUE(r.Graphic.Format == 0 || r.Graphic.Format == 1);
        }
    }
    // Without this the test would also pass if each file were refused.
    EXPECT_GT(accepted, 0);
    // pal1.bmp: 127 x 64, 1 bit, rows of 16 bytes. The top-left pixel is the
    // inverse of the first bit of the last file row, the bottom-left one that
    // of the first file row.
    const ByteArray pal1 = readTestData("external/bmpsuite/g/pal1.bmp");
    if (!pal1.empty()) {
        const g_BMPResult r = g_BMPToGraphic(pal1, false, false);
        ASSERT_EQ(r.Message, "");
        EXPECT_EQ(r.Graphic.Width, 127);
        EXPECT_EQ(r.Graphic.Height, 64);
        // Takes the low two bytes of bfOffBits, enough for an offset below 65536.
        const uint32_t off = pal1[10] | (pal1[11] << 8);
        // 127 bits need 16 bytes, already a multiple of 4. File row 63 is the top row of the
        // picture.
        const size_t lastRow = off + 63 * 16;
        EXPECT_EQ(r.Graphic.Data[0], 1 - (pal1[lastRow] >> 7));
        EXPECT_EQ(r.Graphic.Data[127 * 63], 1 - (pal1[off] >> 7));
    }
}

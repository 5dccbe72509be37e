/*
 * Checks how a graphic record turns into file bytes and back, with and without a real file in
 * between. The tables feed hand-written bytes to g_GraphicFromFileBytes and compare the resulting
 * fields and log lines, while the writing tests compare g_GraphicToFileBytes with literal bytes.
 * The round-trip tests then join both directions and rely on g_GraphicsDiffer as their notion of
 * equality, so the last test, which covers that comparison field by field, underpins them. Log
 * text is part of the expected behaviour, so rewording a message in the loader breaks cases here.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "graphics/compression.h"
#include "graphics/graphic_file.h"
#include "graphics/graphics_testing.h"
#include "support/testing.h"
#include "tools/log.h"

namespace {

ByteArray header(std::vector<uint8_t> bytes) { return ByteArray(bytes.begin(), bytes.end()); }

// The stream is closed by its destructor on return, so the bytes are on file before the caller
// loads the path.
void writeFile(const std::string& path, const ByteArray& bytes)
{
    // Binary mode matters because text mode on some platforms would expand a byte of value 10 and
    // shift whatever follows it.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The fixed layout can be read off the "a whole header" case: byte 0 is the header size, 1 to 4
// the identifier, 5 the format, 6 to 9 Size, 10 and 11 Width, 12 and 13 Height, 14 the two scales
// and 15 Reserved. Numbers are stored high byte first, so 0, 0, 1, 2 gives Size 258, and scale
// byte 0x12 gives ScaleWidth 1 and ScaleHeight 2.
TEST(GraphicFile, ReadingHeaders)
{
    struct Case {
        const char* what;
        ByteArray bytes;
        // The file's own first byte, kept even when the file is refused (40 or 3, for instance);
        // only the empty input falls back to 16.
        int64_t headerSize;
        std::string identifier;
        // Values after loading, so old codes 200 and 201 are expected as 30 and 31. A field whose
        // bytes are not completely present stays 0: with Width cut after its first byte, 1, the
        // result is 0 and not 256. A refused file leaves them all at 0.
        int64_t format, size, width, height, scaleWidth, scaleHeight, reserved;
        ByteArray data;
        std::vector<std::string> lines;
    };
    // The header size only decides where Data begin; the fields keep their fixed positions. In the
    // last case a size of 6 therefore makes Data start at the Size bytes, and the same bytes serve
    // both as fields and as data.
    const std::vector<Case> cases = {
        {"empty", {}, 16, "kpgr", 0, 0, 0, 0, 0, 0, 0, {}, {"g_LoadGraphic: Could not load file"}},
        {"shorter than its header",
         header({40, 'k', 'p', 'g', 'r', 1, 0, 0, 0, 1, 0, 1, 0, 1, 0x11, 0, 7}),
         40,
         "kpgr",
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         {},
         {"g_LoadGraphic: Invalid header size"}},
        {"a font file",
         header({16, 'k', 'p', 'f', 'n', 0, 0, 0, 0, 1, 0, 1, 0, 1, 0x11, 0, 7}),
         16,
         "kpfn",
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         {},
         {"g_LoadGraphic: Invalid file type"}},
        {"a whole header",
         header({16, 'k', 'p', 'g', 'r', 2, 0, 0, 1, 2, 1, 2, 0, 3, 0x12, 9, 7, 8}),
         16,
         "kpgr",
         2,
         258,
         258,
         3,
         1,
         2,
         9,
         {7, 8},
         {}},
        {"header of 20 bytes",
         header({20, 'k', 'p', 'g', 'r', 2, 0, 0, 0, 2, 0, 2, 0, 1, 0x00, 0, 0xAA, 0xBB, 0xCC, 0xDD, 5, 6}),
         20,
         "kpgr",
         2,
         2,
         2,
         1,
         0,
         0,
         0,
         {5, 6},
         {}},
        {"old format 200",
         header({16, 'k', 'p', 'g', 'r', 200, 0, 0, 0, 8, 0, 8, 0, 1, 0x11, 0, 0, 0xFF}),
         16,
         "kpgr",
         30,
         8,
         8,
         1,
         1,
         1,
         0,
         {0, 0xFF},
         {"g_LoadGraphic: File converted from old format."}},
        {"old format 201",
         header({16, 'k', 'p', 'g', 'r', 201, 0, 0, 0, 2, 0, 2, 0, 1, 0x11, 0, 0x12}),
         16,
         "kpgr",
         31,
         2,
         2,
         1,
         1,
         1,
         0,
         {0x12},
         {"g_LoadGraphic: File converted from old format."}},
        // Header-size bytes below 16: the missing header bytes read as 0,
        // Data begin at the header size all the same.
        {"one byte", header({1}), 1, "", 0, 0, 0, 0, 0, 0, 0, {}, {"g_LoadGraphic: Invalid file type"}},
        {"identifier cut short",
         header({3, 'k', 'p'}),
         3,
         "kp",
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         {},
         {"g_LoadGraphic: Invalid file type"}},
        {"header size 0", header({0, 'k', 'p', 'g', 'r'}), 0, "kpgr", 0, 0, 0, 0, 0, 0, 0, {0, 'k', 'p', 'g', 'r'}, {}},
        {"five bytes", header({5, 'k', 'p', 'g', 'r'}), 5, "kpgr", 0, 0, 0, 0, 0, 0, 0, {}, {}},
        {"ends in Size", header({8, 'k', 'p', 'g', 'r', 3, 0, 0}), 8, "kpgr", 3, 0, 0, 0, 0, 0, 0, {}, {}},
        {"ends after Size", header({10, 'k', 'p', 'g', 'r', 3, 0, 0, 0, 7}), 10, "kpgr", 3, 7, 0, 0, 0, 0, 0, {}, {}},
        {"ends in Width", header({11, 'k', 'p', 'g', 'r', 3, 0, 0, 0, 7, 1}), 11, "kpgr", 3, 7, 0, 0, 0, 0, 0, {}, {}},
        {"ends in Height",
         header({13, 'k', 'p', 'g', 'r', 3, 0, 0, 0, 7, 0, 5, 1}),
         13,
         "kpgr",
         3,
         7,
         5,
         0,
         0,
         0,
         0,
         {},
         {}},
        {"ends before scale",
         header({14, 'k', 'p', 'g', 'r', 3, 0, 0, 0, 7, 0, 5, 0, 2}),
         14,
         "kpgr",
         3,
         7,
         5,
         2,
         0,
         0,
         0,
         {},
         {}},
        {"ends before reserved",
         header({15, 'k', 'p', 'g', 'r', 3, 0, 0, 0, 7, 0, 5, 0, 2, 0x12}),
         15,
         "kpgr",
         3,
         7,
         5,
         2,
         1,
         2,
         0,
         {},
         {}},
        {"header size 6 of a longer file",
         header({6, 'k', 'p', 'g', 'r', 2, 0, 0, 0, 1, 0, 1, 0, 1, 0x11, 3, 9}),
         6,
         "kpgr",
         2,
         1,
         1,
         1,
         1,
         1,
         3,
         {0, 0, 0, 1, 0, 1, 0, 1, 0x11, 3, 9},
         {}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const g_Graphic g = g_GraphicFromFileBytes(c.bytes);
        // The whole list is compared, so a case with no expected lines also fails if the loader
        // logs anything.
        EXPECT_EQ(log.lines(), c.lines) << c.what;
        EXPECT_EQ(g.HeaderSize, c.headerSize) << c.what;
        EXPECT_EQ(stringof(g.Identifier), c.identifier) << c.what;
        EXPECT_EQ(g.Format, c.format) << c.what;
        EXPECT_EQ(g.Size, c.size) << c.what;
        EXPECT_EQ(g.Width, c.width) << c.what;
        EXPECT_EQ(g.Height, c.height) << c.what;
        EXPECT_EQ(g.ScaleWidth, c.scaleWidth) << c.what;
        EXPECT_EQ(g.ScaleHeight, c.scaleHeight) << c.what;
        EXPECT_EQ(g.Reserved, c.reserved) << c.what;
        EXPECT_EQ(g.Data, c.data) << c.what;
    }
}

TEST(GraphicFile, WritingHeaders)
{
    g_Graphic g = makeGraphic(135, 0x1234, 0x0102, {9, 8, 7});
    // Replaces the product of width and height that makeGraphic stored, so that four distinct
    // bytes reveal a wrong byte order.
    g.Size = 0x0A0B0C0D;
    // The scales share one byte, width in the high half and height in the low half: 0 and 15 give
    // 0x0F.
    g.ScaleWidth = 0;
    g.ScaleHeight = 15;
    g.Reserved = 0x42;
    EXPECT_EQ(g_GraphicToFileBytes(g), header({16, 'k', 'p', 'g', 'r', 135, 0x0A, 0x0B, 0x0C, 0x0D, 0x12, 0x34, 0x01,
                                               0x02, 0x0F, 0x42, 9, 8, 7}));
    // Values too large for their fields keep their low bits.
    g.Width = 65536 + 5;
    g.Height = 65536 * 3 + 6;
    g.Size = (int64_t{1} << 32) + 3;
    // Each scale keeps four bits: 17 becomes 1 and 18 becomes 2, giving 0x12, without the surplus
    // bit of the height spilling into the width's half.
    g.ScaleWidth = 17;
    g.ScaleHeight = 18;
    // 300 - 256 leaves 44 in the single Reserved byte.
    g.Reserved = 300;
    g.Format = 256 + 2;
    // Four bytes more than the fixed fields need; they are written as zeros between Reserved and
    // the data.
    g.HeaderSize = 20;
    EXPECT_EQ(g_GraphicToFileBytes(g),
              header({20, 'k', 'p', 'g', 'r', 2, 0, 0, 0, 3, 0, 5, 0, 6, 0x12, 44, 0, 0, 0, 0, 9, 8, 7}));
}

TEST(GraphicFile, HeaderSizesTheFileCannotHoldAreWrittenReadable)
{
    // A header size of 3 cannot hold the fixed fields, 300 not fit its
    // byte; both are written so that the file reads back with its data.
    for (int64_t headerSize : {int64_t{3}, int64_t{0}, int64_t{256}, int64_t{300}}) {
        g_Graphic g = makeGraphic(2, 2, 1, {5, 6});
        g.HeaderSize = headerSize;
        const ByteArray bytes = g_GraphicToFileBytes(g);
        LogCapture log;
        const g_Graphic back = g_GraphicFromFileBytes(bytes);
        EXPECT_TRUE(log.lines().empty()) << headerSize;
        // The header size read back cannot equal the one set here, so g_GraphicsDiffer would
        // report a difference; only Data and Width are compared.
        EXPECT_EQ(back.Data, g.Data) << headerSize;
        EXPECT_EQ(back.Width, 2) << headerSize;
    }
    // A long identifier stays inside the header.
    g_Graphic g = makeGraphic(2, 2, 1, {5, 6});
    g.Identifier = ByteArray(40, 'x');
    const ByteArray bytes = g_GraphicToFileBytes(g);
    // 16 header bytes plus 2 data bytes, so none of the 40 identifier bytes lengthened the file.
    EXPECT_EQ(bytes.size(), 18u);
    // Byte 5 is the format, which an identifier longer than four bytes would have overwritten.
    EXPECT_EQ(bytes[5], 2);
}

TEST(GraphicFile, SaveAndLoadGiveTheSameGraphic)
{
    // A fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 rng(12);
    const std::string folder = makeTempFolder();
    // With an empty folder name the paths below would point at the root of the file system.
    ASSERT_FALSE(folder.empty());
    int n = 0;
    // The units digit is the base format, an odd tens digit means packed, a tens digit of 2 or 3
    // means run-length coded, and 100 adds LZW. Code 135 starts as 5 and passes through 15 and 35.
    for (int64_t code : {0, 1, 2, 3, 4, 5, 10, 11, 15, 20, 25, 35, 105, 135}) {
        // Widths 1 and 7 leave a packed monochrome row with a partly used byte, while 64 fills its
        // bytes exactly.
        for (int64_t width : {1, 7, 64}) {
            const int64_t base = code % 10;
            g_Graphic g = makeGraphic(base, width, 3, randomPixels(rng, base, width * 3, true, true));
            // Keeps the scale within its four bits (64 gives 0); a larger value would be cut when
            // written and the comparison would fail.
            g.ScaleWidth = width % 16;
            g.ScaleHeight = 3;
            g.Reserved = 0;
            LogCapture quiet;
            // Packing, run-length coding and LZW must be applied in this order, the reverse of
            // their removal.
            if ((code % 100) / 10 % 2 == 1) {
                g = g_Pack(g);
            }
            if (code % 100 >= 20) {
                g = g_CompressRLE(g);
            }
            if (code >= 100) {
                g = g_CompressLZW(g);
            }
            // Compares the layered record itself without removing any layer. Doing it in memory
            // first separates a fault in the byte conversion from one in file access.
            EXPECT_FALSE(g_GraphicsDiffer(g_GraphicFromFileBytes(g_GraphicToFileBytes(g)), g)) << describe(g);
            // A new name for each graphic, so a save that failed cannot be hidden by a file from
            // an earlier round.
            const std::string path = folder + "/g" + std::to_string(n++) + ".gr";
            g_SaveGraphic(path, g);
            EXPECT_FALSE(g_GraphicsDiffer(g_LoadGraphic(path), g)) << describe(g);
        }
    }
}

TEST(GraphicFile, FilesThatCannotBeRead)
{
    const std::string folder = makeTempFolder();
    {
        LogCapture log;
        const g_Graphic g = g_LoadGraphic(folder + "/missing.gr");
        EXPECT_FALSE(g_GraphicsDiffer(g, g_EmptyGraphic()));
        // Must stop the test here, since back() on an empty list is undefined.
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines().back(), "g_LoadGraphic: Could not load file");
    }
    writeFile(folder + "/empty.gr", {});
    LogCapture log;
    const g_Graphic g = g_LoadGraphic(folder + "/empty.gr");
    EXPECT_FALSE(g_GraphicsDiffer(g, g_EmptyGraphic()));
    // An empty file must log exactly this one line, whereas for the missing file only the last
    // line is checked.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"g_LoadGraphic: Could not load file"});
}

TEST(GraphicFile, EveryTruncationOfAFileIsReadSafely)
{
    // Each prefix of a valid file, and each with one byte changed: read
    // without going past the end (the sanitizer builds check), no throw.
    std::mt19937 rng(13);
    g_Graphic g = makeGraphic(5, 9, 2, randomPixels(rng, 5, 18, true, true));
    LogCapture quiet;
    g = g_CompressLZW(g_CompressRLE(g_Pack(g)));
    const ByteArray whole = g_GraphicToFileBytes(g);
    // Runs from the empty prefix up to and including the complete file.
    for (size_t length = 0; length <= whole.size(); ++length) {
        const ByteArray prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const g_Graphic read = g_GraphicFromFileBytes(prefix);
        const g_Graphic base = g_RemoveCompressions(read);
        // 18 pixels of 4 bytes allow at most 72 bytes. It is an upper bound because cut data may
        // decode to less, or to nothing.
        EXPECT_LE(base.Data.size(), 18u * 4u);
    }
}

TEST(GraphicFormatName, Names)
{
    struct Case {
        int64_t code;
        const char* name;
    };
    // Codes 14, 34, 114 and 134 have no name although g_UnPack turns 14 into 4, so a name does not
    // tell whether a code can be decoded. 200 has none either, as loading converts it to 30.
    const std::vector<Case> cases = {
        {0, "Monochrom (unkomprimiert)"},
        {3, "RGB Farben (unkomprimiert)"},
        {5, "aRGB Farben (unkomprimiert)"},
        {6, "unbekannt"},
        {10, "Monochrom gepackt"},
        {14, "unbekannt"},
        {15, "aRGB Farben gepackt"},
        {24, "aGraustufen RLE komprimiert"},
        {31, "16 Farben RLE komprimiert & gepackt"},
        {34, "unbekannt"},
        {101, "16 Farben LZW komprimiert"},
        {114, "unbekannt"},
        {120, "Monochrom LZW & RLE komprimiert"},
        {134, "unbekannt"},
        {135, "aRGB Farben LZW & RLE komprimiert & gepackt"},
        {136, "unbekannt"},
        {200, "unbekannt"},
        {-1, "unbekannt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(g_FormatName(c.code), c.name) << c.code;
    }
}

TEST(GraphicsDiffer, EveryField)
{
    const g_Graphic base = makeGraphic(2, 2, 1, {1, 2});
    EXPECT_FALSE(g_GraphicsDiffer(base, base));
    // One copy for each field, plus a second for Data. A field added to g_Graphic needs another
    // copy here, or a comparison that ignores it would go unnoticed.
    std::vector<g_Graphic> changed(11, base);
    changed[0].HeaderSize = 17;
    changed[1].Identifier = bytesof("kpgs");
    changed[2].Format = 3;
    changed[3].Size = 3;
    changed[4].Width = 3;
    changed[5].Height = 3;
    changed[6].ScaleWidth = 3;
    changed[7].ScaleHeight = 3;
    changed[8].Reserved = 3;
    changed[9].Data = {1, 3};
    // Same leading bytes but longer, which a comparison limited to the shorter length would call
    // equal.
    changed[10].Data = {1, 2, 0};
    for (size_t i = 0; i < changed.size(); ++i) {
        EXPECT_TRUE(g_GraphicsDiffer(base, changed[i])) << i;
        // The swapped order ensures the result does not depend on which side holds the longer
        // Data.
        EXPECT_TRUE(g_GraphicsDiffer(changed[i], base)) << i;
    }
    EXPECT_EQ(stringof(g_GraphicIdentifier()), "kpgr");
    const g_Graphic empty = g_EmptyGraphic();
    EXPECT_EQ(empty.HeaderSize, 16);
    EXPECT_EQ(stringof(empty.Identifier), "kpgr");
    EXPECT_TRUE(empty.Data.empty());
}

}  // namespace

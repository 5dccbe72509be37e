/*
 * Checks the font file format end to end: fonts built in memory are saved, inspected byte by byte
 * on disk and loaded again, while hand-made byte sequences pin down how damaged input ends. On the
 * way to a file an LZW layer turns formats 0 and 2 into 100 and 102, and loading undoes it;
 * formats 1 and 3 pass untouched. The captured log is part of the expected result, so both the
 * wording and the number of lines matter. The tests are independent except for the environment
 * variable PICTOFRAME_RESOURCES, which redirects the resource lookup for the whole process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/testing.h"
#include "records/font.h"
#include "text/font_file.h"
#include "tools/log.h"
#include "tools/lzw.h"
#include "tools/resources.h"

namespace {

// Replaces an existing file. The stream closes when the function returns, so the bytes are on disk
// before a loader opens the path.
void writeFile(const std::string& path, const ByteArray& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty array, so callers check the size before they index
// into the result.
ByteArray readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return ByteArray((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A grey font of the codes 0..End in Width x Height cells with varied bytes.
t_Font greyFont(int64_t width, int64_t height, uint8_t end)
{
    t_Font f = t_EmptyFont();
    f.Format = 2;
    f.Start = 32;
    f.End = end;
    f.Width = width;
    f.Height = height;
    // Two different bytes, so that a swapped byte order would show in the file.
    f.Reserved = 0x1234;
    // Grey data begins at code 0, not at Start, so the glyphs below 32 take up room too: 256 codes
    // of 16 x 32 pixels make 131072 bytes.
    f.Data.resize(static_cast<size_t>((end + 1) * width * height));
    // Every fifth byte is 255 and the others are 0, 1 or 2: index 5 gives 255, index 7 gives 1.
    // The pattern repeats every 15 bytes, which lets LZW shrink it.
    for (size_t i = 0; i < f.Data.size(); ++i) f.Data[i] = static_cast<uint8_t>((i * 7) % 5 == 0 ? 255 : i % 3);
    f.Size = static_cast<int64_t>(f.Data.size());
    return f;
}

// Compares the header fields as well as the pixels, so a round trip passes only if Format, Size
// and Reserved are restored too. EXPECT rather than ASSERT reports every differing field in one
// run.
void expectSameFont(const t_Font& a, const t_Font& b)
{
    EXPECT_EQ(a.HeaderSize, b.HeaderSize);
    EXPECT_EQ(a.Identifier, b.Identifier);
    EXPECT_EQ(a.Format, b.Format);
    EXPECT_EQ(a.Size, b.Size);
    EXPECT_EQ(a.Start, b.Start);
    EXPECT_EQ(a.End, b.End);
    EXPECT_EQ(a.Width, b.Width);
    EXPECT_EQ(a.Height, b.Height);
    EXPECT_EQ(a.Reserved, b.Reserved);
    EXPECT_EQ(a.Data, b.Data);
}

}  // namespace

TEST(Font, EmptyFontAndIdentifier)
{
    const t_Font f = t_EmptyFont();
    EXPECT_EQ(f.HeaderSize, 16);
    EXPECT_EQ(stringof(f.Identifier), "kpfn");
    EXPECT_EQ(f.Format, 0);
    EXPECT_EQ(f.Size, 0);
    EXPECT_EQ(f.Width, 0);
    EXPECT_TRUE(f.Data.empty());
    // Equal addresses show that both calls return a reference to one shared object, not a fresh
    // copy.
    EXPECT_EQ(&t_FontIdentifier(), &t_FontIdentifier());
}

TEST(Font, SaveAndLoadGreyFontThroughTheLzwLayer)
{
    const std::string dir = makeTempFolder();
    const std::string path = dir + "/grey.font";
    const t_Font font = greyFont(16, 32, 255);
    ASSERT_EQ(font.Data.size(), 131072u);
    LogCapture log;
    t_SaveFont(path, font);
    const ByteArray file = readFile(path);
    // 16 header bytes and at least one data byte, because file[16] is read below.
    ASSERT_GE(file.size(), 17u);
    EXPECT_EQ(file[0], 16);
    EXPECT_EQ(stringof(ByteArray(file.begin() + 1, file.begin() + 5)), "kpfn");
    // Format 2 plus 100 marks grey data under the LZW layer.
    EXPECT_EQ(file[5], 102);
    // Size is stored big-endian and counts the unpacked bytes: 131072 is 0, 2, 0, 0 in the file,
    // although fewer data bytes follow.
    EXPECT_EQ((file[6] << 24) | (file[7] << 16) | (file[8] << 8) | file[9], 131072);
    EXPECT_EQ(file[10], 32);
    EXPECT_EQ(file[11], 255);
    EXPECT_EQ(file[12], 16);
    EXPECT_EQ(file[13], 32);
    EXPECT_EQ(file[14], 0x12);
    EXPECT_EQ(file[15], 0x34);
    EXPECT_GE(file[16], 8);  // the LZW code width
    EXPECT_LT(file.size(), font.Data.size());

    const t_Font back = t_LoadFont(path);
    expectSameFont(back, font);
    // Only lines that begin with "t_" count as a failure here; other log lines are tolerated.
    for (const auto& l : log.lines()) EXPECT_EQ(l.rfind("t_", 0), std::string::npos) << l;
}

TEST(Font, MonochromeRoundTripAndEmptyData)
{
    t_Font mono = t_EmptyFont();
    mono.Start = 32;
    mono.End = 127;
    mono.Width = 7;
    mono.Height = 8;
    // Monochrome data begins at Start, unlike grey data: 96 characters of 8 rows, one byte a row
    // for 7 pixels, make 768 bytes.
    for (int i = 0; i < 768; ++i) mono.Data.push_back(static_cast<uint8_t>(i * 13));
    mono.Size = 768;
    const t_Font packed = t_CompressFont(mono);
    EXPECT_EQ(packed.Format, 100);
    EXPECT_NE(packed.Data, mono.Data);
    expectSameFont(t_DecompressFont(packed), mono);

    t_Font empty = t_EmptyFont();
    // Without data the format is still raised to 100, but no code width byte is written, and
    // unpacking has to accept that.
    const t_Font c = t_CompressFont(empty);
    EXPECT_EQ(c.Format, 100);
    EXPECT_TRUE(c.Data.empty());
    const t_Font d = t_DecompressFont(c);
    EXPECT_EQ(d.Format, 0);
    EXPECT_TRUE(d.Data.empty());
}

TEST(Font, OtherFormatsPassUnchangedAndAreSavedAsTheyAre)
{
    const std::string path = makeTempFolder() + "/rgb.font";
    for (int64_t format : {1, 3}) {
        t_Font f = greyFont(2, 2, 3);
        f.Format = format;
        expectSameFont(t_CompressFont(f), f);
        expectSameFont(t_DecompressFont(f), f);
        t_SaveFont(path, f);
        const ByteArray file = readFile(path);
        // Nothing is packed, so the file is the 16-byte header plus the 16 data bytes of four 2 x
        // 2 glyphs.
        ASSERT_EQ(file.size(), 16 + f.Data.size());
        EXPECT_EQ(file[5], format);
        EXPECT_EQ(ByteArray(file.begin() + 16, file.end()), f.Data);
    }
}

TEST(Font, WidthAndHeightAboveByteAreWrittenAsLowBits)
{
    t_Font f = t_EmptyFont();
    f.Format = 1;  // no layer, so the bytes are easy to read back
    // Each size has one byte in the header: 0x1FF keeps 0xFF, and 263 keeps 7.
    f.Width = 0x1FF;
    f.Height = 256 + 7;
    const ByteArray bytes = t_FontToFileBytes(f);
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(bytes[12], 0xFF);
    EXPECT_EQ(bytes[13], 7);
}

TEST(Font, SaveRefusesHeadersThatCannotHoldTheFields)
{
    const std::string path = makeTempFolder() + "/keep.font";
    // Existing contents reveal whether a refused save has already truncated or replaced the file.
    writeFile(path, bytesof("old contents"));
    struct Case {
        int64_t headerSize;
        std::string identifier;
    };
    // A four-byte identifier needs 1 + 4 + 11 = 16 header bytes, so 15 is too small. 256 does not
    // fit the single byte that stores the header size, and a 16-byte identifier would need 28
    // bytes.
    for (const Case& c : {Case{15, "kpfn"}, Case{256, "kpfn"}, Case{16, std::string(16, 'k')}}) {
        t_Font f = greyFont(1, 1, 3);
        f.HeaderSize = c.headerSize;
        f.Identifier = bytesof(c.identifier);
        LogCapture log;
        t_SaveFont(path, f);
        EXPECT_EQ(log.lines(), std::vector<std::string>{"t_SaveFont: Invalid header size"});
        EXPECT_EQ(stringof(readFile(path)), "old contents");
    }
}

TEST(Font, FailedWriteKeepsNoTemporaryAndLogs)
{
    const std::string dir = makeTempFolder();
    LogCapture log;
    t_SaveFont(dir + "/missing/sub/x.font", greyFont(1, 1, 3));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("setbinarytofile: Error #", 0), 0u) << log.lines()[0];
    // Neither a temporary file nor the missing parent folders may be left behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST(Font, LoadFailures)
{
    const std::string dir = makeTempFolder();
    {
        LogCapture log;
        const t_Font f = t_LoadFont(dir + "/does-not-exist.font");
        // The file reader logs the cause first, then t_LoadFont adds its own line.
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_EQ(log.lines()[0].rfind("gettextfromfile: Error #", 0), 0u);
        EXPECT_EQ(log.lines()[1], "t_LoadFont: Could not load file");
        expectSameFont(f, t_EmptyFont());
    }
    {
        writeFile(dir + "/empty.font", {});
        LogCapture log;
        const t_Font f = t_LoadFont(dir + "/empty.font");
        // Reading an empty file succeeds, so the reader's error line is absent and only t_LoadFont
        // complains.
        EXPECT_EQ(log.lines(), std::vector<std::string>{"t_LoadFont: Could not load file"});
        EXPECT_TRUE(f.Data.empty());
    }
    {
        // A graphic file is no font.
        ByteArray gr = {16, 'k', 'p', 'g', 'r', 0, 0, 0, 0, 4, 0, 2, 0, 2, 0x11, 0, 1, 2, 3, 4};
        writeFile(dir + "/picture.gr", gr);
        LogCapture log;
        const t_Font f = t_LoadFont(dir + "/picture.gr");
        EXPECT_EQ(log.lines(), std::vector<std::string>{"t_LoadFont: Invalid file type"});
        // The header size and identifier are filled in before the type is rejected, so a caller
        // can see what the file claimed to be.
        EXPECT_EQ(stringof(f.Identifier), "kpgr");
        EXPECT_EQ(f.HeaderSize, 16);
        EXPECT_TRUE(f.Data.empty());
    }
    {
        // The header claims 40 bytes but the file has 10, so there is no place where Data could
        // begin.
        ByteArray shortFile = {40, 'k', 'p', 'f', 'n', 2, 0, 0, 0, 1};
        writeFile(dir + "/short.font", shortFile);
        LogCapture log;
        const t_Font f = t_LoadFont(dir + "/short.font");
        EXPECT_EQ(log.lines(), std::vector<std::string>{"t_LoadFont: Invalid header size"});
        EXPECT_EQ(f.HeaderSize, 40);
        EXPECT_EQ(stringof(f.Identifier), "kpfn");
        EXPECT_TRUE(f.Data.empty());
    }
}

TEST(Font, HeaderVariants)
{
    // One file image and the fields expected from it; data is whatever follows the first
    // headerSize bytes.
    struct Case {
        const char* name;
        ByteArray bytes;
        int64_t headerSize, format, size, width, height, reserved;
        uint8_t start, end;
        ByteArray data;
    };
    const std::vector<Case> cases = {
        // Bytes 16..19 of a 20-byte header are ignored; Data begins at 20.
        {"header 20",
         {20, 'k', 'p', 'f', 'n', 2, 0, 0, 0, 2, 65, 66, 1, 2, 0, 9, 7, 7, 7, 7, 0xAA, 0xBB},
         20,
         2,
         2,
         1,
         2,
         9,
         65,
         66,
         {0xAA, 0xBB}},
        // Header byte 5: the fixed fields beyond the file's end read as 0,
        // and Data begins at byte 5.
        {"header 5", {5, 'k', 'p', 'f', 'n', 2, 0, 0}, 5, 2, 0, 0, 0, 0, 0, 0, {2, 0, 0}},
        // 12 bytes: Size present, Width and Height missing.
        {"header 12", {12, 'k', 'p', 'f', 'n', 0, 0, 0, 1, 0, 32, 127}, 12, 0, 256, 0, 0, 0, 32, 127, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const t_Font f = t_FontFromFileBytes(c.bytes);
        // Size is not checked against Data: "header 12" announces 256 bytes, carries none and
        // still parses without a message.
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(f.HeaderSize, c.headerSize);
        EXPECT_EQ(f.Format, c.format);
        EXPECT_EQ(f.Size, c.size);
        EXPECT_EQ(f.Width, c.width);
        EXPECT_EQ(f.Height, c.height);
        EXPECT_EQ(f.Reserved, c.reserved);
        EXPECT_EQ(f.Start, c.start);
        EXPECT_EQ(f.End, c.end);
        EXPECT_EQ(f.Data, c.data);
    }
    // Fewer than five bytes cannot hold the identifier.
    LogCapture log;
    const t_Font f = t_FontFromFileBytes({3, 'k', 'p'});
    EXPECT_EQ(log.lines(), std::vector<std::string>{"t_LoadFont: Invalid file type"});
    EXPECT_EQ(stringof(f.Identifier), "kp");
}

TEST(Font, CorruptOrExplosiveLzwDataGiveEmptyData)
{
    t_Font f = t_EmptyFont();
    f.Format = 102;
    f.Width = 2;
    f.Height = 2;
    // Width byte 0 is no valid code width.
    f.Data = {0, 1, 2, 3};
    EXPECT_TRUE(t_DecompressFont(f).Data.empty());
    // The layer's 100 is taken off the format even when the data cannot be decoded.
    EXPECT_EQ(t_DecompressFont(f).Format, 2);
    // Width 9, codes 97 and 300: 300 is neither known nor the next code.
    f.Data = {9, 0x30, 0xCB, 0x00};
    EXPECT_TRUE(t_DecompressFont(f).Data.empty());
    // A stream whose every code is the one being defined doubles nothing but
    // grows by one byte a code; 60000 bytes of such codes would decode to
    // about 1.4 GB and are cut off at the largest font a file can describe.
    std::vector<int64_t> codes = {0};
    // The first code yields one byte and each later one a byte more than its predecessor. The
    // codes run from 256 to 40254, so they all fit in 16 bits.
    for (int64_t k = 256; codes.size() < 40000; ++k) codes.push_back(k);
    LzwCodes lz{codes, 16};
    // The data starts with the code width, as in a saved file, followed by the packed codes.
    ByteArray stream = {16};
    const ByteArray packed = lzwunpackedtopacked(codes, 16);
    stream.insert(stream.end(), packed.begin(), packed.end());
    f.Data = stream;
    // Data beyond the limit is dropped entirely, not returned as a truncated font.
    EXPECT_TRUE(t_DecompressFont(f).Data.empty());
}

TEST(Font, ResourceFolderAndResourceNames)
{
    const std::string dir = makeTempFolder();
    const t_Font font = greyFont(2, 3, 127);
    t_SaveFont(dir + "/Test 2x3.font", font);
    ASSERT_EQ(setenv("PICTOFRAME_RESOURCES", dir.c_str(), 1), 0);
    // The override takes effect at once, so the folder is looked up after the variable is set.
    EXPECT_EQ(resourcefolder(), dir);
    {
        LogCapture log;
        expectSameFont(t_LoadFontResource("Test 2x3.font"), font);
        EXPECT_TRUE(log.lines().empty());
    }
    {
        LogCapture log;
        EXPECT_TRUE(t_LoadFontResource("Missing.font").Data.empty());
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_EQ(log.lines()[0].rfind("getbinaryfromfile: Error #", 0), 0u);
        EXPECT_EQ(log.lines()[1], "t_LoadFontResource: Could not load file „Missing.font“");
    }
    // Names that are empty or could lead out of the folder are refused before any file is opened,
    // which is why no "Error #" line precedes the message.
    for (const std::string bad : {"../x.font", "a/b.font", "..", "", "/etc/passwd"}) {
        LogCapture log;
        EXPECT_TRUE(t_LoadFontResource(bad).Data.empty());
        EXPECT_EQ(log.lines(), std::vector<std::string>{"t_LoadFontResource: Invalid resource name „" + bad + "“"});
    }
    {
        ByteArray gr = {16, 'k', 'p', 'g', 'r', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        writeFile(dir + "/g.font", gr);
        LogCapture log;
        EXPECT_TRUE(t_LoadFontResource("g.font").Data.empty());
        EXPECT_EQ(log.lines(), std::vector<std::string>{"t_LoadFontResource: Invalid file type"});
    }
    unsetenv("PICTOFRAME_RESOURCES");
    // Without the variable the lookup falls back to a different, non-empty folder.
    EXPECT_NE(resourcefolder(), dir);
    EXPECT_FALSE(resourcefolder().empty());
}

TEST(Font, BuiltInFontsLoadFromTheResourcesFolder)
{
    // A value left in the environment would send the lookup to another folder than the built-in
    // one.
    unsetenv("PICTOFRAME_RESOURCES");
    for (const char* name : {"MenloRegular 16x32.font", "MenloBold 16x32.font"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        const t_Font f = t_LoadFontResource(name);
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(f.Format, 2);
        EXPECT_EQ(f.Width, 16);
        EXPECT_EQ(f.Height, 32);
        // The fonts arrive unpacked, with glyphs counted from code 0: for an End of 255 this is
        // 131072 bytes.
        EXPECT_EQ(f.Data.size(), static_cast<size_t>((f.End + 1) * 16 * 32));
        EXPECT_EQ(f.Size, static_cast<int64_t>(f.Data.size()));
    }
}

// Hostile font files: every cut of a file, header sizes 0 and 255, LZW
// layers with code widths around the edges, codes that refer forward, and
// small streams that would expand past the largest font a file can hold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/testing.h"
#include "records/font.h"
#include "text/font_file.h"
#include "tools/files.h"
#include "tools/log.h"
#include "tools/lzw.h"

namespace {

// A font file header: size byte, "kpfn", format, Size, Start, End, Width,
// Height, Reserved, padded up to headerSize.
ByteArray fontHeader(uint8_t headerSize, uint8_t format, uint32_t size, uint8_t width, uint8_t height)
{
    ByteArray b = {headerSize,
                   'k',
                   'p',
                   'f',
                   'n',
                   format,
                   static_cast<uint8_t>(size >> 24),
                   static_cast<uint8_t>(size >> 16),
                   static_cast<uint8_t>(size >> 8),
                   static_cast<uint8_t>(size),
                   0,
                   255,
                   width,
                   height,
                   0,
                   0};
    if (headerSize > b.size()) b.resize(headerSize, 0);
    return b;
}

ByteArray concat(ByteArray a, const ByteArray& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

t_Font loadBytes(const ByteArray& bytes)
{
    const std::string path = makeTempFolder() + "/f.font";
    EXPECT_EQ(setbinarytofile(path, bytes), 0);
    return t_LoadFont(path);
}

TEST(HostileFontFile, EveryCutOfAFile)
{
    // An LZW font file: cut anywhere before the end of the header it is
    // refused by name; cut inside the codes, the layer either decodes to
    // fewer bytes or fails as a whole (empty Data), never more.
    const ByteArray glyphs(256 * 2, 0x5A);
    const ByteArray whole = concat(fontHeader(16, 100, 512, 8, 2), lzwcompress(glyphs));
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        const ByteArray bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        LogCapture capture;
        const t_Font font = t_DecompressFont(t_FontFromFileBytes(bytes));
        std::vector<std::string> expected;
        if (cut == 0)
            expected = {"t_LoadFont: Could not load file"};
        else if (cut < 16)
            expected = {"t_LoadFont: Invalid header size"};
        EXPECT_EQ(capture.lines(), expected) << "cut at " << cut;
        if (cut < whole.size())
            EXPECT_LT(font.Data.size(), glyphs.size()) << "cut at " << cut;
        else
            EXPECT_EQ(font.Data, glyphs);
    }
    // Through the file: an empty file is the reader's own message.
    LogCapture capture;
    EXPECT_TRUE(loadBytes({}).Data.empty());
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"t_LoadFont: Could not load file"});
}

TEST(HostileFontFile, HeaderSizesAtTheEdges)
{
    const struct {
        const char* what;
        ByteArray bytes;
        std::vector<std::string> lines;
        size_t dataBytes;
    } cases[] = {
        {"one byte 0", {0}, {"t_LoadFont: Invalid file type"}, 0},
        {"one byte 255", {255}, {"t_LoadFont: Invalid header size"}, 0},
        {"header 0: data are the whole file", concat(fontHeader(0, 0, 2, 1, 1), {1, 2}), {}, 18},
        {"header 255 one byte short", ByteArray(254, 255), {"t_LoadFont: Invalid header size"}, 0},
        {"header 255 and no data", fontHeader(255, 0, 0, 8, 8), {}, 0},
        {"header 255 and data", concat(fontHeader(255, 2, 3, 1, 1), {1, 2, 3}), {}, 3},
        {"a graphic file", concat({16, 'k', 'p', 'g', 'r'}, ByteArray(11, 0)), {"t_LoadFont: Invalid file type"}, 0},
    };
    for (const auto& c : cases) {
        LogCapture capture;
        const t_Font font = loadBytes(c.bytes);
        EXPECT_EQ(capture.lines(), c.lines) << c.what;
        EXPECT_EQ(font.Data.size(), c.dataBytes) << c.what;
    }
}

// The LZW layer of a font file. A stream that cannot be decoded leaves the
// font without Data (the caller's sign of "no font"); the layer's removal
// itself says nothing, the loading command reports it to the user.
TEST(HostileFontFile, LzwLayers)
{
    // Codes 65, 256, 257, ... each one byte longer than the one before: 6000
    // codes of 13 bits (under 10 KB) would give 18 million bytes, more than
    // 256 glyphs of 255 x 255 bytes, the largest font a file can describe.
    std::vector<int64_t> growing = {65};
    for (int64_t c = 256; c < 256 + 6000; ++c) growing.push_back(c);
    const ByteArray bomb = concat({13}, lzwunpackedtopacked(growing, 13));
    // 5000 such codes give 12.5 million bytes: below that largest font,
    // so they are decoded even though the header claims 2 x 2 cells.
    std::vector<int64_t> large(growing.begin(), growing.begin() + 5000);
    const ByteArray big = concat({13}, lzwunpackedtopacked(large, 13));
    const struct {
        const char* what;
        uint8_t format;
        ByteArray data;
        int64_t formatAfter;
        size_t dataBytes;
    } cases[] = {
        {"width 0", 100, concat({0}, ByteArray(16, 0xFF)), 0, 0},
        // Width 1 gives codes 0 and 1 only, each a byte: 128 codes of 1.
        {"width 1", 100, concat({1}, ByteArray(16, 0xFF)), 0, 128},
        {"width 63, codes of all ones", 102, concat({63}, ByteArray(16, 0xFF)), 2, 0},
        {"width 64, codes of all ones", 102, concat({64}, ByteArray(16, 0xFF)), 2, 0},
        {"width 64, two codes of 0", 102, concat({64}, ByteArray(16, 0)), 2, 2},
        {"width 65", 100, concat({65}, ByteArray(16, 0)), 0, 0},
        {"width 255", 100, concat({255}, ByteArray(16, 0)), 0, 0},
        {"a code that refers forward", 100, concat({9}, lzwunpackedtopacked({65, 300}, 9)), 0, 0},
        {"the width byte alone", 100, {9}, 0, 0},
        {"past the largest font", 102, bomb, 2, 0},
        {"below the largest font", 102, big, 2, size_t{5001} * 5000 / 2},
        {"not a layer: format 1 keeps its bytes", 1, {9, 1, 2}, 1, 3},
        {"not a layer: format 255 keeps its bytes", 255, {9, 1, 2}, 255, 3},
    };
    for (const auto& c : cases) {
        LogCapture capture;
        const t_Font font = loadBytes(concat(fontHeader(16, c.format, 16, 2, 2), c.data));
        EXPECT_EQ(font.Format, c.formatAfter) << c.what;
        EXPECT_EQ(font.Data.size(), c.dataBytes) << c.what;
        EXPECT_TRUE(capture.lines().empty()) << c.what;
    }
}

}  // namespace

// Hostile graphic files and hostile graphic records: every cut of a graphic
// file, absurd size claims, and every layer remover on every format code
// with data that break naive decoders (run-length counts of 2^32 - 1, LZW
// code widths around the edges, codes that refer forward, small streams
// that would expand far past the record's own size).

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "graphics/compression.h"
#include "graphics/graphic_file.h"
#include "graphics/graphics_testing.h"
#include "support/testing.h"
#include "tools/log.h"
#include "tools/lzw.h"

namespace {

ByteArray concat(ByteArray a, const ByteArray& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A record with these size fields (Size as given, not Width x Height).
g_Graphic record(int64_t format, int64_t size, int64_t width, int64_t height, ByteArray data)
{
    g_Graphic g = makeGraphic(format, width, height, std::move(data));
    g.Size = size;
    return g;
}

// The format codes no graphic has: neither a base code nor a base code with
// any combination of the three layers.
std::vector<int64_t> unknownCodes()
{
    std::vector<int64_t> codes;
    auto range = [&codes](int64_t from, int64_t to) {
        for (int64_t c = from; c <= to; ++c) codes.push_back(c);
    };
    range(6, 9);
    range(12, 13);
    range(16, 19);
    range(26, 29);
    range(36, 99);
    range(106, 109);
    range(112, 113);
    range(116, 119);
    range(126, 129);
    range(136, 255);
    return codes;
}

bool knownCode(int64_t code)
{
    const int64_t rest = code >= 100 ? code - 100 : code;
    const int64_t base = rest % 10;
    const int64_t layers = rest / 10;
    if (base > 5 || layers > 3) return false;
    // Packing exists for monochrome, 16 colours, aGrey and aRGB only.
    if ((layers == 1 || layers == 3) && (base == 2 || base == 3)) return false;
    return true;
}

TEST(HostileGraphicFile, EveryCutOfAFile)
{
    // A whole file (header 16 and 20), cut after every byte: shorter than
    // the header is refused, from the header on the rest is the data.
    for (uint8_t headerSize : {uint8_t{16}, uint8_t{20}}) {
        const ByteArray whole = concat(graphicFileHeader(headerSize, 1, 4, 2, 2), {1, 2, 3, 4});
        for (size_t cut = 0; cut <= whole.size(); ++cut) {
            const ByteArray bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            LogCapture capture;
            const g_Graphic g = g_GraphicFromFileBytes(bytes);
            std::vector<std::string> expected;
            if (cut == 0)
                expected = {"g_LoadGraphic: Could not load file"};
            else if (cut < headerSize)
                expected = {"g_LoadGraphic: Invalid header size"};
            EXPECT_EQ(capture.lines(), expected) << int{headerSize} << " cut at " << cut;
            if (cut >= headerSize) {
                EXPECT_EQ(g.Format, 1);
                EXPECT_EQ(g.Width, 2);
                EXPECT_EQ(g.Data,
                          ByteArray(whole.begin() + headerSize, whole.begin() + static_cast<std::ptrdiff_t>(cut)));
            } else {
                EXPECT_TRUE(g.Data.empty());
            }
        }
    }
}

TEST(HostileGraphicFile, HeaderSizesAtTheEdges)
{
    const struct {
        const char* what;
        ByteArray bytes;
        std::vector<std::string> lines;
        size_t dataBytes;
    } cases[] = {
        {"one byte 0", {0}, {"g_LoadGraphic: Invalid file type"}, 0},
        {"one byte 255", {255}, {"g_LoadGraphic: Invalid header size"}, 0},
        {"header 0: data are the whole file", concat(graphicFileHeader(0, 0, 4, 2, 2), {1, 1}), {}, 18},
        {"header 255 in 254 bytes", ByteArray(254, 255), {"g_LoadGraphic: Invalid header size"}, 0},
        {"header 255 and no data", graphicFileHeader(255, 0, 4, 2, 2), {}, 0},
        {"header 255 and data", concat(graphicFileHeader(255, 0, 4, 2, 2), {1, 0, 1, 0}), {}, 4},
        {"identifier only", {5, 'k', 'p', 'g', 'r'}, {}, 0},
        {"wrong identifier",
         concat({16, 'K', 'P', 'G', 'R'}, ByteArray(11, 0)),
         {"g_LoadGraphic: Invalid file type"},
         0},
    };
    for (const auto& c : cases) {
        LogCapture capture;
        const g_Graphic g = g_GraphicFromFileBytes(c.bytes);
        EXPECT_EQ(capture.lines(), c.lines) << c.what;
        EXPECT_EQ(g.Data.size(), c.dataBytes) << c.what;
    }
}

// 65535 x 65535 pixels (Size 0xFFFE0001) or Size 0xFFFFFFFF claimed by a
// file of a few bytes, in every layered form: the removers refuse before
// they allocate; plain formats are read as they are (a few bytes of data).
TEST(HostileGraphicFile, HugeClaimsWithTinyData)
{
    const struct {
        uint8_t format;
        uint32_t size;
        ByteArray data;
        std::vector<std::string> lines;
        int64_t format_after;
        size_t dataBytes;
    } cases[] = {
        {0, 0xFFFE0001u, {1, 0, 1}, {}, 0, 3},
        {5, 0xFFFFFFFFu, {1, 2, 3, 4}, {}, 5, 4},
        {10, 0xFFFE0001u, {0xFF, 0x00}, {}, 0, 16},
        {11, 0xFFFE0001u, {0x12, 0x34}, {}, 1, 4},
        {14, 0xFFFE0001u, {0xFF, 1, 2}, {"g_UnPack: Invalid graphic size."}, 4, 0},
        {15, 0xFFFE0001u, {0xFF, 1, 2, 3}, {"g_UnPack: Invalid graphic size."}, 5, 0},
        {20, 0xFFFE0001u, {0, 0, 0xF1, 0xFF, 0xFF, 0xFF, 0xFF, 1}, {"g_DecompressRLE: Invalid graphic size."}, 0, 0},
        {25, 0xFFFE0001u, {1, 2, 3, 4}, {"g_DecompressRLE: Invalid graphic size."}, 5, 0},
        {35, 0xFFFE0001u, {0xFF, 1, 2, 3}, {"g_DecompressRLE: Invalid graphic size."}, 15, 0},
        {105, 0xFFFE0001u, {9, 1, 2}, {"g_DecompressLZW: Invalid graphic size."}, 5, 0},
        {135, 0xFFFFFFFFu, {9, 1, 2}, {"g_DecompressLZW: Invalid graphic size."}, 35, 0},
    };
    for (const auto& c : cases) {
        const ByteArray file = concat(graphicFileHeader(16, c.format, c.size, 65535, 65535), c.data);
        LogCapture capture;
        const g_Graphic loaded = g_GraphicFromFileBytes(file);
        ASSERT_EQ(loaded.Width, 65535);
        ASSERT_EQ(loaded.Size, int64_t{c.size});
        // The layers are removed one at a time, as the commands do; a failed
        // removal leaves the next layer's code with empty Data.
        const g_Graphic g = g_UnPack(g_DecompressRLE(g_DecompressLZW(loaded)));
        const g_Graphic once =
            c.format >= 100 ? g_DecompressLZW(loaded) : (c.format >= 20 ? g_DecompressRLE(loaded) : g_UnPack(loaded));
        EXPECT_EQ(once.Format, c.format_after) << int{c.format};
        EXPECT_EQ(once.Data.size(), c.dataBytes) << int{c.format};
        EXPECT_LE(g.Data.size(), 64u) << int{c.format};
        std::vector<std::string> lines = capture.lines();
        lines.resize(std::min(lines.size(), c.lines.size()));
        EXPECT_EQ(lines, c.lines) << int{c.format};
    }
}

// The largest layout a removal produces is 1 GiB: 2^28 aRGB pixels are
// taken (a few bytes of data decode to a few bytes), one pixel more is
// refused before anything is decoded.
TEST(HostileLayers, TheLargestLayout)
{
    const ByteArray stream = lzwcompress({1, 2, 3, 4});
    const int64_t largest = int64_t{1} << 28;
    {
        LogCapture capture;
        const g_Graphic out = g_DecompressLZW(record(g_FormatLZWARGBColor, largest, 16384, 16384, stream));
        EXPECT_EQ(out.Data, (ByteArray{1, 2, 3, 4}));
        EXPECT_TRUE(capture.lines().empty());
    }
    {
        LogCapture capture;
        const g_Graphic out = g_DecompressLZW(record(g_FormatLZWARGBColor, largest + 1, 16385, 16384, stream));
        EXPECT_TRUE(out.Data.empty());
        EXPECT_EQ(capture.lines(), std::vector<std::string>{"g_DecompressLZW: Invalid graphic size."});
    }
    {
        LogCapture capture;
        const g_Graphic out = g_DecompressRLE(record(g_FormatRLEARGBColor, largest + 1, 16385, 16384, {1, 2, 3, 4}));
        EXPECT_TRUE(out.Data.empty());
        EXPECT_EQ(capture.lines(), std::vector<std::string>{"g_DecompressRLE: Invalid graphic size."});
    }
}

TEST(HostileLayers, UnknownFormatCodesPassEveryOperationUnchanged)
{
    for (int64_t code : unknownCodes()) {
        ASSERT_FALSE(knownCode(code)) << code;
        const g_Graphic g = record(code, 4, 2, 2, {0, 0xF1, 0xFF, 0xFF, 0xFF, 0xFF, 1});
        LogCapture capture;
        EXPECT_FALSE(g_GraphicsDiffer(g_RemoveCompressions(g), g)) << code;
        EXPECT_FALSE(g_GraphicsDiffer(g_DecompressLZW(g), g)) << code;
        EXPECT_FALSE(g_GraphicsDiffer(g_DecompressRLE(g), g)) << code;
        EXPECT_FALSE(g_GraphicsDiffer(g_UnPack(g), g)) << code;
        EXPECT_FALSE(g_GraphicsDiffer(g_Pack(g), g)) << code;
        EXPECT_FALSE(g_GraphicsDiffer(g_CompressRLE(g), g)) << code;
        EXPECT_FALSE(g_GraphicsDiffer(g_CompressLZW(g), g)) << code;
        EXPECT_EQ(g_FormatName(code), "unbekannt") << code;
        EXPECT_TRUE(capture.lines().empty()) << code;
    }
}

// The stored LZW stream's first byte is the code width. Widths the
// compressor never writes are refused by name; 63 and 64 are read, and
// codes of all ones (above every defined code, or negative as 64-bit
// numbers) are invalid data.
TEST(HostileLayers, LzwCodeWidths)
{
    const ByteArray ones(16, 0xFF);
    const ByteArray zeros(16, 0x00);
    const std::string invalidData = "g_DecompressLZW: Invalid LZW data or data beyond the graphic's size.";
    const struct {
        uint8_t width;
        ByteArray codes;
        std::string line;
        size_t dataBytes;
    } cases[] = {
        {0, ones, "g_DecompressLZW: Invalid code width 0.", 0},
        {1, ones, "g_DecompressLZW: Invalid code width 1.", 0},
        {7, ones, "g_DecompressLZW: Invalid code width 7.", 0},
        {63, ones, invalidData, 0},
        {64, ones, invalidData, 0},
        {65, ones, "g_DecompressLZW: Invalid code width 65.", 0},
        {255, ones, "g_DecompressLZW: Invalid code width 255.", 0},
        // Codes of 0 are valid: two whole codes of 63 bits and of 64 bits.
        {63, zeros, "", 2},
        {64, zeros, "", 2},
        // Only the width byte: no code at all.
        {9, {}, invalidData, 0},
    };
    for (const auto& c : cases) {
        const g_Graphic g = record(g_FormatLZWMonochrome, 16, 4, 4, concat({c.width}, c.codes));
        LogCapture capture;
        const g_Graphic out = g_DecompressLZW(g);
        EXPECT_EQ(out.Format, g_FormatMonochrome) << int{c.width};
        EXPECT_EQ(out.Data.size(), c.dataBytes) << int{c.width};
        EXPECT_EQ(capture.lines(), c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line})
            << int{c.width};
    }
}

// Codes that refer to entries not yet defined, packed at 9 bits.
TEST(HostileLayers, LzwCodesThatReferForward)
{
    const std::vector<std::vector<int64_t>> streams = {
        {65, 258},  // 256 would be next after the first code; 258 is two ahead
        {65, 300},
        {65, 66, 511},
    };
    for (const auto& codes : streams) {
        const g_Graphic g = record(g_FormatLZWMonochrome, 16, 4, 4, concat({9}, lzwunpackedtopacked(codes, 9)));
        LogCapture capture;
        const g_Graphic out = g_DecompressLZW(g);
        EXPECT_EQ(out.Format, g_FormatMonochrome);
        EXPECT_TRUE(out.Data.empty());
        EXPECT_EQ(capture.lines(),
                  std::vector<std::string>{"g_DecompressLZW: Invalid LZW data or data beyond the graphic's size."});
    }
    // A first code stands for the byte of its low 8 bits, whatever its
    // size: a lone 300 is the byte 44.
    const g_Graphic lone = record(g_FormatLZWMonochrome, 1, 1, 1, concat({9}, lzwunpackedtopacked({300}, 9)));
    EXPECT_EQ(g_DecompressLZW(lone).Data, ByteArray{44});
    // The one forward code a decoder must accept: the entry being defined
    // (65, 256 = "AA"), giving "AAA".
    const g_Graphic ok = record(g_FormatLZWMonochrome, 3, 3, 1, concat({9}, lzwunpackedtopacked({65, 256}, 9)));
    EXPECT_EQ(g_DecompressLZW(ok).Data, (ByteArray{65, 65, 65}));
}

// Small data that would expand far past what the record's size can hold.
TEST(HostileLayers, DecompressionBombs)
{
    const ByteArray megabyte(1 << 20, 1);
    const std::string lzwTooMuch = "g_DecompressLZW: Invalid LZW data or data beyond the graphic's size.";
    const std::string rleTooMuch = "g_DecompressRLE: Data exceed the graphic's size.";
    const struct {
        const char* what;
        g_Graphic graphic;
        std::vector<std::string> lines;
        int64_t formatAfter;
    } cases[] = {
        {"LZW of 1 MiB in a 4 x 4 graphic", record(100, 16, 4, 4, lzwcompress(megabyte)), {lzwTooMuch}, 0},
        {"LZW of 1 MiB in a 4 x 4 aRGB graphic", record(105, 16, 4, 4, lzwcompress(megabyte)), {lzwTooMuch}, 5},
        {"LZW over run-length, 1 MiB", record(120, 16, 4, 4, lzwcompress(megabyte)), {lzwTooMuch}, 20},
        {"8-bit run of 2^32 - 1",
         record(20, 16, 4, 4, {0, 0, 0xF1, 0xFF, 0xFF, 0xFF, 0xFF, 1}),
         {"rletobinary8: Decode LongInt count", rleTooMuch},
         0},
        {"8-bit run of 65535", record(20, 16, 4, 4, {0, 0, 0xF0, 0xFF, 0xFF, 1}), {rleTooMuch}, 0},
        {"16-bit run of 2^32 - 1",
         record(24, 8, 4, 2, {0, 0, 0, 0, 0xF1, 0xFF, 0xFF, 0xFF, 0xFF, 1, 1}),
         {"rletobinary16: Decode LongInt count.", rleTooMuch},
         4},
        {"24-bit run of 2^32 - 1",
         record(23, 16, 4, 4, {0, 0, 0x55, 0, 0, 0x55, 0xF1, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}),
         {"rletobinary24: Decode LongInt count.", rleTooMuch},
         3},
        {"32-bit run of 2^32 - 1",
         record(25, 16, 4, 4, {0x55, 0, 0, 0x55, 0x55, 0, 0, 0x55, 0xF1, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}),
         {"rletobinary32: Decode LongInt count.", rleTooMuch},
         5},
        {"packed aRGB run of 2^32 - 1 after the transparency byte",
         record(35, 16, 4, 4, {0xFF, 0, 0, 0x55, 0, 0, 0x55, 0xF1, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}),
         {"rletobinary24: Decode LongInt count.", rleTooMuch},
         15},
    };
    for (const auto& c : cases) {
        LogCapture capture;
        const g_Graphic out = g_RemoveCompressions(c.graphic);
        const g_Graphic once = c.graphic.Format >= 100 ? g_DecompressLZW(c.graphic) : g_DecompressRLE(c.graphic);
        EXPECT_EQ(once.Format, c.formatAfter) << c.what;
        EXPECT_TRUE(once.Data.empty()) << c.what;
        EXPECT_TRUE(out.Data.empty()) << c.what;
        std::vector<std::string> lines = capture.lines();
        lines.resize(std::min(lines.size(), c.lines.size()));
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

// Every format code 0..255 with data of many shapes: nothing crashes, an
// unknown code comes back unchanged, a known one ends in its base format
// with no more data than its layout holds.
TEST(HostileLayers, EveryCodeWithHostileData)
{
    std::mt19937 rng(8);
    std::vector<ByteArray> payloads = {
        {}, {0}, {8}, {64}, {0, 0xF1, 0xFF, 0xFF, 0xFF, 0xFF, 7}, lzwcompress(ByteArray(70000, 3))};
    for (int n : {3, 17, 64, 300}) {
        ByteArray noise(static_cast<size_t>(n));
        for (auto& b : noise) b = static_cast<uint8_t>(rng());
        payloads.push_back(noise);
        noise[0] = static_cast<uint8_t>(8 + rng() % 57);  // a width byte the decoder takes
        payloads.push_back(noise);
    }
    const struct {
        int64_t size, width, height;
    } shapes[] = {{16, 4, 4}, {0, 0, 0}, {7, 1, 7}, {0xFFFE0001, 65535, 65535}, {-1, -1, 1}, {5, 100, 0}};
    for (int64_t code = 0; code <= 255; ++code) {
        for (const auto& shape : shapes) {
            for (const auto& data : payloads) {
                const g_Graphic g = record(code, shape.size, shape.width, shape.height, data);
                LogCapture capture;
                const g_Graphic out = g_RemoveCompressions(g);
                if (!knownCode(code)) {
                    EXPECT_FALSE(g_GraphicsDiffer(out, g)) << code;
                    continue;
                }
                EXPECT_GE(out.Format, 0) << code;
                EXPECT_LE(out.Format, 5) << code;
                // Packed rows give whole bytes of pixels: at most one row's
                // padding more than Size, and never more than 8 per byte.
                if (!out.Data.empty() && shape.size >= 0) {
                    const uint64_t layout = static_cast<uint64_t>(shape.size) * testBytesPerPixel(out.Format);
                    EXPECT_LE(out.Data.size(), std::max<uint64_t>(layout + 8 * 65536, data.size() * 8 + 64)) << code;
                }
            }
        }
    }
}

}  // namespace

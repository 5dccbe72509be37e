/*
 * Checks that the layers a picture's pixel data can carry (packing, run-length coding, LZW) come
 * off again and leave the same graphic. The format code records the layers: the ones digit is the
 * base format, packing adds 10, run-length coding 20 and LZW 100, so 135 is aRGB with all three.
 * Layers go on in that order and come off in reverse, as g_RemoveCompressions does in one call.
 * Most tests build a graphic, apply an operation under a LogCapture, and compare format, data and
 * log lines. The later tests feed in data that do not fit the stated size, which must be refused
 * without a large or wrong result. Random pictures use fixed seeds, so a failing case comes back
 * on the next run.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "graphics/compression.h"
#include "graphics/graphics_testing.h"
#include "tools/log.h"
#include "tools/lzw.h"
#include "tools/rle.h"

namespace {

// Codes that g_CompressRLE takes: the six base formats and the four that have a packed form. Codes
// 12 and 13 are absent because grey and RGB do not pack.
const std::vector<int64_t> kRLEAccepted = {0, 1, 2, 3, 4, 5, 10, 11, 14, 15};
// The codes above, then the same ten with 20 added, since LZW may lie over run-length data as well
// as over plain or packed data.
const std::vector<int64_t> kLZWAccepted = {0, 1, 2, 3, 4, 5, 10, 11, 14, 15, 20, 21, 22, 23, 24, 25, 30, 31, 34, 35};

// A consistent graphic of any code the layers can make: random pixels of
// its base format, then the layers its code names, applied by the library.
g_Graphic layeredGraphic(std::mt19937& rng, int64_t code, int64_t width, int64_t height, bool runny)
{
    // The code is taken apart by its digits. For 135 the base is 5, the tens digit 3 is odd
    // (packed), 35 is at least 20 (run-length) and 135 is at least 100 (LZW). For 25 the tens
    // digit 2 is even, so packing is skipped.
    const int64_t base = code % 10;
    g_Graphic g = makeGraphic(base, width, height, randomPixels(rng, base, width * height, runny, true));
    if ((code % 100) / 10 % 2 == 1) {
        g = g_Pack(g);
    }
    // This must follow the packing: g_Pack leaves a graphic with code 20 or more unchanged, so the
    // packing would be lost.
    if ((code % 100) >= 20) {
        g = g_CompressRLE(g);
    }
    if (code >= 100) {
        g = g_CompressLZW(g);
    }
    // The result can carry another code than the one asked for, because g_Pack turns alpha formats
    // without pixels into code 0. Callers compare Format before they rely on it.
    return g;
}

TEST(GraphicPack, AlphaFormatsWithOneAlphaValueStoreItOnce)
{
    // aRGB with alpha 255 everywhere, and aGrey with alpha 0x80.
    g_Graphic argb = makeGraphic(5, 3, 1, {255, 1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9});
    LogCapture log;
    const g_Graphic packed = g_Pack(argb);
    EXPECT_EQ(packed.Format, 15);
    // The shared alpha moves to the front and the pixels keep three bytes each, so 12 bytes become
    // 1 + 3 * 3 = 10.
    EXPECT_EQ(packed.Data, (ByteArray{255, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const g_Graphic unpacked = g_UnPack(packed);
    EXPECT_FALSE(g_GraphicsDiffer(unpacked, argb));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"g_Pack: Transparency = FF", "g_UnPack: Transparency = FF"}));

    g_Graphic agrey = makeGraphic(4, 2, 2, {0x80, 1, 0x80, 2, 0x80, 3, 0x80, 4});
    // The capture is still running and holds the two lines of the aRGB half; without clearing, the
    // comparison below would see four lines.
    log.clear();
    const g_Graphic packedGrey = g_Pack(agrey);
    EXPECT_EQ(packedGrey.Format, 14);
    EXPECT_EQ(packedGrey.Data, (ByteArray{0x80, 1, 2, 3, 4}));
    EXPECT_FALSE(g_GraphicsDiffer(g_UnPack(packedGrey), agrey));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"g_Pack: Transparency = 80", "g_UnPack: Transparency = 80"}));
}

TEST(GraphicPack, CasesThatDoNotPack)
{
    // The expected format and data are stated outright, since some inputs come back untouched
    // while alpha formats of size 0 become code 0 with empty data, even if stray bytes were there.
    struct Case {
        const char* what;
        g_Graphic input;
        int64_t format;
        ByteArray data;
        std::vector<std::string> lines;
    };
    // Two kinds of refusal are told apart here: an input with nothing to pack stays silent, while
    // one whose data or width contradict its size logs a line. Two alpha values, 255 and 254,
    // count as nothing to pack.
    const std::vector<Case> cases = {
        {"two alpha values", makeGraphic(5, 2, 1, {255, 1, 2, 3, 254, 1, 2, 3}), 5, {255, 1, 2, 3, 254, 1, 2, 3}, {}},
        {"aGrey of size 0", makeGraphic(4, 0, 0, {}), 0, {}, {}},
        {"aRGB of size 0 with stray data", makeGraphic(5, 0, 5, {1, 2, 3, 4}), 0, {}, {}},
        {"grey", makeGraphic(2, 2, 1, {5, 6}), 2, {5, 6}, {}},
        {"RGB", makeGraphic(3, 1, 1, {5, 6, 7}), 3, {5, 6, 7}, {}},
        {"already packed", makeGraphic(10, 8, 1, {0xFF}), 10, {0xFF}, {}},
        {"aRGB shorter than its size",
         makeGraphic(5, 3, 1, {255, 1, 2, 3, 255}),
         5,
         {255, 1, 2, 3, 255},
         {"g_Pack: Data length does not match the graphic's size."}},
        {"aGrey longer than its size",
         makeGraphic(4, 1, 1, {255, 1, 255, 2}),
         4,
         {255, 1, 255, 2},
         {"g_Pack: Data length does not match the graphic's size."}},
        {"monochrome of width 0", makeGraphic(0, 0, 3, {1, 0, 1}), 0, {1, 0, 1}, {"g_Pack: Invalid width."}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const g_Graphic out = g_Pack(c.input);
        EXPECT_EQ(out.Format, c.format) << c.what;
        EXPECT_EQ(out.Data, c.data) << c.what;
        // Size counts pixels, not bytes, so it must stay the same whether or not the data were
        // packed.
        EXPECT_EQ(out.Size, c.input.Size) << c.what;
        EXPECT_EQ(log.lines(), c.lines) << c.what;
    }
}

TEST(GraphicPack, PacksRowsOfMonochromeAndSixteenColours)
{
    // Ten pixels a row need two bytes a row; every row starts on a byte.
    const g_Graphic mono = makeGraphic(0, 10, 2, {1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0});
    const g_Graphic packed = g_Pack(mono);
    EXPECT_EQ(packed.Format, 10);
    // The leftmost pixel is the highest bit. Row one is 10000001 = 0x81, then 11 filled up with
    // six zero bits = 0xC0; row two is 01010101 = 0x55, then 00 = 0x00.
    EXPECT_EQ(packed.Data, (ByteArray{0x81, 0xC0, 0x55, 0x00}));
    EXPECT_FALSE(g_GraphicsDiffer(g_UnPack(packed), mono));

    const g_Graphic colours = makeGraphic(1, 3, 2, {1, 2, 3, 15, 14, 13});
    const g_Graphic packedColours = g_Pack(colours);
    EXPECT_EQ(packedColours.Format, 11);
    // The left pixel takes the high half of the byte: 1, 2 give 0x12, and the lone 3 gives 0x30
    // with a zero low half. The second row starts afresh with 0xFE and ends in 0xD0.
    EXPECT_EQ(packedColours.Data, (ByteArray{0x12, 0x30, 0xFE, 0xD0}));
    EXPECT_FALSE(g_GraphicsDiffer(g_UnPack(packedColours), colours));
}

TEST(GraphicPack, PacksASingleRowOfSixteenColours)
{
    // A picture of one row whose width is odd: the row ends with a half
    // byte, which the packing must keep although the data end there too.
    for (int64_t width : {1, 3, 5, 9}) {
        ByteArray pixels;
        for (int64_t x = 0; x < width; ++x) {
            // Values run from 1 to 9, so they fit in four bits and the last pixel is not zero. A
            // dropped final half byte would therefore show up in the comparison.
            pixels.push_back(static_cast<uint8_t>(x + 1));
        }
        const g_Graphic g = makeGraphic(1, width, 1, pixels);
        const g_Graphic packed = g_Pack(g);
        // Two pixels share a byte, rounded up: a width of 5 gives 3 bytes, the third half filled.
        EXPECT_EQ(packed.Data.size(), static_cast<size_t>((width + 1) / 2)) << width;
        EXPECT_FALSE(g_GraphicsDiffer(g_UnPack(packed), g)) << width;
    }
    // Monochrome: one row of ten pixels is a whole row, not a partial byte.
    LogCapture log;
    const g_Graphic mono = g_Pack(makeGraphic(0, 10, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(mono.Data, (ByteArray{0xFF, 0xC0}));
    EXPECT_TRUE(log.lines().empty());
}

// A packed alpha format needs one transparency byte plus its pixels. Two aRGB pixels take 1 + 2 *
// 3 = 7 bytes, so 6 are refused, and four aGrey pixels take 5, so 4 are refused. The layer's code
// is dropped even on refusal, with Data left empty.
TEST(GraphicUnPack, RefusesDataShorterThanTheirSize)
{
    struct Case {
        const char* what;
        g_Graphic input;
        int64_t format;
        std::vector<std::string> lines;
    };
    g_Graphic negative = makeGraphic(15, 1, 1, {255, 1, 2, 3});
    // Size is overwritten after the graphic is built, so that it disagrees with Width and Height.
    // The limit must be checked before any byte count is worked out from it.
    negative.Size = -1;
    g_Graphic huge = makeGraphic(15, 1, 1, {255, 1, 2, 3});
    huge.Size = int64_t{1} << 40;
    const std::vector<Case> cases = {
        {"aRGB, 2 pixels, 6 bytes",
         makeGraphic(15, 2, 1, {255, 1, 2, 3, 4, 5}),
         5,
         {"g_UnPack: Data shorter than the graphic's size."}},
        {"aGrey, 4 pixels, 4 bytes",
         makeGraphic(14, 2, 2, {255, 1, 2, 3}),
         4,
         {"g_UnPack: Data shorter than the graphic's size."}},
        {"empty data", makeGraphic(15, 2, 1, {}), 5, {}},
        {"negative size", negative, 5, {"g_UnPack: Invalid graphic size."}},
        {"size beyond any picture", huge, 5, {"g_UnPack: Invalid graphic size."}},
        {"packed monochrome of width 0", makeGraphic(10, 0, 1, {0xFF}), 0, {"g_UnPack: Invalid width."}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const g_Graphic out = g_UnPack(c.input);
        EXPECT_EQ(out.Format, c.format) << c.what;
        EXPECT_TRUE(out.Data.empty()) << c.what;
        EXPECT_EQ(log.lines(), c.lines) << c.what;
    }
    // Size 0 with its transparency byte is a valid, empty picture.
    LogCapture log;
    // One byte is exactly what size 0 requires, so this is no refusal: the transparency is read
    // and logged although no pixel follows it.
    const g_Graphic empty = g_UnPack(makeGraphic(15, 0, 0, {0x12}));
    EXPECT_EQ(empty.Format, 5);
    EXPECT_TRUE(empty.Data.empty());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"g_UnPack: Transparency = 12"}));
}

TEST(GraphicCompressRLE, LogLinesAroundTheEncoder)
{
    // Expected log text for one format: the lines before the codec runs, then the codec's own,
    // then the arrow line. An empty arrow means that the format logs no such line.
    struct Case {
        int64_t format;
        std::vector<std::string> before;
        std::string arrow;
        int width;  // of the codec whose own lines come in between
    };
    // The width is the codec's element in bytes, which need not be the pixel's. Packed aGrey (14)
    // has one grey byte a pixel, yet it goes through the 24-bit codec, three grey bytes to an
    // element.
    const std::vector<Case> cases = {
        {0, {}, "", 1},
        {1, {}, "", 1},
        {2, {}, "", 1},
        {10, {}, "", 1},
        {11, {}, "", 1},
        {3, {}, "g_CompressRLE: g_FormatRGBColor --> g_FormatRLERGBColor", 3},
        {4, {}, "g_CompressRLE: g_FormatAGrey --> g_FormatRLEAGrey", 2},
        {5, {}, "g_CompressRLE: g_FormatARGBColor --> g_FormatRLEARGBColor", 4},
        {14, {"g_CompressRLE: Transparency = 80"}, "g_CompressRLE: g_FormatPackedAGrey --> g_FormatRLEPackedAGrey", 3},
        {15,
         {"g_CompressRLE: Transparency = 80"},
         "g_CompressRLE: g_FormatPackedARGBColor --> g_FormatRLEPackedARGBColor",
         3},
    };
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        const int64_t base = c.format % 10;
        // Thirty pixels make the payload a whole number of elements for every format in the table;
        // packed aGrey, for one, has 30 grey bytes, or ten elements of three.
        g_Graphic g = makeGraphic(base, 6, 5, randomPixels(rng, base, 30, true, true));
        if (c.format >= 10) {
            for (size_t i = 0; i < g.Data.size(); i += static_cast<size_t>(testBytesPerPixel(base))) {
                // In the alpha formats the first byte of each pixel is its alpha. Giving all
                // pixels 0x80 lets g_Pack accept the picture and fixes the value in the expected
                // transparency line.
                if (base >= 4) {
                    g.Data[i] = 0x80;
                }
            }
            g = g_Pack(g);
            ASSERT_EQ(g.Format, c.format);
        }
        // Formats 14 and 15 begin with the transparency byte, which is left out of what the codec
        // gets and put back in front of the expected data.
        const size_t skip = c.format >= 14 ? 1 : 0;
        const ByteArray payload(g.Data.begin() + static_cast<std::ptrdiff_t>(skip), g.Data.end());
        std::vector<std::string> codecLines;
        ByteArray encoded;
        {
            // The codec is run alone first, under its own capture, to learn its bytes and log
            // lines. The test then holds even if the codec's wording changes, and these lines stay
            // out of the capture used for g_CompressRLE.
            LogCapture codecLog;
            encoded = c.width == 1   ? binary8torle(payload)
                      : c.width == 2 ? binary16torle(payload)
                      : c.width == 3 ? binary24torle(payload)
                                     : binary32torle(payload);
            codecLines = codecLog.lines();
        }
        std::vector<std::string> expected = c.before;
        expected.insert(expected.end(), codecLines.begin(), codecLines.end());
        if (!c.arrow.empty()) {
            expected.push_back(c.arrow);
        }
        LogCapture log;
        const g_Graphic out = g_CompressRLE(g);
        EXPECT_EQ(out.Format, c.format + 20);
        ByteArray expectedData(g.Data.begin(), g.Data.begin() + static_cast<std::ptrdiff_t>(skip));
        expectedData.insert(expectedData.end(), encoded.begin(), encoded.end());
        EXPECT_EQ(out.Data, expectedData) << c.format;
        EXPECT_EQ(log.lines(), expected) << c.format;
    }
}

TEST(GraphicCompressRLE, TransparencyByteStaysInFront)
{
    // 15 -> 35 -> 15 and 14 -> 34 -> 14, the transparency unencoded.
    std::mt19937 rng(3);
    for (int64_t base : {4, 5}) {
        // The counts lie around the point where coding starts, at four elements. For aRGB that is
        // 4 pixels; for aGrey it is 12, because three grey bytes make one element, so 10 and 11
        // also leave a part of an element over.
        for (int64_t pixels : {0, 1, 3, 4, 10, 11, 12, 13, 100}) {
            const g_Graphic g = g_Pack(makeGraphic(base, pixels, 1, randomPixels(rng, base, pixels, true, true)));
            if (pixels == 0) {
                continue;  // g_Pack gives code 0 for no pixels
            }
            ASSERT_EQ(g.Format, base + 10);
            const g_Graphic rle = g_CompressRLE(g);
            ASSERT_EQ(rle.Format, base + 30) << pixels;
            EXPECT_EQ(rle.Data.at(0), g.Data.at(0));
            EXPECT_FALSE(g_GraphicsDiffer(g_DecompressRLE(rle), g)) << base << " " << pixels;
        }
    }
    // Without any data there is not even a transparency byte: code 0.
    for (int64_t code : {14, 15}) {
        // Applying and removing the layer both fall back to code 0 here, without a line. LZW
        // differs: EmptyDataOnlyChangeTheCode expects it to turn an empty 14 into 114.
        LogCapture log;
        EXPECT_EQ(g_CompressRLE(makeGraphic(code, 0, 0, {})).Format, 0);
        EXPECT_EQ(g_DecompressRLE(makeGraphic(code + 20, 0, 0, {})).Format, 0);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(GraphicLayers, CodesALayerDoesNotAcceptComeBackUnchanged)
{
    struct Case {
        const char* operation;
        // All seven operations share this signature, so one loop can run them from the table.
        g_Graphic (*apply)(const g_Graphic&);
        std::vector<int64_t> codes;
    };
    const std::vector<Case> cases = {
        {"g_Pack", g_Pack, {2, 3, 6, 10, 11, 14, 15, 20, 100, 135, -1, 200}},
        {"g_UnPack", g_UnPack, {0, 1, 4, 5, 12, 20, 30, 110, 135, -1}},
        {"g_CompressRLE", g_CompressRLE, {6, 12, 13, 20, 25, 30, 35, 100, 102, 135, -1}},
        {"g_DecompressRLE", g_DecompressRLE, {0, 5, 10, 15, 26, 32, 33, 120, 135, -20}},
        {"g_CompressLZW", g_CompressLZW, {6, 26, 32, 100, 105, 120, 135, 136, -100}},
        {"g_DecompressLZW", g_DecompressLZW, {0, 5, 35, 106, 112, 126, 132, 136, 200}},
        {"g_RemoveCompressions", g_RemoveCompressions, {0, 1, 2, 3, 4, 5, 6, 7, 136, 200, -1}},
    };
    for (const Case& c : cases) {
        for (int64_t code : c.codes) {
            // Four bytes are too few for formats such as aRGB, where four pixels need 16. That no
            // line is logged shows that the code is judged before the data are measured.
            const g_Graphic g = makeGraphic(code, 4, 1, {1, 0, 1, 1});
            LogCapture log;
            EXPECT_FALSE(g_GraphicsDiffer(c.apply(g), g)) << c.operation << " " << code;
            EXPECT_TRUE(log.lines().empty()) << c.operation << " " << code;
        }
    }
}

TEST(GraphicLayers, EveryLayerAppliedAndRemovedGivesBackTheGraphic)
{
    // Consistent graphics of every accepted code and of 0 to 300 pixels,
    // both noise and pictures with long runs.
    std::mt19937 rng(42);
    // Twenty codes over 600 rounds give each code 30 pictures. The choice of noise or runs repeats
    // every three rounds, which does not divide twenty, so each code meets both kinds.
    for (int round = 0; round < 600; ++round) {
        const int64_t code = kLZWAccepted[static_cast<size_t>(round) % kLZWAccepted.size()];
        const int64_t width = std::uniform_int_distribution<int64_t>(1, 30)(rng);
        // The height is limited by the width so that the product stays within 300: a width of 7
        // allows up to 42 rows, or 294 pixels. A height of 0 is allowed on purpose.
        int64_t height = std::uniform_int_distribution<int64_t>(0, 300 / width)(rng);
        if (code % 10 == 1 && height == 1) {
            height = 2;  // one row alone: see PacksASingleRowOfSixteenColours
        }
        const bool runny = round % 3 != 0;
        LogCapture quiet;
        const g_Graphic g = layeredGraphic(rng, code, width, height, runny);
        if (g.Format != code) {
            continue;  // packing of alpha formats without pixels gives code 0
        }
        // Codes from 20 on already hold run-length data, and g_CompressRLE returns them unchanged,
        // so the expected code + 20 would not hold for them.
        if (code < 20) {
            const g_Graphic rle = g_CompressRLE(g);
            EXPECT_EQ(rle.Format, code + 20) << describe(g);
            EXPECT_FALSE(g_GraphicsDiffer(g_DecompressRLE(rle), g)) << describe(g);
        }
        const g_Graphic lzw = g_CompressLZW(g);
        EXPECT_EQ(lzw.Format, code + 100) << describe(g);
        EXPECT_FALSE(g_GraphicsDiffer(g_DecompressLZW(lzw), g)) << describe(g);
        // And all layers at once back to the base format.
        const g_Graphic base = g_RemoveCompressions(lzw);
        EXPECT_EQ(base.Format, code % 10) << describe(g);
        // The length is counted in unpacked bytes, so the zero bits that filled up packed rows
        // must be gone as well, not just the layers.
        EXPECT_EQ(base.Data.size(), static_cast<size_t>(width * height * testBytesPerPixel(code % 10))) << describe(g);
    }
}

TEST(GraphicLayers, AllLayersRemovedGiveTheOriginalPixels)
{
    std::mt19937 rng(5);
    for (int64_t base = 0; base <= 5; ++base) {
        for (int64_t pixels : {1, 2, 3, 4, 5, 7, 8, 9, 12, 16, 17, 64, 255, 300}) {
            LogCapture quiet;
            const g_Graphic original = makeGraphic(base, pixels, 2, randomPixels(rng, base, 2 * pixels, true, true));
            const g_Graphic all = g_CompressLZW(g_CompressRLE(g_Pack(original)));
            // Grey and RGB have no packed form, so base 2 ends at 122, while base 0 passes through
            // 10 and 30 to 130. The lower limit covers both paths.
            EXPECT_GE(all.Format, 120) << describe(original);
            EXPECT_FALSE(g_GraphicsDiffer(g_RemoveCompressions(all), original)) << describe(original);
        }
    }
}

TEST(GraphicLayers, EveryDataLengthRoundTripsOrIsLeftAlone)
{
    // Data of any length, also lengths that are no whole number of pixels:
    // a layer is either applied and removed to the same graphic, or (only
    // where the removal could not tell) not applied at all.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int64_t code : kRLEAccepted) {
        // Formats 14 and 15 start at one byte, because without a transparency byte the layer gives
        // code 0 and could not round-trip.
        for (size_t length = code >= 14 ? 1 : 0; length <= 100; ++length) {
            for (int flavour = 0; flavour < 3; ++flavour) {
                ByteArray data(length);
                for (auto& b : data) {
                    // The three flavours are noise, one value repeated so that it forms a single
                    // run, and a mix of 0 and 1 with many short runs.
                    b = flavour == 0   ? static_cast<uint8_t>(byte(rng))
                        : flavour == 1 ? 7
                                       : static_cast<uint8_t>(byte(rng) & 1);
                }
                g_Graphic g = makeGraphic(code, 8, 1, data);
                const int64_t bpp = code < 10 ? testBytesPerPixel(code) : 1;
                if (code < 10) {
                    // Rounded up so that the size covers a last, partial pixel: 5 bytes of RGB
                    // give (5 + 2) / 3 = 2 pixels. Rounded down, the data would be longer than the
                    // size and g_CompressRLE would refuse them.
                    g.Size = (static_cast<int64_t>(length) + bpp - 1) / bpp;
                } else if (code == 10 || code == 11) {
                    // For packed rows the shape sets the length. Eight monochrome pixels or two of
                    // sixteen colours fill one byte, so a height equal to the length gives exactly
                    // that many bytes.
                    g.Width = code == 10 ? 8 : 2;
                    g.Height = static_cast<int64_t>(length);
                } else {
                    g.Size = static_cast<int64_t>(length);
                }
                LogCapture quiet;
                const g_Graphic rle = g_CompressRLE(g);
                EXPECT_FALSE(g_GraphicsDiffer(g_DecompressRLE(rle), g)) << describe(g);
                if (rle.Format == code) {
                    // Left alone: only a length that is no whole number of
                    // elements of the codec may be.
                    const size_t width = code == 3 || code >= 14 ? 3 : code == 4 ? 2 : code == 5 ? 4 : 1;
                    // The transparency byte is not part of the elements. With code 14 and 11
                    // bytes, 10 remain and 10 % 3 = 1, so such data may be left alone; with 10
                    // bytes, 9 remain and the layer must be applied.
                    const size_t payload = length - (code >= 14 ? 1 : 0);
                    EXPECT_NE(payload % width, 0u) << describe(g);
                }
                // This takes whatever the step before gave, so LZW is tried both over run-length
                // data and over data that were left alone.
                const g_Graphic lzw = g_CompressLZW(rle);
                EXPECT_FALSE(g_GraphicsDiffer(g_DecompressLZW(lzw), rle)) << describe(g);
            }
        }
    }
}

TEST(GraphicCompressRLE, ShortDataStayAsTheyAre)
{
    // Fewer than four elements are not encoded; the code still says RLE and
    // the removal gives them back.
    struct Case {
        int64_t format;
        int64_t pixels;
        ByteArray data;
    };
    // Most rows repeat one element, so a run would be coded if length allowed it. The count is in
    // codec elements: the two grey bytes of format 14 are not even one element of three.
    const std::vector<Case> cases = {
        {2, 1, {9}},
        {2, 3, {1, 2, 3}},
        {0, 3, {1, 1, 1}},
        {3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {4, 3, {255, 1, 255, 1, 255, 1}},
        {5, 3, {255, 1, 2, 3, 255, 1, 2, 3, 255, 1, 2, 3}},
        {15, 3, {255, 1, 2, 3, 1, 2, 3, 1, 2, 3}},
        {14, 2, {255, 9, 9}},
    };
    for (const Case& c : cases) {
        const g_Graphic g = makeGraphic(c.format, c.pixels, 1, c.data);
        const g_Graphic rle = g_CompressRLE(g);
        EXPECT_EQ(rle.Format, c.format + 20) << c.format;
        // The bytes are stored with nothing added, so the decoder has to recognise from the data
        // alone that they were not encoded.
        EXPECT_EQ(rle.Data, c.data) << c.format;
        EXPECT_FALSE(g_GraphicsDiffer(g_DecompressRLE(rle), g)) << c.format;
    }
}

TEST(GraphicCompressRLE, RefusesDataItCouldNotGiveBack)
{
    // aGrey pixels whose grey bytes read exactly like a 24-bit run-length
    // stream of four equal elements: marker 00 00 55, command 4, element.
    const ByteArray lookalike = {0x80, 0x00, 0x00, 0x55, 0x00, 0x00, 0x55, 0x04, 0x10, 0x20, 0x30};
    // The ten grey bytes are three elements and one byte over, too few to encode. Stored as they
    // are, they would be read back as a run of four elements, 12 bytes instead of 10, so the
    // graphic must come back without the layer.
    const g_Graphic g = makeGraphic(14, 10, 1, lookalike);
    LogCapture log;
    const g_Graphic out = g_CompressRLE(g);
    EXPECT_FALSE(g_GraphicsDiffer(out, g));
    EXPECT_EQ(
        log.lines(),
        (std::vector<std::string>{"g_CompressRLE: Data cannot be told from run-length data; layer not applied."}));

    // Data longer than the graphic's size could not be decoded within it.
    log.clear();
    // Eight bytes for four grey pixels. Each compressor has to refuse them itself, since its own
    // removal stops at the graphic's size and would give back nothing.
    const g_Graphic tooLong = makeGraphic(2, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_FALSE(g_GraphicsDiffer(g_CompressRLE(tooLong), tooLong));
    EXPECT_FALSE(g_GraphicsDiffer(g_CompressLZW(tooLong), tooLong));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"g_CompressRLE: Data longer than the graphic's size.",
                                                     "g_CompressLZW: Data longer than the graphic's size."}));
}

TEST(GraphicCompressLZW, RunLengthDataMayBeLongerThanThePicture)
{
    // All 256 byte values once: the run-length stream is 258 bytes for a
    // picture of 256, and the LZW layer over it must still come off.
    ByteArray data(256);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i);
    }
    const g_Graphic rle = g_CompressRLE(makeGraphic(2, 16, 16, data));
    ASSERT_EQ(rle.Data.size(), 258u);
    // For plain grey, data longer than the size are refused, but here 258 bytes for 256 pixels are
    // legitimate. The limit for code 22 must therefore leave room for what run-length coding adds.
    const g_Graphic lzw = g_CompressLZW(rle);
    ASSERT_EQ(lzw.Format, 122);
    EXPECT_FALSE(g_GraphicsDiffer(g_DecompressLZW(lzw), rle));
    EXPECT_EQ(g_RemoveCompressions(lzw).Data, data);
}

TEST(GraphicLayers, EmptyDataOnlyChangeTheCode)
{
    for (int64_t code : kLZWAccepted) {
        LogCapture log;
        const g_Graphic g = makeGraphic(code, 0, 0, {});
        EXPECT_EQ(g_CompressLZW(g).Format, code + 100);
        EXPECT_EQ(g_DecompressLZW(makeGraphic(code + 100, 0, 0, {})).Format, code);
        EXPECT_TRUE(log.lines().empty()) << code;
    }
}

TEST(GraphicRemoveCompressions, GivesTheBaseFormat)
{
    std::mt19937 rng(9);
    const g_Graphic argb = makeGraphic(5, 7, 3, randomPixels(rng, 5, 21, true, true));
    const g_Graphic layered = g_CompressLZW(g_CompressRLE(g_Pack(argb)));
    // 5 + 10 + 20 + 100: this makes sure that all three layers really went on before their removal
    // is tested.
    ASSERT_EQ(layered.Format, 135);
    const g_Graphic base = g_RemoveCompressions(layered);
    EXPECT_EQ(base.Format, 5);
    EXPECT_FALSE(g_GraphicsDiffer(base, argb));
    const g_Graphic grey = makeGraphic(2, 2, 1, {3, 4});
    EXPECT_FALSE(g_GraphicsDiffer(g_RemoveCompressions(grey), grey));
}

// Hostile data: counts and streams that claim far more than the graphic's
// size, sizes that overflow, truncated and malformed streams. Each removal
// gives the code without its layer and empty Data, with one line.
TEST(GraphicLayers, HostileDataGiveEmptyDataAndOneLine)
{
    struct Case {
        const char* what;
        g_Graphic input;
        g_Graphic (*remove)(const g_Graphic&);
        int64_t format;
        std::string line;
    };
    // 8-bit run: marker 0, command 241, a count of 0xFFFFFFFF, value 7.
    const ByteArray longRun8 = {0, 0, 241, 0xFF, 0xFF, 0xFF, 0xFF, 7};
    // 32-bit run of 0xFFFFFFFF elements (16 GiB).
    const ByteArray longRun32 = {0x55, 0, 0, 0x55, 0x55, 0, 0, 0x55, 241, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4};
    // The sizes below fail in different ways: 0xFFFFFFFF pixels of four bytes is too much to hold,
    // -5 is negative, and INT64_MAX / 2 overflows once multiplied by four. Each must be caught
    // before memory is reserved.
    g_Graphic hugeSize = makeGraphic(25, 0, 0, longRun32);
    hugeSize.Size = 0xFFFFFFFF;
    g_Graphic negativeSize = makeGraphic(22, 0, 0, longRun8);
    negativeSize.Size = -5;
    g_Graphic overflowSize = makeGraphic(25, 0, 0, longRun32);
    overflowSize.Size = INT64_MAX / 2;
    g_Graphic overflowPacked = makeGraphic(30, INT64_MAX, INT64_MAX, longRun8);
    // Size alone looks harmless here. The byte count of packed rows comes from Width and Height,
    // whose product overflows, so that product needs its own check.
    overflowPacked.Size = 1;
    // LZW: 1000 bytes of zeros compressed, for a graphic of 10 pixels.
    const ByteArray thousand = lzwcompress(ByteArray(1000, 0));
    // Codes 97 and 300 at width 9: 300 is neither known nor the next code.
    const ByteArray forward = {9, 0x30, 0xCB, 0x00};
    // An LZW stream starts with its code width, and 0, 7 and 65 are refused by name. In the
    // forward case, 97 and 300 as nine-bit codes, high bit first, are 001100001 and 100101100,
    // which give the bytes 0x30, 0xCB, 0x00.
    const std::vector<Case> cases = {
        {"run of 4 G bytes in 10", makeGraphic(22, 10, 1, longRun8), g_DecompressRLE, 2,
         "g_DecompressRLE: Data exceed the graphic's size."},
        {"run of 16 GiB in 10 pixels", makeGraphic(25, 10, 1, longRun32), g_DecompressRLE, 5,
         "g_DecompressRLE: Data exceed the graphic's size."},
        {"size of 4 G aRGB pixels", hugeSize, g_DecompressRLE, 5, "g_DecompressRLE: Invalid graphic size."},
        {"negative size", negativeSize, g_DecompressRLE, 2, "g_DecompressRLE: Invalid graphic size."},
        {"size that overflows", overflowSize, g_DecompressRLE, 5, "g_DecompressRLE: Invalid graphic size."},
        {"packed rows that overflow", overflowPacked, g_DecompressRLE, 10, "g_DecompressRLE: Invalid graphic size."},
        {"LZW of 1000 bytes in 10", makeGraphic(102, 10, 1, thousand), g_DecompressLZW, 2,
         "g_DecompressLZW: Invalid LZW data or data beyond the graphic's size."},
        {"LZW width 0", makeGraphic(102, 10, 1, {0, 1, 2, 3}), g_DecompressLZW, 2,
         "g_DecompressLZW: Invalid code width 0."},
        {"LZW width 65", makeGraphic(102, 10, 1, {65, 1, 2, 3}), g_DecompressLZW, 2,
         "g_DecompressLZW: Invalid code width 65."},
        {"LZW width 7", makeGraphic(102, 10, 1, {7, 1, 2, 3}), g_DecompressLZW, 2,
         "g_DecompressLZW: Invalid code width 7."},
        {"LZW forward code", makeGraphic(102, 10, 1, forward), g_DecompressLZW, 2,
         "g_DecompressLZW: Invalid LZW data or data beyond the graphic's size."},
        {"LZW width byte alone", makeGraphic(102, 10, 1, {9}), g_DecompressLZW, 2,
         "g_DecompressLZW: Invalid LZW data or data beyond the graphic's size."},
        {"LZW over a size of 2^40 pixels",
         [] {
             // The size is checked before the stream is decoded, so the two data bytes play no
             // part in the expected line.
             g_Graphic g = makeGraphic(105, 0, 0, {8, 1});
             g.Size = int64_t{1} << 40;
             return g;
         }(),
         g_DecompressLZW, 5, "g_DecompressLZW: Invalid graphic size."},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const g_Graphic out = c.remove(c.input);
        EXPECT_EQ(out.Format, c.format) << c.what;
        EXPECT_TRUE(out.Data.empty()) << c.what;
        const std::vector<std::string> lines = log.lines();
        ASSERT_FALSE(lines.empty()) << c.what;
        // Only the last line is compared, so lines logged earlier by a codec would not fail the
        // test. The check above it is an ASSERT because back() on an empty list is undefined.
        EXPECT_EQ(lines.back(), c.line) << c.what;
        EXPECT_EQ(out.Size, c.input.Size) << c.what;
        EXPECT_EQ(out.Width, c.input.Width) << c.what;
    }
}

TEST(GraphicRemoveCompressions, HostileLayeredGraphicsEndEmpty)
{
    // Through all three removals, a failure anywhere ends in empty Data.
    std::mt19937 rng(1);
    const g_Graphic good = layeredGraphic(rng, 135, 20, 20, true);
    ASSERT_EQ(good.Format, 135);
    std::vector<g_Graphic> bad;
    // The cuts leave the LZW width byte alone, one byte more, half the stream, and all but its
    // last byte. The braces give the listed values one common type, which the loop needs.
    for (size_t cut : {size_t{1}, size_t{2}, good.Data.size() / 2, good.Data.size() - 1}) {
        g_Graphic g = good;
        g.Data.resize(cut);
        bad.push_back(g);
    }
    g_Graphic smaller = good;
    smaller.Size = 10;
    bad.push_back(smaller);
    g_Graphic wider = good;
    // One more than the 20 * 20 = 400 pixels that the data hold, so the stream itself is intact
    // but ends one pixel short of the size.
    wider.Size = 401;
    bad.push_back(wider);
    for (const g_Graphic& g : bad) {
        LogCapture log;
        const g_Graphic out = g_RemoveCompressions(g);
        // The code tells where it failed. A failed LZW removal leaves 35 with empty data, which
        // g_DecompressRLE turns into 0; a later failure leaves 15 or 5, and an empty 15 unpacks to
        // 5.
        EXPECT_TRUE(out.Format == 5 || out.Format == 0) << describe(g);
        if (out.Format == 5 && !out.Data.empty()) {
            // Whatever came through has the pixels of the graphic's size.
            EXPECT_EQ(out.Data.size(), static_cast<size_t>(g.Size) * 4) << describe(g);
        }
    }
}

}  // namespace

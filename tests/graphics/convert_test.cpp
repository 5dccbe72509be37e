/*
 * Tests g_Convert, which turns a graphic of one pixel format into another, by comparing result
 * bytes, record fields and log lines with written-out values. A table of single pixels fixes the
 * colour rule for each pair of source format 0 to 5 and destination 0 to 8. Further tests cover
 * result lengths, larger pictures, compressed input, illegal formats and data that are too short.
 * Each test builds its input with makeGraphic and holds a LogCapture while g_Convert runs, so the
 * capture has to exist before the call whose lines it is to show.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "graphics/compression.h"
#include "graphics/convert.h"
#include "graphics/graphics_testing.h"
#include "tools/log.h"

namespace {

// One pixel of one source format converted to one destination.
struct PixelCase {
    int64_t source;
    // Raw bytes in the layout of the source format. In formats 4 and 5 alpha comes first: {9, 66}
    // is alpha 9 with grey 66.
    ByteArray pixel;
    int64_t destination;
    ByteArray expected;
};

// Wraps the bytes in a 1 x 1 graphic, so the returned Data are exactly one pixel in the
// destination's layout.
ByteArray convertOne(int64_t source, const ByteArray& pixel, int64_t destination)
{
    LogCapture quiet;
    return g_Convert(makeGraphic(source, 1, 1, pixel), destination).Data;
}

// Destinations 0, 1 and 2 all give monochrome but differ in what counts as white: only full white,
// anything but black, or the brighter half. For 16-colour sources the third rule goes by the
// index: 9 gives 1 although its grey level is (255 + 128) / 3 = 127, which as a grey pixel gives
// 0.
TEST(GraphicConvert, PixelRules)
{
    // Grey reaches the 16 colours in four steps, value / 64 * 5: 63 gives 0, 64 gives 5, 128 gives
    // 10, 192 gives 15. Destinations 6 and 8 both give alpha and grey. 6 copies the source's alpha
    // or adds 255; 8 takes 255 minus the level for grey and RGB sources, so grey 77 becomes {178,
    // 77}. For {10, 200, 30} that level is 200, not the mean 80, hence alpha 55. The monochrome
    // and 16-colour cases of 8 have alpha 255.
    const std::vector<PixelCase> cases = {
        // Monochrome sources.
        {0, {1}, 0, {1}},
        {0, {0}, 1, {0}},
        {0, {7}, 2, {7}},  // copied as it is
        {0, {1}, 3, {15}},
        {0, {0}, 3, {0}},
        {0, {2}, 3, {0}},  // only 1 is white
        {0, {1}, 4, {255}},
        {0, {1}, 5, {255, 255, 255}},
        {0, {0}, 5, {0, 0, 0}},
        {0, {1}, 6, {255, 255}},
        {0, {1}, 7, {255, 255, 255, 255}},
        {0, {0}, 7, {255, 0, 0, 0}},
        {0, {1}, 8, {255, 255}},
        // 16 colours.
        {1, {15}, 0, {1}},
        {1, {14}, 0, {0}},
        {1, {1}, 1, {1}},
        {1, {0}, 1, {0}},
        {1, {8}, 2, {0}},
        {1, {9}, 2, {1}},
        {1, {20}, 1, {1}},  // the index itself, not its colour
        {1, {7}, 3, {7}},
        {1, {5}, 4, {84}},
        {1, {9}, 4, {(255 + 128) / 3}},
        {1, {16}, 4, {0}},  // 16 and above count as black
        {1, {9}, 5, {255, 128, 0}},
        {1, {200}, 5, {0, 0, 0}},
        {1, {10}, 6, {255, 168}},
        {1, {12}, 7, {255, 0, 255, 0}},
        {1, {10}, 8, {255, 168}},
        // Grey.
        {2, {255}, 0, {1}},
        {2, {254}, 0, {0}},
        {2, {1}, 1, {1}},
        {2, {0}, 1, {0}},
        {2, {127}, 2, {0}},
        {2, {128}, 2, {1}},
        {2, {63}, 3, {0}},
        {2, {64}, 3, {5}},
        {2, {127}, 3, {5}},
        {2, {128}, 3, {10}},
        {2, {191}, 3, {10}},
        {2, {192}, 3, {15}},
        {2, {77}, 4, {77}},
        {2, {77}, 5, {77, 77, 77}},
        {2, {77}, 6, {255, 77}},
        {2, {77}, 7, {255, 77, 77, 77}},
        {2, {77}, 8, {178, 77}},
        // RGB.
        {3, {255, 255, 254}, 0, {0}},
        {3, {255, 255, 255}, 0, {1}},
        {3, {0, 0, 1}, 1, {1}},
        {3, {0, 0, 0}, 1, {0}},
        {3, {128, 128, 127}, 2, {0}},
        {3, {128, 128, 128}, 2, {1}},
        {3, {200, 0, 0}, 3, {1}},
        {3, {100, 100, 100}, 3, {5}},
        {3, {10, 20, 31}, 4, {20}},
        {3, {10, 20, 30}, 5, {10, 20, 30}},
        {3, {10, 20, 30}, 6, {255, 20}},
        {3, {10, 20, 30}, 7, {255, 10, 20, 30}},
        {3, {10, 200, 30}, 8, {55, 200}},
        // aGrey: alpha ignored unless copied.
        {4, {0, 255}, 0, {1}},
        {4, {9, 1}, 1, {1}},
        {4, {9, 128}, 2, {1}},
        {4, {9, 191}, 3, {10}},
        {4, {9, 66}, 4, {66}},
        {4, {9, 66}, 5, {66, 66, 66}},
        {4, {9, 66}, 6, {9, 66}},
        {4, {9, 66}, 7, {9, 66, 66, 66}},
        {4, {9, 66}, 8, {189, 66}},
        // aRGB.
        {5, {0, 255, 255, 255}, 0, {1}},
        {5, {0, 0, 0, 0}, 1, {0}},
        {5, {0, 128, 128, 128}, 2, {1}},
        {5, {0, 0, 0, 255}, 3, {6}},
        {5, {0, 3, 4, 5}, 4, {4}},
        {5, {128, 10, 20, 30}, 5, {10, 20, 30}},
        {5, {128, 10, 20, 30}, 6, {128, 20}},
        {5, {128, 10, 20, 30}, 7, {128, 10, 20, 30}},
        {5, {128, 10, 200, 30}, 8, {55, 200}},
    };
    for (const PixelCase& c : cases) {
        // Many pairs of source and destination occur more than once in the table, so the message
        // adds the first pixel byte to tell them apart.
        EXPECT_EQ(convertOne(c.source, c.pixel, c.destination), c.expected)
            << "source " << c.source << ", destination " << c.destination << ", first byte " << int(c.pixel[0]);
    }
}

// Runs all six source formats against destinations 0 to 8 and the illegal 9, and builds the
// expected log from the bit widths. The order of the lines counts: first the length change, then
// the complaint about the destination, last the line with both format names.
TEST(GraphicConvert, LogLinesForEverySourceAndDestination)
{
    // n = 12 bytes in every source: 12, 6, 4 or 3 pixels.
    const char* names[] = {"Monochrom (unkomprimiert)",  "16 Farben (unkomprimiert)",   "Graustufen (unkomprimiert)",
                           "RGB Farben (unkomprimiert)", "aGraustufen (unkomprimiert)", "aRGB Farben (unkomprimiert)"};
    // Indexed by destination. 0, 1 and 2 share format 0 and 6 and 8 share format 4, because they
    // differ only in how a pixel is computed, not in how it is stored.
    const int64_t resultFormat[] = {0, 0, 0, 1, 2, 3, 4, 5, 4};
    // Bits per result pixel, also indexed by destination. Each entry has to fit the format in
    // resultFormat, e.g. destination 5 has format 3 and 24 bits.
    const int64_t destinationBits[] = {8, 8, 8, 8, 8, 24, 16, 32, 16};
    const int64_t sourceBits[] = {8, 8, 8, 24, 16, 32};
    // The twelve length lines with n = 12, written out in full.
    auto lengthLine = [](int64_t from, int64_t to) -> std::string {
        struct Line {
            int64_t from, to;
            const char* text;
        };
        static const Line lines[] = {
            {24, 8, "g_Convert: Daten von 24 auf 8 Bit reduzieren, alte Länge = 12, neue Länge = 4."},
            {16, 8, "g_Convert: Daten von 16 auf 8 Bit reduzieren, alte Länge = 12, neue Länge = 6."},
            {32, 8, "g_Convert: Daten von 32 auf 8 Bit reduzieren, alte Länge = 12, neue Länge = 3."},
            {8, 16, "g_Convert: Daten von 8 auf 16 Bit erweitern, alte Länge = 12, neue Länge = 24."},
            {24, 16, "g_Convert: Daten von 24 auf 16 Bit reduzieren, alte Länge = 12, neue Länge = 8."},
            {32, 16, "g_Convert: Daten von 32 auf 16 Bit reduzieren, alte Länge = 12, neue Länge = 6."},
            {8, 24, "g_Convert: Daten von 8 auf 24 Bit erweitern, alte Länge = 12, neue Länge = 36."},
            {16, 24, "g_Convert: Daten von 16 auf 24 Bit erweitern, alte Länge = 12, neue Länge = 18."},
            {32, 24, "g_Convert: Daten von 32 auf 24 Bit reduzieren, alte Länge = 12, neue Länge = 9."},
            {8, 32, "g_Convert: Daten von 8 auf 32 Bit erweitern, alte Länge = 12, neue Länge = 48."},
            {16, 32, "g_Convert: Daten von 16 auf 32 Bit erweitern, alte Länge = 12, neue Länge = 24."},
            {24, 32, "g_Convert: Daten von 24 auf 32 Bit erweitern, alte Länge = 12, neue Länge = 16."},
        };
        for (const Line& l : lines) {
            if (l.from == from && l.to == to) {
                return l.text;
            }
        }
        // Not reached: the caller asks only for unequal widths, and all twelve ordered pairs of 8,
        // 16, 24 and 32 are listed above.
        return "";
    };
    for (int64_t source = 0; source <= 5; ++source) {
        for (int64_t destination = 0; destination <= 9; ++destination) {
            const int64_t pixels = 12 / testBytesPerPixel(source);
            const g_Graphic g = makeGraphic(source, pixels, 1, ByteArray(12, 1));
            // Destination 9 falls back to monochrome, so its pixels take 8 bits.
            const int64_t to = destination <= 8 ? destinationBits[destination] : 8;
            std::vector<std::string> expected;
            // No length line is expected when both widths are equal, e.g. from grey to 16 colours,
            // where 12 bytes stay 12 bytes.
            if (sourceBits[source] != to) {
                expected.push_back(lengthLine(sourceBits[source], to));
            }
            if (destination == 9) {
                expected.push_back("g_Convert: Illegal destination graphic format.");
            }
            const int64_t format = destination <= 8 ? resultFormat[destination] : 0;
            expected.push_back(std::string("g_Convert: ") + names[source] + " --> " + names[format]);
            // A new capture for each pair, so lines() holds the output of this one conversion.
            LogCapture log;
            const g_Graphic out = g_Convert(g, destination);
            EXPECT_EQ(log.lines(), expected) << source << " -> " << destination;
            EXPECT_EQ(out.Format, format);
            EXPECT_EQ(static_cast<int64_t>(out.Data.size()), pixels * to / 8) << source << " -> " << destination;
        }
    }
}

TEST(GraphicConvert, LengthsFollowTheTableForOddLengths)
{
    // Data that are no whole number of pixels: the new length is taken from
    // the table, e.g. 16 to 32 bits doubles, 32 to 16 halves.
    struct Case {
        int64_t source;
        int64_t destination;
        size_t n;
        size_t m;
    };
    // The rounding differs by pair. Where one side has 24 bits, the whole pixels are counted
    // first: 16 to 24 gives 7 / 2 * 3 = 9, not 7 * 3 / 2 = 10. Between 16 and 32 bits the byte
    // count itself is halved or doubled: 32 to 16 gives 7 / 2 = 3, although 7 bytes hold just one
    // whole pixel of 4.
    const std::vector<Case> cases = {
        {4, 7, 7, 14}, {5, 6, 7, 3}, {4, 5, 7, 9},  {3, 6, 7, 4},
        {3, 7, 7, 8},  {5, 5, 7, 3}, {2, 7, 7, 28}, {5, 4, 7, 1},
    };
    for (const Case& c : cases) {
        // A picture of 1 x 1 needs at most 4 of the 7 bytes, so the conversion is not refused for
        // lack of data.
        g_Graphic g = makeGraphic(c.source, 1, 1, ByteArray(c.n, 9));
        LogCapture log;
        EXPECT_EQ(g_Convert(g, c.destination).Data.size(), c.m) << c.source << " -> " << c.destination;
    }
}

TEST(GraphicConvert, ExampleFromOneHundredRGBPixels)
{
    const g_Graphic g = makeGraphic(3, 10, 10, ByteArray(300, 90));
    LogCapture log;
    const g_Graphic out = g_Convert(g, g_DestinationGrey);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "g_Convert: Daten von 24 auf 8 Bit reduzieren, alte Länge = 300, neue Länge = 100.",
                               "g_Convert: RGB Farben (unkomprimiert) --> Graustufen (unkomprimiert)"}));
    EXPECT_EQ(out.Data, ByteArray(100, 90));
    // Size counts pixels, not bytes: 100 here, although the source had 300 bytes.
    EXPECT_EQ(out.Size, 100);
    EXPECT_EQ(out.Width, 10);
}

// Both conversions start from the same monochrome graphic; white becomes 255 in each RGB channel,
// or index 15 of the 16 colours.
TEST(GraphicConvert, MonochromeToRGBAndBack)
{
    const g_Graphic mono = makeGraphic(0, 2, 1, {1, 0});
    LogCapture log;
    const g_Graphic rgb = g_Convert(mono, g_DestinationRGBColor);
    EXPECT_EQ(rgb.Data, (ByteArray{255, 255, 255, 0, 0, 0}));
    EXPECT_EQ(log.lines().front(), "g_Convert: Daten von 8 auf 24 Bit erweitern, alte Länge = 2, neue Länge = 6.");
    EXPECT_EQ(g_Convert(mono, g_Destination16Color).Data, (ByteArray{15, 0}));
}

// The alpha values 7 and 9 are lost on the way to RGB, so the way back can only fill in 255.
TEST(GraphicConvert, AlphaDroppedAndAddedOpaque)
{
    const g_Graphic argb = makeGraphic(5, 2, 1, {7, 1, 2, 3, 9, 4, 5, 6});
    LogCapture log;
    const g_Graphic rgb = g_Convert(argb, g_DestinationRGBColor);
    EXPECT_EQ(rgb.Data, (ByteArray{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(g_Convert(rgb, g_DestinationARGBColor).Data, (ByteArray{255, 1, 2, 3, 255, 4, 5, 6}));
}

TEST(GraphicConvert, DecompressesFirstAndKeepsTheFields)
{
    std::mt19937 rng(2);
    g_Graphic argb = makeGraphic(5, 9, 4, randomPixels(rng, 5, 36, true, true));
    // Values that differ from one another, so a field that was reset or mixed up on the way
    // through packing, both compressions and conversion would show.
    argb.ScaleWidth = 3;
    argb.ScaleHeight = 0;
    argb.Reserved = 77;
    const g_Graphic layered = g_CompressLZW(g_CompressRLE(g_Pack(argb)));
    // Makes sure the layers are really there; with plain input the rest of the test would say
    // nothing about decompression.
    ASSERT_EQ(layered.Format, 135);
    LogCapture log;
    const g_Graphic out = g_Convert(layered, g_DestinationARGBColor);
    EXPECT_EQ(out.Data, argb.Data);
    EXPECT_EQ(out.Format, 5);
    EXPECT_EQ(out.ScaleWidth, 3);
    EXPECT_EQ(out.ScaleHeight, 0);
    EXPECT_EQ(out.Reserved, 77);
    EXPECT_EQ(out.Size, 36);
    // Only the last line is compared, whatever the decompression may log before it.
    EXPECT_EQ(log.lines().back(), "g_Convert: aRGB Farben (unkomprimiert) --> aRGB Farben (unkomprimiert)");
    // The input is left alone.
    EXPECT_EQ(layered.Format, 135);
}

// An illegal format does not stop the conversion: the result has the proper length but holds only
// zeros. An unknown source counts as 8 bits per pixel, so 4 bytes become 12 as RGB; an unknown
// destination gives monochrome.
TEST(GraphicConvert, IllegalSourceAndDestination)
{
    LogCapture log;
    const g_Graphic unknown = g_Convert(makeGraphic(7, 2, 2, {1, 2, 3, 4}), g_DestinationRGBColor);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"g_Convert: Illegal source graphic format.",
                                        "g_Convert: Daten von 8 auf 24 Bit erweitern, alte Länge = 4, neue Länge = 12.",
                                        "g_Convert: unbekannt --> RGB Farben (unkomprimiert)"}));
    EXPECT_EQ(unknown.Format, 3);
    EXPECT_EQ(unknown.Data, ByteArray(12, 0));

    log.clear();
    const g_Graphic nine = g_Convert(makeGraphic(2, 2, 1, {200, 100}), 9);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"g_Convert: Illegal destination graphic format.",
                                        "g_Convert: Graustufen (unkomprimiert) --> Monochrom (unkomprimiert)"}));
    EXPECT_EQ(nine.Format, 0);
    // Grey 200 would be white under the rule of destination 2, so the zeros show that no pixel was
    // converted.
    EXPECT_EQ(nine.Data, ByteArray(2, 0));
    log.clear();
    EXPECT_EQ(g_Convert(makeGraphic(5, 1, 1, {1, 2, 3, 4}), -1).Data, ByteArray(1, 0));
}

// The pixel count must fit the data for every destination, otherwise the result is empty. 2 x 2
// RGB needs 12 bytes, so 11 are refused.
TEST(GraphicConvert, RefusesDataShorterThanThePicture)
{
    struct Case {
        const char* what;
        g_Graphic input;
    };
    // INT64_MAX x 2 does not fit into 64 bits; a wrapped product could pass for a small picture
    // that two bytes can fill.
    g_Graphic overflow = makeGraphic(2, INT64_MAX, 2, {1, 2});
    g_Graphic bigSize = makeGraphic(3, 100, 100, ByteArray(30, 1));
    const std::vector<Case> cases = {
        {"RGB of 2 x 2 with 11 bytes", makeGraphic(3, 2, 2, ByteArray(11, 1))},
        {"grey whose width x height overflows", overflow},
        {"100 x 100 RGB with 10 pixels", bigSize},
        {"aRGB without data", makeGraphic(5, 3, 3, {})},
    };
    for (const Case& c : cases) {
        for (int64_t destination = 0; destination <= 8; ++destination) {
            LogCapture log;
            const g_Graphic out = g_Convert(c.input, destination);
            EXPECT_TRUE(out.Data.empty()) << c.what;
            EXPECT_EQ(log.lines().back(), "g_Convert: Data hold fewer pixels than Width x Height.") << c.what;
        }
    }
    // More data than pixels: the pixels are converted, the rest stays 0.
    LogCapture log;
    // The result length follows the data, not the picture: 3 grey bytes make 9 RGB bytes, of which
    // the single pixel fills the first three.
    EXPECT_EQ(g_Convert(makeGraphic(2, 1, 1, {200, 100, 50}), g_DestinationRGBColor).Data,
              (ByteArray{200, 200, 200, 0, 0, 0, 0, 0, 0}));
    // No rows: nothing to read.
    EXPECT_EQ(g_Convert(makeGraphic(2, 5, 0, {1, 2}), g_DestinationGrey).Data, (ByteArray{0, 0}));
}

}  // namespace

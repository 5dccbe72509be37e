/*
 * Calls the zoom, flip, invert and crop functions on small graphics with known bytes and compares
 * the returned records with worked values, or with the input after a second flip. The input goes
 * in by const reference and the result comes back as a new record, so one graphic serves several
 * calls. Refusals show both in the returned graphic and in the log, so a LogCapture is set up
 * before the calls whose messages are compared. Layered inputs come from the packing, RLE and LZW
 * functions and must give the same pixels as their plain source.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "graphics/compression.h"
#include "graphics/graphics_testing.h"
#include "graphics/transform.h"
#include "tools/log.h"

namespace {

// The single pixel value 9 lets a caller see that a zoom step changes the scales and leaves the
// data alone.
g_Graphic withScale(int64_t s, int64_t t)
{
    g_Graphic g = makeGraphic(2, 1, 1, {9});
    g.ScaleWidth = s;
    g.ScaleHeight = t;
    return g;
}

// A scale of 0 ranks above 15 here: 15 x 15 zooms in to 0 x 0, and 0 x 0 zooms out to 15 x 15. The
// ratio is not kept in every step: 3 x 2 doubles to 6 x 4, but 2 x 3 goes to 3 x 4.
TEST(GraphicZoom, WorkedPairs)
{
    struct Case {
        bool in;
        int64_t s, t;
        int64_t s2, t2;  // equal to s, t when the step cannot be taken
        // Null means that the step succeeds and the log must stay empty.
        const char* line;
    };
    const char* biggest = "g_ZoomIn: Graphic already has the biggest possible Zoom.";
    const char* smallest = "g_ZoomOut: Graphic already has the smallest possible Zoom.";
    const std::vector<Case> cases = {
        {true, 1, 1, 2, 2, nullptr},   {true, 2, 1, 4, 2, nullptr},    {true, 1, 2, 2, 4, nullptr},
        {true, 3, 2, 6, 4, nullptr},   {true, 2, 3, 3, 4, nullptr},    {true, 15, 15, 0, 0, nullptr},
        {true, 0, 0, 0, 0, biggest},   {true, 0, 5, 0, 5, biggest},    {true, 5, 0, 5, 0, biggest},
        {true, 8, 15, 8, 15, biggest}, {false, 2, 2, 1, 1, nullptr},   {false, 4, 2, 2, 1, nullptr},
        {false, 2, 3, 1, 1, nullptr},  {false, 0, 0, 15, 15, nullptr}, {false, 1, 1, 1, 1, smallest},
        {false, 1, 2, 1, 2, smallest}, {false, 2, 1, 2, 1, smallest},  {false, 3, 2, 3, 2, smallest},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps the message of one refused step out of the next
        // comparison.
        LogCapture log;
        const g_Graphic out = c.in ? g_ZoomIn(withScale(c.s, c.t)) : g_ZoomOut(withScale(c.s, c.t));
        const std::string what = std::string(c.in ? "in " : "out ") + std::to_string(c.s) + " x " + std::to_string(c.t);
        EXPECT_EQ(out.ScaleWidth, c.s2) << what;
        EXPECT_EQ(out.ScaleHeight, c.t2) << what;
        EXPECT_EQ(log.lines(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{}) << what;
        EXPECT_EQ(out.Data, ByteArray{9}) << what;
    }
}

TEST(GraphicZoom, EveryScaleEndsAndStaysInRange)
{
    // All 256 scale pairs, and records with absurd scales, end after a few
    // rounds with a scale of 0..15 or the message.
    for (int64_t s = 0; s < 16; ++s) {
        for (int64_t t = 0; t < 16; ++t) {
            LogCapture log;
            // Only the range is checked, because a refused step that returns its scales unchanged
            // is also a legal result here.
            for (const g_Graphic& out : {g_ZoomIn(withScale(s, t)), g_ZoomOut(withScale(s, t))}) {
                EXPECT_GE(out.ScaleWidth, 0);
                EXPECT_LE(out.ScaleWidth, 15);
                EXPECT_GE(out.ScaleHeight, 0);
                EXPECT_LE(out.ScaleHeight, 15);
            }
        }
    }
    // The results are dropped: the calls only have to return. The values near the ends of int64_t
    // are those where repeated doubling or a simple increment would overflow.
    for (int64_t s : {INT64_MIN, int64_t{-1000000000000}, int64_t{-3}, int64_t{17}, int64_t{1} << 60, INT64_MAX}) {
        for (int64_t t : {INT64_MIN, int64_t{-7}, int64_t{0}, int64_t{3}, INT64_MAX}) {
            LogCapture log;
            g_ZoomIn(withScale(s, t));
            g_ZoomOut(withScale(s, t));
        }
    }
}

// A horizontal flip reverses the pixels within each row, a vertical one reverses the order of the
// rows. The bytes of one pixel keep their order, so RGB 1 2 3 moves as a block and never becomes 3
// 2 1.
TEST(GraphicFlip, MovesWholePixels)
{
    const g_Graphic rgb = makeGraphic(3, 3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(g_FlipHorizontal(rgb).Data, (ByteArray{7, 8, 9, 4, 5, 6, 1, 2, 3}));
    const g_Graphic argb = makeGraphic(5, 2, 2, {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4});
    EXPECT_EQ(g_FlipHorizontal(argb).Data, (ByteArray{2, 2, 2, 2, 1, 1, 1, 1, 4, 4, 4, 4, 3, 3, 3, 3}));
    EXPECT_EQ(g_FlipVertical(argb).Data, (ByteArray{3, 3, 3, 3, 4, 4, 4, 4, 1, 1, 1, 1, 2, 2, 2, 2}));
    // With three rows the middle one, 3 4, has no partner and stays in place in the vertical flip.
    const g_Graphic grey = makeGraphic(2, 2, 3, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(g_FlipVertical(grey).Data, (ByteArray{5, 6, 3, 4, 1, 2}));
    EXPECT_EQ(g_FlipHorizontal(grey).Data, (ByteArray{2, 1, 4, 3, 6, 5}));
}

// A flip that did nothing would pass this test too; the direction is pinned by the fixed examples
// in MovesWholePixels. The seed is constant, so a failure can be repeated with the same pixels.
TEST(GraphicFlip, TwiceGivesTheSameData)
{
    std::mt19937 rng(4);
    for (int64_t base = 0; base <= 5; ++base) {
        for (int64_t width : {1, 2, 3, 8, 17}) {
            for (int64_t height : {1, 2, 5}) {
                const g_Graphic g =
                    makeGraphic(base, width, height, randomPixels(rng, base, width * height, false, false));
                EXPECT_FALSE(g_GraphicsDiffer(g_FlipHorizontal(g_FlipHorizontal(g)), g)) << describe(g);
                EXPECT_FALSE(g_GraphicsDiffer(g_FlipVertical(g_FlipVertical(g)), g)) << describe(g);
            }
        }
    }
}

TEST(GraphicInvert, ByFormat)
{
    struct Case {
        int64_t format;
        ByteArray data;
        ByteArray expected;
    };
    // Formats 0 and 1 subtract from 1 and 15, the others from 255, and formats 4 and 5 keep their
    // leading alpha byte. The value 20 is outside the 16 colours: 15 - 20 = -5 wraps to 251 in a
    // byte.
    const std::vector<Case> cases = {
        {0, {0, 1}, {1, 0}},      {1, {0, 15, 3, 20}, {15, 0, 12, 251}},
        {2, {0, 200}, {255, 55}}, {3, {0, 10, 255}, {255, 245, 0}},
        {4, {7, 10}, {7, 245}},   {5, {128, 10, 20, 30}, {128, 245, 235, 225}},
    };
    for (const Case& c : cases) {
        // The width follows from the data, so that the picture is exactly filled: four bytes of
        // format 5 make one pixel, two bytes of format 2 make two.
        const int64_t pixels = static_cast<int64_t>(c.data.size()) / testBytesPerPixel(c.format);
        EXPECT_EQ(g_Invert(makeGraphic(c.format, pixels, 1, c.data)).Data, c.expected) << c.format;
    }
}

TEST(GraphicTransforms, DecompressFirst)
{
    std::mt19937 rng(8);
    const g_Graphic mono = makeGraphic(0, 11, 3, randomPixels(rng, 0, 33, true, false));
    LogCapture log;
    const g_Graphic layered = g_CompressLZW(g_CompressRLE(g_Pack(mono)));
    // Stops the test if the layers are not in place, since the checks below would then say nothing
    // about decompression.
    ASSERT_EQ(layered.Format, 130);
    // The crop corners are inclusive, so 0, 0 to 10, 2 takes all 11 x 3 pixels and its result has
    // 33 bytes like the others.
    for (const g_Graphic& out : {g_FlipHorizontal(layered), g_FlipVertical(layered), g_Invert(layered),
                                 g_ZoomIn(layered), g_ZoomOut(layered), g_Crop(layered, 0, 0, 10, 2)}) {
        EXPECT_EQ(out.Format, 0);
        EXPECT_EQ(out.Data.size(), 33u);
    }
    EXPECT_EQ(g_FlipVertical(g_FlipVertical(layered)).Data, mono.Data);
}

TEST(GraphicCrop, WholePictureAndOnePixel)
{
    std::mt19937 rng(6);
    const g_Graphic argb = makeGraphic(5, 4, 3, randomPixels(rng, 5, 12, false, false));
    const g_Graphic layered = g_CompressLZW(g_CompressRLE(argb));
    LogCapture log;
    // Corner 3, 2 is the last pixel of the 4 x 3 picture. The log names an uncompressed format
    // although the input is layered, because the layers are removed before that line is written.
    const g_Graphic whole = g_Crop(layered, 0, 0, 3, 2);
    EXPECT_FALSE(g_GraphicsDiffer(whole, argb));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "g_Crop: width = 4, height = 3, size = 12, format = aRGB Farben (unkomprimiert)",
                               "crop.Width = 4, crop.Height = 3, crop.Size = 12",
                               "graphic.Width = 4, graphic.Height = 3, graphic.Size = 12"}));
    // Pixel 2, 1 has index 1 * 4 + 2 = 6, and at four bytes a pixel it occupies bytes 24 to 27.
    const g_Graphic one = g_Crop(argb, 2, 1, 2, 1);
    EXPECT_EQ(one.Width, 1);
    EXPECT_EQ(one.Height, 1);
    EXPECT_EQ(one.Size, 1);
    EXPECT_EQ(one.Data, ByteArray(argb.Data.begin() + 24, argb.Data.begin() + 28));
}

TEST(GraphicCrop, CutsTheRectangle)
{
    // Grey 5 x 4 with pixel value 10 * y + x.
    ByteArray data;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            data.push_back(static_cast<uint8_t>(10 * y + x));
        }
    }
    g_Graphic grey = makeGraphic(2, 5, 4, data);
    // A scale other than the default shows that the crop carries it over to the result.
    grey.ScaleWidth = 3;
    LogCapture log;
    const g_Graphic out = g_Crop(grey, 1, 2, 3, 3);
    // Columns 1 to 3 of rows 2 and 3, which gives a width of 3 - 1 + 1 = 3 and a height of 3 - 2 +
    // 1 = 2.
    EXPECT_EQ(out.Data, (ByteArray{21, 22, 23, 31, 32, 33}));
    EXPECT_EQ(out.Width, 3);
    EXPECT_EQ(out.Height, 2);
    EXPECT_EQ(out.Size, 6);
    EXPECT_EQ(out.ScaleWidth, 3);
}

// Each case has only one bad axis, so the expected message does not depend on which axis is tested
// first. The INT64_MIN to INT64_MAX pair would overflow if the height were computed before the
// corners are checked.
TEST(GraphicCrop, IllegalCorners)
{
    struct Case {
        int64_t x1, y1, x2, y2;
        const char* line;
    };
    const std::vector<Case> cases = {
        {0, 0, 5, 3, "g_Crop: Illegal x-value"},  // x2 = W
        {3, 0, 2, 3, "g_Crop: Illegal x-value"},  // x2 < x1
        {-1, 0, 2, 3, "g_Crop: Illegal x-value"},
        {5, 0, 5, 3, "g_Crop: Illegal x-value"},
        {0, 0, 4, 4, "g_Crop: Illegal y-value"},  // y2 = H
        {0, 2, 4, 1, "g_Crop: Illegal y-value"},
        {0, -1, 4, 1, "g_Crop: Illegal y-value"},
        {0, INT64_MIN, 4, INT64_MAX, "g_Crop: Illegal y-value"},
    };
    const g_Graphic grey = makeGraphic(2, 5, 4, ByteArray(20, 1));
    for (const Case& c : cases) {
        LogCapture log;
        const g_Graphic out = g_Crop(grey, c.x1, c.y1, c.x2, c.y2);
        EXPECT_FALSE(g_GraphicsDiffer(out, g_EmptyGraphic()));
        // The refusal is the only line, so the corners must be tested before the line with width,
        // height and size that other crops log.
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
    }
}

TEST(GraphicTransforms, RefuseDataShorterThanThePicture)
{
    struct Case {
        const char* what;
        g_Graphic input;
    };
    // INT64_MAX / 2 * 3 does not fit in int64_t, so a plain product could wrap and make the 16
    // bytes look sufficient.
    g_Graphic overflow = makeGraphic(5, INT64_MAX / 2, 3, ByteArray(16, 1));
    g_Graphic negative = makeGraphic(2, 4, -2, ByteArray(8, 1));
    g_Graphic failedLayer = makeGraphic(122, 4, 4, {0, 1, 2});  // invalid LZW width
    const std::vector<Case> cases = {
        {"RGB 3 x 3 with 8 pixels", makeGraphic(3, 3, 3, ByteArray(24, 1))},
        {"aRGB whose width x height overflows", overflow},
        {"negative height", negative},
        {"a layer that could not be removed", failedLayer},
    };
    for (const Case& c : cases) {
        using Op = g_Graphic (*)(const g_Graphic&);
        const std::vector<std::pair<std::string, Op>> ops = {{"g_FlipHorizontal", g_FlipHorizontal},
                                                             {"g_FlipVertical", g_FlipVertical}};
        for (const auto& [name, op] : ops) {
            LogCapture log;
            const g_Graphic out = op(c.input);
            EXPECT_TRUE(out.Data.empty()) << c.what;
            ASSERT_FALSE(log.lines().empty()) << c.what;
            // Only the last line is compared, which leaves room for messages from removing the
            // layers before the refusal.
            EXPECT_EQ(log.lines().back(), name + ": Data hold fewer pixels than Width x Height.") << c.what;
        }
        // A picture of negative height contains no legal corner, so that case would end at the
        // corner test and not reach the data check.
        if (c.input.Width > 0 && c.input.Height > 0) {
            LogCapture log;
            // Asks for the first pixel only. It is present in the RGB case, yet the crop is
            // refused, because the data must cover the whole picture and not just the cut part.
            const g_Graphic out = g_Crop(c.input, 0, 0, 0, 0);
            EXPECT_TRUE(out.Data.empty()) << c.what;
            EXPECT_EQ(log.lines().back(), "g_Crop: Data hold fewer pixels than Width x Height.") << c.what;
        }
    }
    // Inverting needs no picture: whole pixels are inverted, a partial one
    // keeps its alpha.
    LogCapture log;
    // The first four bytes are one pixel: alpha 1 stays and 2, 3, 4 become 253, 252, 251. The
    // remaining 5, 6 are not a whole pixel and stay as they are.
    EXPECT_EQ(g_Invert(makeGraphic(5, 9, 9, {1, 2, 3, 4, 5, 6})).Data, (ByteArray{1, 253, 252, 251, 5, 6}));
    // Longer data keep their tail.
    EXPECT_EQ(g_FlipHorizontal(makeGraphic(2, 2, 1, {1, 2, 3})).Data, (ByteArray{2, 1, 3}));
}

TEST(GraphicTransforms, UnknownFormatsReportEveryPixel)
{
    // Format 7 (no base format) of 2 x 2 pixels: one line per pixel, data
    // untouched; no more lines than bytes of data.
    const g_Graphic g = makeGraphic(7, 2, 2, {1, 2, 3, 4});
    struct Op {
        const char* name;
        g_Graphic (*apply)(const g_Graphic&);
    };
    for (const Op& op :
         {Op{"g_FlipHorizontal", g_FlipHorizontal}, Op{"g_FlipVertical", g_FlipVertical}, Op{"g_Invert", g_Invert}}) {
        LogCapture log;
        const g_Graphic out = op.apply(g);
        EXPECT_FALSE(g_GraphicsDiffer(out, g)) << op.name;
        EXPECT_EQ(log.lines(), std::vector<std::string>(4, std::string(op.name) + ": Illegal graphic format."))
            << op.name;
    }
    // The size claims over four billion pixels, but the two bytes of data limit the log to two
    // lines and keep the loop short.
    g_Graphic huge = makeGraphic(7, 65535, 65535, {1, 2});
    LogCapture log;
    g_FlipVertical(huge);
    EXPECT_EQ(log.lines().size(), 2u);
    log.clear();
    // Unlike the flips, the crop reports the format once and not per pixel, and it returns the
    // input unchanged instead of an empty graphic.
    const g_Graphic cropped = g_Crop(g, 0, 0, 1, 1);
    EXPECT_FALSE(g_GraphicsDiffer(cropped, g));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"g_Crop: width = 2, height = 2, size = 4, format = unbekannt",
                                                     "g_Crop: Illegal graphic format."}));
}

TEST(GraphicFlip, NoRowsComeBackAsTheyAre)
{
    LogCapture log;
    // 4 x 0 pixels need no data, so the three bytes are surplus and are kept. A height of 0 is
    // thus accepted, while a negative one is refused.
    const g_Graphic g = makeGraphic(3, 4, 0, {1, 2, 3});
    EXPECT_FALSE(g_GraphicsDiffer(g_FlipHorizontal(g), g));
    EXPECT_FALSE(g_GraphicsDiffer(g_FlipVertical(g), g));
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace

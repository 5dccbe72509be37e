// Apple II screens as they come from the wild and as we write them: file
// headers and short screens, the bank order of double hi-res pictures, and
// round trips through the writers.

#include <gtest/gtest.h>

#include <random>

#include "graphics/export_apple2.h"
#include "graphics/import_apple2.h"
#include "support/testing.h"
#include "tools/log.h"

namespace {

ByteArray swapped(const ByteArray& screen)
{
    ByteArray out(screen.begin() + 8192, screen.end());
    out.insert(out.end(), screen.begin(), screen.begin() + 8192);
    return out;
}

ByteArray withHeader(uint16_t address, size_t length, const ByteArray& body)
{
    ByteArray out = {static_cast<uint8_t>(address & 0xFF), static_cast<uint8_t>(address >> 8),
                     static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

g_Graphic colours(ByteArray indices)
{
    g_Graphic g = g_EmptyGraphic();
    g.Format = g_Format16Color;
    g.Width = 140;
    g.Height = 192;
    g.Size = 140 * 192;
    g.ScaleWidth = 4;
    g.ScaleHeight = 2;
    g.Data = std::move(indices);
    return g;
}

// A text screen as a paint program shows it: the Apple II character set
// drawn with doubled dots (14 dots a character) from dot 3 on, so that the
// strokes cross from one 7-dot byte into the next. Written aux bank first.
ByteArray textScreen()
{
    const ByteArray set = readTestData("external/apple2/SYSTEM.CHARSET");
    EXPECT_EQ(set.size(), 1024u);
    const std::string lines[] = {"Help  About  Zoom  File  Edit", "The quick brown fox jumps over",
                                 "the lazy dog. Pictures 1986.", "Double hi-res screen, 560 dots"};
    ByteArray screen(16384, 0);
    for (int64_t y = 0; y < 192; ++y) {
        const std::string& line = lines[(y / 8) % 4];
        const size_t offset = g_Apple2RowOffset(y);
        for (int64_t x = 0; x < 560; ++x) {
            const int64_t dot = x - 3;
            if (dot < 0 || set.size() != 1024) continue;
            const size_t ch = static_cast<size_t>(dot / 14);
            if (ch >= line.size()) continue;
            const uint8_t glyph = set[static_cast<size_t>(line[ch] & 0x7F) * 8 + static_cast<size_t>(y % 8)];
            if (((glyph >> ((dot % 14) / 2)) & 1) == 0) continue;
            const int64_t k = x / 14, j = x % 14;
            if (j < 7) {
                screen[offset + static_cast<size_t>(k)] |= static_cast<uint8_t>(1 << j);
            } else {
                screen[8192 + offset + static_cast<size_t>(k)] |= static_cast<uint8_t>(1 << (j - 7));
            }
        }
    }
    return screen;
}

}  // namespace

TEST(Apple2Screen, HeadersAndShortScreens)
{
    const ByteArray hires = readTestData("external/apple2/BARS.HR");
    ASSERT_EQ(hires.size(), 8192u);
    const ByteArray dhr = readTestData("external/apple2/MONARCH");
    ASSERT_EQ(dhr.size(), 16384u);
    ByteArray shortScreen(hires.begin(), hires.begin() + 8184);
    ByteArray padded = shortScreen;
    padded.resize(8192, 0);
    const struct {
        const char* what;
        ByteArray file;
        ByteArray screen;  // empty: refused
    } cases[] = {
        {"raw hi-res", hires, hires},
        {"raw double hi-res", dhr, dhr},
        {"short screen", shortScreen, padded},
        {"header $2000, full screen", withHeader(0x2000, 8192, hires), hires},
        {"header $4000, full screen", withHeader(0x4000, 8192, hires), hires},
        {"header $2000, short screen", withHeader(0x2000, 8184, shortScreen), padded},
        {"header $2000, double hi-res", withHeader(0x2000, 16384, dhr), dhr},
        {"header of another address", withHeader(0x0800, 8192, hires), {}},
        {"header with a wrong length", withHeader(0x2000, 8190, hires), {}},
        {"8188 bytes without a header", ByteArray(8188, 0), {}},
        {"one byte too many", ByteArray(8193, 0), {}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(g_Apple2Screen(c.file), c.screen) << c.what;
        EXPECT_TRUE(log.lines().empty()) << c.what;
        // The picture reader takes the same files and refuses the others.
        const g_Apple2Pictures p = g_ConvertApple2Data(c.file);
        EXPECT_EQ(p.Color.Data.empty(), c.screen.empty()) << c.what;
    }
    // A short screen shows as the full one whose last hole is zero.
    EXPECT_EQ(g_ConvertApple2Data(withHeader(0x2000, 8184, shortScreen)).Color.Data,
              g_ConvertApple2Data(padded).Color.Data);
}

TEST(Apple2Screen, BankOrderOfRealPicturesInBothOrders)
{
    // The real files store the auxiliary bank first; their halves swapped
    // give the main-first files of the same pictures, which must show alike.
    for (const char* file : {"external/apple2/MONARCH", "external/apple2/TEST.DHR"}) {
        SCOPED_TRACE(file);
        const ByteArray auxFirst = readTestData(file);
        ASSERT_EQ(auxFirst.size(), 16384u);
        const ByteArray mainFirst = swapped(auxFirst);
        const g_Apple2BankOrder a = g_Apple2DetectBankOrder(auxFirst);
        EXPECT_TRUE(a.AuxFirst);
        EXPECT_EQ(a.Reason, g_Apple2OrderContent);
        const g_Apple2BankOrder m = g_Apple2DetectBankOrder(mainFirst);
        EXPECT_FALSE(m.AuxFirst);
        EXPECT_EQ(m.Reason, g_Apple2OrderContent);
        const g_Apple2Pictures pa = g_ConvertApple2Data(auxFirst);
        const g_Apple2Pictures pm = g_ConvertApple2Data(mainFirst);
        EXPECT_EQ(pa.Color.Data, pm.Color.Data);
        EXPECT_EQ(pa.Monochrome.Data, pm.Monochrome.Data);
        EXPECT_EQ(pa.Color.Data, g_ConvertApple2DoubleHires(auxFirst, true).Color.Data);
    }
    // A text screen whose letters cross the byte borders, in both orders.
    const ByteArray text = textScreen();
    EXPECT_EQ(g_Apple2DetectBankOrder(text).AuxFirst, true);
    EXPECT_EQ(g_Apple2DetectBankOrder(text).Reason, g_Apple2OrderContent);
    EXPECT_EQ(g_Apple2DetectBankOrder(swapped(text)).AuxFirst, false);
    EXPECT_EQ(g_Apple2DetectBankOrder(swapped(text)).Reason, g_Apple2OrderContent);
}

TEST(Apple2Screen, NearBlankScreensKeepTheMainBankFirst)
{
    ByteArray oneDot(16384, 0);
    oneDot[0x2000] = 0x01;
    ByteArray line(16384, 0);
    for (size_t k = 0; k < 40; ++k) line[k] = line[0x2000 + k] = 0x7F;  // a full white row
    ByteArray topBits(16384, 0x80);                                     // only bit 7, which shows nothing
    const struct {
        const char* what;
        ByteArray screen;
    } cases[] = {{"blank", ByteArray(16384, 0)}, {"one dot", oneDot}, {"a white row", line}, {"bit 7 only", topBits}};
    for (const auto& c : cases) {
        const g_Apple2BankOrder order = g_Apple2DetectBankOrder(c.screen);
        EXPECT_FALSE(order.AuxFirst) << c.what;
        EXPECT_EQ(order.Reason, g_Apple2OrderDefault) << c.what;
    }
    EXPECT_EQ(g_Apple2DetectBankOrder(ByteArray(8192, 0)).Reason, g_Apple2OrderDefault);
}

TEST(Apple2Screen, DoubleHiresRoundTripsAnyColourGraphic)
{
    std::mt19937 random(13);
    std::vector<std::pair<std::string, ByteArray>> pictures;
    for (int i = 0; i < 4; ++i) {
        ByteArray noise(140 * 192);
        for (uint8_t& v : noise) v = static_cast<uint8_t>(random() % 16);
        pictures.emplace_back("noise " + std::to_string(i), noise);
    }
    pictures.emplace_back("black", ByteArray(140 * 192, 0));
    ByteArray dot(140 * 192, 0);
    dot[0] = 2;
    pictures.emplace_back("one pixel", dot);
    pictures.emplace_back("white", ByteArray(140 * 192, 15));
    for (const auto& [what, indices] : pictures) {
        SCOPED_TRACE(what);
        const g_Graphic g = colours(indices);
        const ByteArray bytes = g_Apple2DoubleHiresBytes(g);
        ASSERT_EQ(bytes.size(), 16384u);
        // Screen holes stay zero.
        for (size_t hole = 120; hole < 8192; hole += 128) {
            for (size_t k = 0; k < 8; ++k) {
                ASSERT_EQ(bytes[hole + k], 0);
                ASSERT_EQ(bytes[8192 + hole + k], 0);
            }
        }
        EXPECT_EQ(g_Apple2DetectBankOrder(bytes).Reason, g_Apple2OrderMarked);
        LogCapture log;
        const g_Apple2Pictures back = g_ConvertApple2Data(bytes);
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(back.Color.Data, indices);
        // Fitting and reducing a graphic of the screen's own size and colours
        // changes nothing, whatever the dither.
        for (g_Dither d : {g_Dither::FloydSteinberg, g_Dither::Atkinson, g_Dither::Nearest}) {
            EXPECT_EQ(g_Apple2DoubleHiresColors(g, d).Data, indices);
        }
    }
    LogCapture log;
    EXPECT_TRUE(g_Apple2DoubleHiresBytes(g_EmptyGraphic()).empty());
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"g_Apple2DoubleHiresBytes: Graphic is not 140 x 192 with 16 colours"});
}

TEST(Apple2Screen, HiresRoundTripsRealFiles)
{
    for (const char* file :
         {"external/apple2/BARS.HR", "external/apple2/WORLD.MAP.PIC", "external/apple2/MULTICOLOR.HR"}) {
        SCOPED_TRACE(file);
        const g_Apple2Pictures first = g_ConvertApple2Data(readTestData(file));
        ASSERT_EQ(first.Color.Data.size(), 140u * 192u);
        const g_Graphic shown = g_Apple2HiresColors(first.Color, g_Dither::FloydSteinberg);
        EXPECT_EQ(shown.Data, first.Color.Data);
        const ByteArray bytes = g_Apple2HiresBytes(shown);
        ASSERT_EQ(bytes.size(), 8192u);
        const g_Apple2Pictures second = g_ConvertApple2Data(bytes);
        EXPECT_EQ(second.Color.Data, first.Color.Data);
        EXPECT_EQ(second.Monochrome.Data, first.Monochrome.Data);
    }
}

TEST(Apple2Screen, HiresKeepsOnePaletteBitPerByte)
{
    // A colourful noise picture in RGB, reduced under the hi-res rule: each
    // byte's dots use one half of the colours, so the bytes written show
    // exactly the colours chosen.
    std::mt19937 random(15);
    g_Graphic rgb = g_EmptyGraphic();
    rgb.Format = g_FormatRGBColor;
    rgb.Width = 280;
    rgb.Height = 192;
    rgb.Size = 280 * 192;
    rgb.ScaleWidth = 2;
    rgb.ScaleHeight = 2;
    rgb.Data.resize(280 * 192 * 3);
    for (uint8_t& v : rgb.Data) v = static_cast<uint8_t>(random());
    for (g_Dither d : {g_Dither::FloydSteinberg, g_Dither::Atkinson, g_Dither::Ordered, g_Dither::Nearest}) {
        const g_Graphic shown = g_Apple2HiresColors(rgb, d);
        ASSERT_EQ(shown.Data.size(), 140u * 192u);
        for (int64_t y = 0; y < 192; ++y) {
            for (int64_t byte = 0; byte < 40; ++byte) {
                bool lower = false, upper = false;
                for (int64_t dot = 7 * byte; dot < 7 * byte + 7; ++dot) {
                    const uint8_t c = shown.Data[static_cast<size_t>(y * 140 + dot / 2)];
                    const bool set = dot % 2 == 0 ? (c == 3 || c == 6 || c == 15) : (c == 12 || c == 9 || c == 15);
                    if (!set || c == 15) continue;
                    ASSERT_TRUE(c == 3 || c == 6 || c == 9 || c == 12) << int(c);
                    (c == 9 || c == 6 ? upper : lower) = true;
                }
                ASSERT_FALSE(lower && upper) << "row " << y << ", byte " << byte;
            }
        }
        EXPECT_EQ(g_ConvertApple2Data(g_Apple2HiresBytes(shown)).Color.Data, shown.Data);
    }
}

TEST(Apple2Screen, FitKeepsTheAspectAndCentres)
{
    // A white square of 96 x 96 pixels shown at 1 x 1 fills 384 of the 560
    // shown columns: Apple II columns 22 to 117 are white, the rest black.
    g_Graphic square = g_EmptyGraphic();
    square.Format = g_FormatGrey;
    square.Width = square.Height = 96;
    square.Size = 96 * 96;
    square.ScaleWidth = square.ScaleHeight = 1;
    square.Data.assign(96 * 96, 255);
    const g_LinearPicture fit = g_Apple2Fit(square);
    ASSERT_EQ(fit.Pixels.size(), 140u * 192u * 3u);
    for (int64_t y : {0, 100, 191}) {
        for (int64_t x = 0; x < 140; ++x) {
            const float v = fit.Pixels[static_cast<size_t>((y * 140 + x) * 3)];
            EXPECT_NEAR(v, x >= 22 && x < 118 ? 1.0f : 0.0f, 1e-5f) << x << ", " << y;
        }
    }
    // The hi-res monochrome picture (280 x 192 at 2 x 2) covers the screen:
    // each Apple II pixel is the mean of two dots.
    g_Graphic dots = g_EmptyGraphic();
    dots.Format = g_FormatMonochrome;
    dots.Width = 280;
    dots.Height = 192;
    dots.Size = 280 * 192;
    dots.ScaleWidth = dots.ScaleHeight = 2;
    dots.Data.assign(280 * 192, 0);
    for (size_t i = 0; i < dots.Data.size(); i += 2) dots.Data[i] = 1;
    const g_LinearPicture half = g_Apple2Fit(dots);
    for (size_t i = 0; i < half.Pixels.size(); ++i) ASSERT_NEAR(half.Pixels[i], 0.5f, 1e-5f);
    // Nothing to fit gives black.
    for (float v : g_Apple2Fit(g_EmptyGraphic()).Pixels) ASSERT_EQ(v, 0.0f);
}

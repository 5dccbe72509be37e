// Apple II screens on a composite monitor: the dot model against cases
// worked by hand, the composite writers' round trips and their error
// against the RGB writer's, and the bank order of screens dithered dot by
// dot.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "codecs/picture_decode.h"
#include "graphics/apple2_composite.h"
#include "graphics/export_apple2.h"
#include "graphics/export_apple2_composite.h"
#include "graphics/import_apple2.h"
#include "graphics/platform_image.h"
#include "support/testing.h"
#include "tools/files.h"

namespace {

// The colours the model shows for dots first..last of a line of 560 dots
// with the given dots lit.
std::vector<int> dotColours(const std::vector<int>& lit, int64_t phase, int64_t first, int64_t last)
{
    std::vector<uint8_t> line(560, 0);
    for (int x : lit) line[static_cast<size_t>(x)] = 1;
    std::vector<int> out;
    for (int64_t x = first; x <= last; ++x) out.push_back(g_Apple2CompositeColor(line.data(), x, phase));
    return out;
}

std::vector<int> rowColours(const g_Graphic& composite, int64_t first, int64_t last)
{
    std::vector<int> out;
    for (int64_t x = first; x <= last; ++x) {
        const uint8_t* p = composite.Data.data() + 4 * x;
        int index = -1;
        for (uint32_t c = 0; c < 16; ++c) {
            const t_RGBColor rgb = t_PaletteColor(c);
            if (rgb.Red == p[1] && rgb.Green == p[2] && rgb.Blue == p[3]) index = static_cast<int>(c);
        }
        out.push_back(index);
    }
    return out;
}

g_Graphic cellGraphic(ByteArray indices)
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

ByteArray banksSwapped(const ByteArray& screen)
{
    ByteArray out(screen.begin() + 8192, screen.end());
    out.insert(out.end(), screen.begin(), screen.begin() + 8192);
    return out;
}

ByteArray withoutMark(ByteArray screen)
{
    for (uint8_t& b : screen) b &= 0x7F;
    return screen;
}

// A linear picture of 560 x 192 made by a function of the dot and line.
template <class F>
g_LinearPicture dotPicture(F colour)
{
    g_LinearPicture p;
    p.Width = 560;
    p.Height = 192;
    p.Pixels.resize(560 * 192 * 3);
    for (int64_t y = 0; y < 192; ++y)
        for (int64_t x = 0; x < 560; ++x) {
            const std::array<float, 3> c = colour(x, y);
            for (int k = 0; k < 3; ++k)
                p.Pixels[static_cast<size_t>((y * 560 + x) * 3 + k)] = c[static_cast<size_t>(k)];
        }
    return p;
}

// CIELAB (D65) of a colour in linear light.
void lab(const double* c, double* out)
{
    const double x = (0.4124564 * c[0] + 0.3575761 * c[1] + 0.1804375 * c[2]) / 0.95047;
    const double y = 0.2126729 * c[0] + 0.7151522 * c[1] + 0.0721750 * c[2];
    const double z = (0.0193339 * c[0] + 0.1191920 * c[1] + 0.9503041 * c[2]) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : t * (24389.0 / 27.0 / 116.0) + 16.0 / 116.0; };
    out[0] = 116 * f(y) - 16, out[1] = 500 * (f(x) - f(y)), out[2] = 200 * (f(y) - f(z));
}

// The mean CIELAB distance between the composite picture and the linear
// picture after a Gaussian blur of 3 dots across and 1.5 lines down (3
// output pixels both ways, a line being shown twice as high as a dot is
// wide): the eye's view of a dithered screen from a little way off.
struct ShownError {
    double Total = 0, Light = 0, Hue = 0;  // CIE76, |delta L*|, delta a*b*
};

ShownError blurredError(const g_Graphic& composite, const g_LinearPicture& want);

double compositeError(const g_Graphic& composite, const g_LinearPicture& want)
{
    return blurredError(composite, want).Total;
}

// The same split into luminance and hue with chroma.
ShownError blurredError(const g_Graphic& composite, const g_LinearPicture& want)
{
    std::vector<double> a(want.Pixels.begin(), want.Pixels.end()), b(a.size());
    for (size_t i = 0; i < b.size(); ++i) {
        const size_t pixel = i / 3;
        b[i] = g_LinearFromSRGB(composite.Data[pixel * 4 + 1 + i % 3]);
    }
    auto blur = [](std::vector<double>& v) {
        for (int pass = 0; pass < 2; ++pass) {
            const double sigma = pass == 0 ? 3.0 : 1.5;
            const int r = static_cast<int>(std::ceil(3 * sigma));
            std::vector<double> out(v.size());
            for (int64_t y = 0; y < 192; ++y)
                for (int64_t x = 0; x < 560; ++x)
                    for (int k = 0; k < 3; ++k) {
                        double sum = 0, weight = 0;
                        for (int i = -r; i <= r; ++i) {
                            const int64_t xx = pass == 0 ? x + i : x, yy = pass == 1 ? y + i : y;
                            if (xx < 0 || xx >= 560 || yy < 0 || yy >= 192) continue;
                            const double w = std::exp(-i * i / (2 * sigma * sigma));
                            sum += w * v[static_cast<size_t>((yy * 560 + xx) * 3 + k)];
                            weight += w;
                        }
                        out[static_cast<size_t>((y * 560 + x) * 3 + k)] = sum / weight;
                    }
            v.swap(out);
        }
    };
    blur(a);
    blur(b);
    ShownError e;
    for (size_t i = 0; i < a.size(); i += 3) {
        double p[3], q[3];
        lab(&a[i], p);
        lab(&b[i], q);
        e.Total +=
            std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
        e.Light += std::fabs(p[0] - q[0]);
        e.Hue += std::hypot(p[1] - q[1], p[2] - q[2]);
    }
    const double n = static_cast<double>(a.size() / 3);
    e.Total /= n, e.Light /= n, e.Hue /= n;
    return e;
}

// A screen as an RGB monitor shows it: every dot in the colour of its cell
// of the 140 x 192 reading, as a 560 x 192 aRGB graphic.
g_Graphic rgbShown(const ByteArray& screen)
{
    const g_Graphic cells = g_ConvertApple2Data(screen).Color;
    g_Graphic g = g_Apple2CompositeFromFile(screen);
    for (int64_t i = 0; i < 560 * 192; ++i) {
        const t_RGBColor c = t_PaletteColor(cells.Data[static_cast<size_t>((i / 560) * 140 + (i % 560) / 4)]);
        g.Data[static_cast<size_t>(4 * i + 1)] = c.Red;
        g.Data[static_cast<size_t>(4 * i + 2)] = c.Green;
        g.Data[static_cast<size_t>(4 * i + 3)] = c.Blue;
    }
    return g;
}

}  // namespace

TEST(Apple2Composite, HandWorkedDots)
{
    struct Case {
        const char* what;
        std::vector<int> lit;
        int64_t phase;
        int64_t first;
        std::vector<int> colours;  // from dot `first` on
    };
    const Case cases[] = {
        // Dot q carries colour bit (q + 1) mod 4: a run is white inside,
        // with the fringes of its first and last dots' bits.
        {"white run 100..119",
         {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119},
         1,
         97,
         {0, 2, 6, 14, 15, 15, 15}},
        {"end of the white run",
         {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119},
         1,
         116,
         {15, 15, 13, 9, 1, 0}},
        // A single dot colours the four dots whose window holds it.
        {"single dot, phase 0", {200}, 0, 197, {0, 1, 1, 1, 1, 0}},
        {"single dot, phase 1", {201}, 0, 198, {0, 2, 2, 2, 2, 0}},
        {"single dot, phase 2", {202}, 0, 199, {0, 4, 4, 4, 4, 0}},
        {"single dot, phase 3", {203}, 0, 200, {0, 8, 8, 8, 8, 0}},
        {"single dot, double hi-res phase", {200}, 1, 197, {0, 2, 2, 2, 2, 0}},
        // Cell 10 in colour 3 (dots 40 and 43) next to black: the cell's
        // middle shows 3, its edges the colours of one dot each.
        {"colour cell next to black", {40, 43}, 1, 37, {0, 2, 2, 2, 3, 1, 1, 1, 0}},
        // Dots at the ends of the line see dark dots beyond it.
        {"first and last dot", {0, 559}, 0, 0, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dotColours(c.lit, c.phase, c.first, c.first + static_cast<int64_t>(c.colours.size()) - 1), c.colours);
    }
}

TEST(Apple2Composite, HiresBit7DelaysTheByteByOneDot)
{
    struct Case {
        const char* what;
        uint8_t first, second;
        std::vector<int> dots;     // dots 0..15 of line 0
        std::vector<int> colours;  // colours of dots 0..4
    };
    const Case cases[] = {
        {"bit 0", 0x01, 0x00, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {3, 3, 2, 0, 0}},
        {"bit 0 delayed", 0x81, 0x00, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {6, 6, 6, 4, 0}},
        // The delayed byte's first slot repeats the dot before it; an
        // undelayed byte after a delayed one cuts its last dot short.
        {"bit 6, next byte delayed", 0x40, 0x80, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0}, {0, 0, 0, 0, 0}},
        {"bit 6 delayed, next byte not", 0xC0, 0x00, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}},
        {"bit 6 delayed, next byte delayed",
         0xC0,
         0x80,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0},
         {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ByteArray screen(8192, 0);
        screen[0] = c.first;
        screen[1] = c.second;
        const g_Apple2DotScreen dots = g_Apple2HiresDots(screen);
        ASSERT_EQ(dots.Dots.size(), 560u * 192u);
        EXPECT_EQ(dots.Phase, 0);
        EXPECT_EQ(std::vector<int>(dots.Dots.begin(), dots.Dots.begin() + 16), c.dots);
        EXPECT_EQ(rowColours(g_Apple2CompositeGraphic(dots), 0, 4), c.colours);
    }
    // The last byte's delayed last dot falls off the line.
    ByteArray screen(8192, 0);
    screen[39] = 0xC0;
    const g_Apple2DotScreen dots = g_Apple2HiresDots(screen);
    EXPECT_EQ(dots.Dots[559], 1);
    EXPECT_EQ(dots.Dots[560], 0);
}

TEST(Apple2Composite, EvenColourFieldsShowTheirCellColour)
{
    // A screen filled with one of the 16 colours shows that colour on every
    // dot of the composite picture (a steady pattern has one colour), as in
    // the 140 x 192 reading.
    for (uint8_t c = 0; c < 16; ++c) {
        SCOPED_TRACE(static_cast<int>(c));
        const ByteArray screen = g_Apple2DoubleHiresBytes(cellGraphic(ByteArray(140 * 192, c)));
        const g_Graphic composite = g_Apple2CompositeDoubleHires(screen, true);
        ASSERT_EQ(composite.Width, 560);
        EXPECT_EQ(composite.ScaleHeight, 2);
        const std::vector<int> middle = rowColours(composite, 4, 555);
        EXPECT_EQ(middle, std::vector<int>(middle.size(), c));
    }
    EXPECT_TRUE(g_Apple2CompositeFromFile(ByteArray(100, 0)).Data.empty());
    EXPECT_EQ(g_Apple2CompositeFromFile(ByteArray(8184, 0)).Width, 560);
}

TEST(Apple2Composite, WritersRoundTripTheirDots)
{
    const g_LinearPicture ramp = dotPicture([](int64_t x, int64_t y) {
        return std::array<float, 3>{static_cast<float>(x) / 560.0f, static_cast<float>(y) / 192.0f, 0.3f};
    });
    const g_Apple2DotScreen dots = g_Apple2DoubleHiresCompositeDots(ramp, 4);
    ASSERT_EQ(dots.Dots.size(), 560u * 192u);
    const ByteArray screen = g_Apple2DoubleHiresFromDots(dots);
    ASSERT_EQ(screen.size(), 16384u);
    EXPECT_EQ(g_Apple2DetectBankOrder(screen).Reason, g_Apple2OrderMarked);
    EXPECT_EQ(g_Apple2DoubleHiresDots(screen, true).Dots, dots.Dots);
    EXPECT_EQ(g_Apple2CompositeFromFile(screen).Data, g_Apple2CompositeGraphic(dots).Data);
    // Hi-res: the screen read back shows the colours the writer charged its
    // error against, so a grey ramp comes back with its light in order.
    const ByteArray hires = g_Apple2HiresCompositeScreen(ramp, 4);
    ASSERT_EQ(hires.size(), 8192u);
    EXPECT_EQ(g_Apple2Screen(hires), hires);
    // Pictures of another size give nothing.
    g_LinearPicture small = ramp;
    small.Width = 280;
    EXPECT_TRUE(g_Apple2DoubleHiresCompositeDots(small, 4).Dots.empty());
    EXPECT_TRUE(g_Apple2HiresCompositeScreen(small, 4).empty());
}

TEST(Apple2Composite, CompositeWriterBeatsTheRgbWriterOnAPhoto)
{
    // A small photo (ImageMagick's rose) fitted to the screen: under the
    // composite model the dot-chosen screen is much closer than the screen
    // the RGB writer makes for the 16-colour cells.
    const g_Graphic rose = g_NSImageToGraphic(platformdecodepicture(readTestData("graphics/rose.png")));
    ASSERT_EQ(rose.Width, 70);
    const g_LinearPicture want = g_Apple2FitDots(rose);
    const ByteArray rgb = g_Apple2DoubleHiresBytes(g_Apple2DoubleHiresColors(rose, g_Dither::FloydSteinberg));
    const ByteArray composite = g_Apple2DoubleHiresCompositeBytes(rose);
    const double rgbError = compositeError(g_Apple2CompositeFromFile(rgb), want);
    const double compositeErr = compositeError(g_Apple2CompositeFromFile(composite), want);
    EXPECT_LT(compositeErr, 0.75 * rgbError) << compositeErr << " against " << rgbError;
}

TEST(Apple2Composite, BankOrderOfDotDitheredScreens)
{
    struct Case {
        const char* what;
        g_LinearPicture picture;
    };
    const Case cases[] = {
        // Their 140 x 192 readings differ by less than 1 % between the
        // orders, so the cells alone keep the main bank first.
        {"skin field", dotPicture([](int64_t, int64_t) {
             return std::array<float, 3>{0.6f, 0.4f, 0.3f};
         })},
        {"light skin field", dotPicture([](int64_t, int64_t) {
             return std::array<float, 3>{0.8f, 0.4f, 0.3f};
         })},
        {"grey-blue field", dotPicture([](int64_t, int64_t) {
             return std::array<float, 3>{0.18f, 0.22f, 0.35f};
         })},
        {"sky ramp", dotPicture([](int64_t x, int64_t y) {
             return std::array<float, 3>{0.2f + 0.3f * y / 192.0f, 0.4f + 0.2f * x / 560.0f, 0.8f};
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ByteArray auxFirst =
            withoutMark(g_Apple2DoubleHiresFromDots(g_Apple2DoubleHiresCompositeDots(c.picture, 4)));
        const g_Apple2BankOrder a = g_Apple2DetectBankOrder(auxFirst);
        EXPECT_TRUE(a.AuxFirst);
        EXPECT_EQ(a.Reason, g_Apple2OrderContent);
        const g_Apple2BankOrder b = g_Apple2DetectBankOrder(banksSwapped(auxFirst));
        EXPECT_FALSE(b.AuxFirst);
        EXPECT_EQ(b.Reason, g_Apple2OrderContent);
    }
}

TEST(Apple2Composite, HiresWritersKeepTheHueOfAPhoto)
{
    // The sample photo fitted to the screen and written as hi-res, seen from
    // a little way off on each monitor. The colour-cell writer (each byte's
    // palette bit chosen by the first colour it needs, every cell the
    // CIELAB-nearest colour) turns mid tones such as grey-blue water into
    // black and white. The writer that chooses every dot and each byte's
    // palette for the RGB monitor keeps their hue and their light better;
    // the composite writer keeps the hue on its monitor.
    const g_Graphic photo = g_NSImageToGraphic(platformdecodepicture(getbinaryfromfile(resourcePath("sample.png"))));
    ASSERT_EQ(photo.Width, 451);
    const g_LinearPicture want = g_Apple2FitDots(photo);
    const ByteArray cells = g_Apple2HiresBytes(g_Apple2HiresColors(photo, g_Dither::FloydSteinberg));
    struct Case {
        const char* monitor;
        ShownError before, now;
        double light;  // the share of the cell writer's luminance error allowed
    };
    const Case cases[] = {
        {"RGB", blurredError(rgbShown(cells), want), blurredError(rgbShown(g_Apple2HiresRgbBytes(photo)), want), 0.8},
        {"composite", blurredError(g_Apple2CompositeFromFile(cells), want),
         blurredError(g_Apple2CompositeFromFile(g_Apple2HiresCompositeBytes(photo)), want), 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.monitor);
        EXPECT_LT(c.now.Hue, 0.85 * c.before.Hue) << c.now.Hue << " against " << c.before.Hue;
        EXPECT_LT(c.now.Light, c.light * c.before.Light) << c.now.Light << " against " << c.before.Light;
    }
}

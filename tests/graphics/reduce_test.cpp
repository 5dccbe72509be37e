// The colour reduction engine: palette colours stay, mean light is kept in
// linear light, and the dithered conversions behave like g_Convert apart
// from their pixels.

#include <gtest/gtest.h>

#include "graphics/compression.h"
#include "graphics/convert.h"
#include "graphics/reduce.h"
#include "tools/log.h"

namespace {

g_LinearPicture flat(int64_t w, int64_t h, float r, float g, float b)
{
    g_LinearPicture p;
    p.Width = w;
    p.Height = h;
    for (int64_t i = 0; i < w * h; ++i) {
        p.Pixels.push_back(r);
        p.Pixels.push_back(g);
        p.Pixels.push_back(b);
    }
    return p;
}

g_Graphic rgbGraphic(int64_t w, int64_t h)
{
    g_Graphic g = g_EmptyGraphic();
    g.Format = g_FormatRGBColor;
    g.Width = w;
    g.Height = h;
    g.Size = w * h;
    g.ScaleWidth = 3;
    g.ScaleHeight = 2;
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < w; ++x) {
            g.Data.push_back(static_cast<uint8_t>(x * 255 / (w - 1)));
            g.Data.push_back(static_cast<uint8_t>(y * 255 / (h - 1)));
            g.Data.push_back(static_cast<uint8_t>((x + y) * 127 / (w + h)));
        }
    }
    return g;
}

}  // namespace

TEST(Reduce, PaletteColoursStayThemselves)
{
    // Rows of the 16 colours in every order the rows run.
    const std::vector<t_RGBColor> palette = g_SystemPalette();
    g_LinearPicture p;
    p.Width = 16;
    p.Height = 5;
    ByteArray expected;
    for (int64_t y = 0; y < p.Height; ++y) {
        for (int64_t x = 0; x < 16; ++x) {
            const t_RGBColor c = palette[static_cast<size_t>((x * 7 + y * 3) % 16)];
            p.Pixels.push_back(g_LinearFromSRGB(c.Red));
            p.Pixels.push_back(g_LinearFromSRGB(c.Green));
            p.Pixels.push_back(g_LinearFromSRGB(c.Blue));
            expected.push_back(static_cast<uint8_t>((x * 7 + y * 3) % 16));
        }
    }
    for (g_Dither d : {g_Dither::Nearest, g_Dither::FloydSteinberg, g_Dither::Atkinson}) {
        EXPECT_EQ(g_ReducePicture(p, palette, d), expected) << static_cast<int>(d);
    }
}

TEST(Reduce, MeanLightIsKeptInLinearLight)
{
    // Half the light of white is sRGB 188, not 128: a dithered area of it is
    // half white. Floyd-Steinberg and the ordered pattern keep that;
    // Atkinson drops a quarter of every error, which leaves mid tones nearer
    // the colour the eye finds closest (white here), but still far from the
    // 73 % white that diffusing the error in sRGB bytes would give.
    const float halfLight = g_LinearFromSRGB(188);
    ASSERT_NEAR(halfLight, 0.5f, 0.01f);
    const struct {
        g_Dither dither;
        double tolerance;
    } cases[] = {{g_Dither::FloydSteinberg, 0.01}, {g_Dither::Ordered, 0.02}, {g_Dither::Atkinson, 0.12}};
    for (const auto& c : cases) {
        const ByteArray out =
            g_ReducePicture(flat(64, 64, halfLight, halfLight, halfLight), g_MonochromePalette(), c.dither);
        ASSERT_EQ(out.size(), 64u * 64u);
        double white = 0;
        for (uint8_t v : out) white += v;
        EXPECT_NEAR(white / out.size(), 0.5, c.tolerance) << static_cast<int>(c.dither);
    }
    // Without dithering the same grey is one colour.
    const ByteArray nearest =
        g_ReducePicture(flat(8, 8, halfLight, halfLight, halfLight), g_MonochromePalette(), g_Dither::Nearest);
    EXPECT_EQ(nearest, ByteArray(64, nearest[0]));
}

TEST(Reduce, IllegalInputIsRefusedWithOneLine)
{
    g_LinearPicture shortPicture = flat(4, 4, 0, 0, 0);
    shortPicture.Pixels.pop_back();
    const struct {
        const char* what;
        g_LinearPicture picture;
        std::vector<t_RGBColor> palette;
    } cases[] = {
        {"empty picture", g_LinearPicture{}, g_SystemPalette()},
        {"short pixels", shortPicture, g_SystemPalette()},
        {"empty palette", flat(2, 2, 0, 0, 0), {}},
        {"33 colours", flat(2, 2, 0, 0, 0), std::vector<t_RGBColor>(33)},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_TRUE(g_ReducePicture(c.picture, c.palette, g_Dither::FloydSteinberg).empty()) << c.what;
        EXPECT_EQ(log.lines(), std::vector<std::string>{"g_ReducePicture: Illegal picture or palette"}) << c.what;
    }
}

TEST(Reduce, DitheredConversionIsGConvertWithOtherPixels)
{
    const g_Graphic rgb = rgbGraphic(40, 30);
    const struct {
        const char* what;
        g_Graphic graphic;
    } sources[] = {
        {"RGB", rgb},
        {"aRGB under LZW", g_CompressLZW(g_Convert(rgb, g_DestinationARGBColor))},
        {"grey", g_Convert(rgb, g_DestinationGrey)},
        {"16 colours", g_Convert(rgb, g_Destination16Color)},
        {"monochrome", g_Convert(rgb, g_DestinationMonochromeThreshold)},
    };
    for (const auto& s : sources) {
        for (int64_t destination : {g_DestinationMonochromeThreshold, g_Destination16Color}) {
            for (g_Dither d : {g_Dither::FloydSteinberg, g_Dither::Atkinson, g_Dither::Ordered}) {
                SCOPED_TRACE(std::string(s.what) + " to " + std::to_string(destination));
                LogCapture plainLog;
                const g_Graphic plain = g_Convert(s.graphic, destination);
                const auto plainLines = plainLog.lines();
                LogCapture ditheredLog;
                const g_Graphic dithered = g_ConvertDithered(s.graphic, destination, d);
                EXPECT_EQ(ditheredLog.lines(), plainLines);
                EXPECT_EQ(dithered.Format, plain.Format);
                EXPECT_EQ(dithered.Width, plain.Width);
                EXPECT_EQ(dithered.Height, plain.Height);
                EXPECT_EQ(dithered.Size, plain.Size);
                EXPECT_EQ(dithered.ScaleWidth, plain.ScaleWidth);
                EXPECT_EQ(dithered.ScaleHeight, plain.ScaleHeight);
                ASSERT_EQ(dithered.Data.size(), plain.Data.size());
                const int64_t colours = destination == g_Destination16Color ? 16 : 2;
                for (uint8_t v : dithered.Data) ASSERT_LT(v, colours);
                // A source already in the destination's colours is copied.
                const int64_t base = g_RemoveCompressions(s.graphic).Format;
                if (base == g_FormatMonochrome || (base == g_Format16Color && colours == 16)) {
                    EXPECT_EQ(dithered.Data, plain.Data);
                }
            }
        }
    }
    // The gradient dithered to black and white is not the threshold picture.
    EXPECT_NE(g_ConvertDithered(rgb, g_DestinationMonochromeThreshold, g_Dither::FloydSteinberg).Data,
              g_Convert(rgb, g_DestinationMonochromeThreshold).Data);
    // Data shorter than the pixels: g_Convert's refusal, nothing more.
    g_Graphic broken = rgb;
    broken.Data.resize(10);
    LogCapture log;
    const g_Graphic refused = g_ConvertDithered(broken, g_Destination16Color, g_Dither::FloydSteinberg);
    EXPECT_TRUE(refused.Data.empty());
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back(), "g_Convert: Data hold fewer pixels than Width x Height.");
}

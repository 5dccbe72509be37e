// kp_apple2_quality: how close the Apple II writers come to a picture, seen
// through the two display models, for apple2_quality.sh.
//
//   kp_apple2_quality IN.ppm [OUTDIR [DEPTH]]
//
// IN (binary PPM, 8-bit) is fitted into the screen as the writers fit it
// (560 x 192 dots shown at 1 x 2, each line doubled to make 560 x 384), and
// written four ways: double hi-res and hi-res, each by the RGB writer (the
// 140 x 192 engine with Floyd-Steinberg) and by the composite writer
// (look-ahead DEPTH, default the converter's). Each screen is shown by both
// models: RGB (140 cells a line, each one of the 16 colours, 4 x 2 output
// pixels) and composite (apple2_composite.h, 560 dots a line). For each
// pair the tool prints the mean CIEDE2000 difference from the fitted
// source after a Gaussian blur of sigma 3 output pixels in linear light
// (the eye's view of a dithered screen from a little way off), and for
// hi-res also the mean |delta L*| (luminance) and mean delta a*b* (hue and
// chroma) after the same blur. With OUTDIR the shown pictures are written
// there as PPM files (NAME-WRITER-MODEL.ppm) to be looked at.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/apple2_composite.h"
#include "graphics/export_apple2.h"
#include "graphics/export_apple2_composite.h"
#include "graphics/import_apple2.h"
#include "records/palette.h"
#include "tools/checked.h"
#include "tools/files.h"

namespace {

constexpr int64_t kOutW = 560;
constexpr int64_t kOutH = 384;

struct Picture {
    std::vector<double> Linear;  // kOutW x kOutH x 3
};

bool number(ByteReader& r, int64_t& value)
{
    uint8_t c = r.u8();
    while (r.ok() && (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '#')) {
        if (c == '#') {
            while (r.ok() && c != '\n') c = r.u8();
        }
        c = r.u8();
    }
    value = 0;
    int digits = 0;
    while (r.ok() && c >= '0' && c <= '9' && digits < 9) {
        value = value * 10 + (c - '0');
        ++digits;
        c = r.u8();
    }
    return r.ok() && digits > 0;
}

g_Graphic readPpm(const std::string& path)
{
    const ByteArray bytes = getbinaryfromfile(path);
    ByteReader r(std::span<const uint8_t>(bytes.data(), bytes.size()));
    g_Graphic g = g_EmptyGraphic();
    int64_t w = 0, h = 0, maxValue = 0;
    if (r.u8() != 'P' || r.u8() != '6') return g;
    if (!number(r, w) || !number(r, h) || !number(r, maxValue) || maxValue != 255) return g;
    const auto size = checkedsize({w, h, 3}, 1u << 30);
    if (!size || !r.has(*size)) return g;
    g.Format = g_FormatRGBColor;
    g.Width = w;
    g.Height = h;
    g.Size = w * h;
    g.ScaleWidth = 1;
    g.ScaleHeight = 1;
    g.Data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(r.position()),
                  bytes.begin() + static_cast<std::ptrdiff_t>(r.position() + *size));
    return g;
}

Picture fromFit(const g_LinearPicture& fit)
{
    Picture p;
    p.Linear.resize(kOutW * kOutH * 3);
    for (int64_t y = 0; y < kOutH; ++y)
        for (int64_t x = 0; x < kOutW * 3; ++x)
            p.Linear[static_cast<size_t>(y * kOutW * 3 + x)] = fit.Pixels[static_cast<size_t>((y / 2) * kOutW * 3 + x)];
    return p;
}

double linearOf(uint8_t v) { return g_LinearFromSRGB(v); }

// The RGB model: 140 cells of 4 x 2 output pixels.
Picture rgbModel(const g_Graphic& color)
{
    Picture p;
    p.Linear.resize(kOutW * kOutH * 3);
    for (int64_t y = 0; y < kOutH; ++y)
        for (int64_t x = 0; x < kOutW; ++x) {
            const t_RGBColor c = t_PaletteColor(color.Data[static_cast<size_t>((y / 2) * 140 + x / 4)]);
            double* o = p.Linear.data() + (y * kOutW + x) * 3;
            o[0] = linearOf(c.Red), o[1] = linearOf(c.Green), o[2] = linearOf(c.Blue);
        }
    return p;
}

Picture compositeModel(const g_Graphic& argb)
{
    Picture p;
    p.Linear.resize(kOutW * kOutH * 3);
    for (int64_t y = 0; y < kOutH; ++y)
        for (int64_t x = 0; x < kOutW; ++x) {
            const uint8_t* c = argb.Data.data() + ((y / 2) * kOutW + x) * 4;
            double* o = p.Linear.data() + (y * kOutW + x) * 3;
            o[0] = linearOf(c[1]), o[1] = linearOf(c[2]), o[2] = linearOf(c[3]);
        }
    return p;
}

std::vector<double> blur(const std::vector<double>& in, double sigma)
{
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> kernel(static_cast<size_t>(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[static_cast<size_t>(i + radius)] = std::exp(-i * i / (2 * sigma * sigma));
    for (double& k : kernel) k /= sum;
    std::vector<double> tmp(in.size()), out(in.size());
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<double>& src = pass == 0 ? in : tmp;
        std::vector<double>& dst = pass == 0 ? tmp : out;
        for (int64_t y = 0; y < kOutH; ++y)
            for (int64_t x = 0; x < kOutW; ++x)
                for (int c = 0; c < 3; ++c) {
                    double s = 0;
                    for (int i = -radius; i <= radius; ++i) {
                        const int64_t xx = pass == 0 ? std::clamp<int64_t>(x + i, 0, kOutW - 1) : x;
                        const int64_t yy = pass == 1 ? std::clamp<int64_t>(y + i, 0, kOutH - 1) : y;
                        s += kernel[static_cast<size_t>(i + radius)] *
                             src[static_cast<size_t>((yy * kOutW + xx) * 3 + c)];
                    }
                    dst[static_cast<size_t>((y * kOutW + x) * 3 + c)] = s;
                }
    }
    return out;
}

void lab(const double* rgb, double out[3])
{
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : t * (24389.0 / 27.0 / 116.0) + 16.0 / 116.0; };
    out[0] = 116 * f(y) - 16;
    out[1] = 500 * (f(x) - f(y));
    out[2] = 200 * (f(y) - f(z));
}

// CIEDE2000 (kL = kC = kH = 1).
double ciede2000(const double* p, const double* q)
{
    const double pi = 3.14159265358979323846;
    auto deg = [&](double r) { return r * 180.0 / pi; };
    auto rad = [&](double d) { return d * pi / 180.0; };
    const double c1 = std::hypot(p[1], p[2]), c2 = std::hypot(q[1], q[2]);
    const double cm = (c1 + c2) / 2, cm7 = std::pow(cm, 7);
    const double g = 0.5 * (1 - std::sqrt(cm7 / (cm7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * p[1], a2 = (1 + g) * q[1];
    const double cp1 = std::hypot(a1, p[2]), cp2 = std::hypot(a2, q[2]);
    auto hue = [&](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(p[2], a1), h2 = hue(q[2], a2);
    const double dL = q[0] - p[0], dC = cp2 - cp1;
    double dh = 0;
    if (cp1 * cp2 != 0) {
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(rad(dh / 2));
    const double lm = (p[0] + q[0]) / 2, cpm = (cp1 + cp2) / 2;
    double hm = h1 + h2;
    if (cp1 * cp2 != 0) {
        if (std::fabs(h1 - h2) > 180) hm += h1 + h2 < 360 ? 360 : -360;
        hm /= 2;
    }
    const double t = 1 - 0.17 * std::cos(rad(hm - 30)) + 0.24 * std::cos(rad(2 * hm)) +
                     0.32 * std::cos(rad(3 * hm + 6)) - 0.20 * std::cos(rad(4 * hm - 63));
    const double sl = 1 + 0.015 * (lm - 50) * (lm - 50) / std::sqrt(20 + (lm - 50) * (lm - 50));
    const double sc = 1 + 0.045 * cpm, sh = 1 + 0.015 * cpm * t;
    const double cpm7 = std::pow(cpm, 7);
    const double rt = -2 * std::sqrt(cpm7 / (cpm7 + std::pow(25.0, 7))) *
                      std::sin(rad(60 * std::exp(-((hm - 275) / 25) * ((hm - 275) / 25))));
    const double x = dL / sl, y = dC / sc, z = dH / sh;
    return std::sqrt(x * x + y * y + z * z + rt * y * z);
}

struct Score {
    double DeltaE = 0, DeltaL = 0, DeltaAB = 0, Streaks = 0;
};

// How much the lines of a picture stand out from their neighbours: each of
// the 192 screen lines (every other output row) blurred along the line with
// sigma 8 output pixels (two colour cells, so that the dither's grain is
// gone but a line that keeps another colour over a stretch stays), then the
// mean CIE76 difference of each line from the mean of the lines above and
// below it, in CIELAB. Horizontal streaks raise it; the source's own figure
// is the floor.
double streaks(const std::vector<double>& linear)
{
    constexpr int64_t lines = kOutH / 2;
    const double sigma = 8.0;
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> kernel(static_cast<size_t>(2 * radius + 1));
    for (int i = -radius; i <= radius; ++i)
        kernel[static_cast<size_t>(i + radius)] = std::exp(-i * i / (2 * sigma * sigma));
    std::vector<double> labs(static_cast<size_t>(lines * kOutW * 3));
    for (int64_t y = 0; y < lines; ++y)
        for (int64_t x = 0; x < kOutW; ++x) {
            double sum[3] = {0, 0, 0}, weight = 0;
            for (int i = -radius; i <= radius; ++i) {
                const int64_t xx = x + i;
                if (xx < 0 || xx >= kOutW) continue;
                const double w = kernel[static_cast<size_t>(i + radius)];
                for (int c = 0; c < 3; ++c) sum[c] += w * linear[static_cast<size_t>((2 * y * kOutW + xx) * 3 + c)];
                weight += w;
            }
            for (double& v : sum) v /= weight;
            lab(sum, &labs[static_cast<size_t>((y * kOutW + x) * 3)]);
        }
    double total = 0;
    for (int64_t y = 1; y + 1 < lines; ++y)
        for (int64_t x = 0; x < kOutW; ++x) {
            const double* up = &labs[static_cast<size_t>(((y - 1) * kOutW + x) * 3)];
            const double* here = &labs[static_cast<size_t>((y * kOutW + x) * 3)];
            const double* down = &labs[static_cast<size_t>(((y + 1) * kOutW + x) * 3)];
            double d2 = 0;
            for (int c = 0; c < 3; ++c) d2 += (here[c] - (up[c] + down[c]) / 2) * (here[c] - (up[c] + down[c]) / 2);
            total += std::sqrt(d2);
        }
    return total / static_cast<double>((lines - 2) * kOutW);
}

Score score(const Picture& source, const Picture& shown)
{
    const std::vector<double> a = blur(source.Linear, 3.0), b = blur(shown.Linear, 3.0);
    Score s;
    const size_t n = a.size() / 3;
    for (size_t i = 0; i < n; ++i) {
        double p[3], q[3];
        lab(&a[3 * i], p);
        lab(&b[3 * i], q);
        s.DeltaE += ciede2000(p, q);
        s.DeltaL += std::fabs(p[0] - q[0]);
        s.DeltaAB += std::hypot(p[1] - q[1], p[2] - q[2]);
    }
    s.DeltaE /= static_cast<double>(n), s.DeltaL /= static_cast<double>(n), s.DeltaAB /= static_cast<double>(n);
    s.Streaks = streaks(shown.Linear);
    return s;
}

void writePpm(const std::string& path, const Picture& p)
{
    const std::string header = "P6\n560 384\n255\n";
    ByteArray bytes(header.begin(), header.end());
    for (double v : p.Linear) bytes.push_back(g_SRGBFromLinear(static_cast<float>(v)));
    setbinarytofile(path, bytes);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kp_apple2_quality IN.ppm [OUTDIR [DEPTH]]\n");
        return 2;
    }
    const g_Graphic graphic = readPpm(argv[1]);
    if (graphic.Data.empty()) {
        std::fprintf(stderr, "kp_apple2_quality: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string outDir = argc > 2 ? argv[2] : "";
    const int64_t depth = argc > 3 ? std::atoll(argv[3]) : g_Apple2LookAhead;
    std::string name = argv[1];
    name = name.substr(name.find_last_of('/') + 1);
    name = name.substr(0, name.find_last_of('.'));
    const Picture source = fromFit(g_Apple2FitDots(graphic));
    struct Written {
        const char* Writer;
        bool Hires;
        ByteArray Screen;
    };
    const Written written[] = {
        {"dhr-rgb", false, g_Apple2DoubleHiresBytes(g_Apple2DoubleHiresColors(graphic, g_Dither::FloydSteinberg))},
        {"dhr-composite", false, g_Apple2DoubleHiresCompositeBytes(graphic, depth)},
        {"hgr-rgb-fs", true, g_Apple2HiresBytes(g_Apple2HiresColors(graphic, g_Dither::FloydSteinberg))},
        {"hgr-rgb", true, g_Apple2HiresRgbBytes(graphic, depth)},
        {"hgr-composite", true, g_Apple2HiresCompositeBytes(graphic, depth)},
    };
    for (const Written& w : written) {
        const g_Apple2Pictures read = g_ConvertApple2Data(w.Screen);
        const Picture rgb = rgbModel(read.Color);
        const Picture composite = compositeModel(g_Apple2CompositeFromFile(w.Screen));
        const Score a = score(source, rgb), b = score(source, composite);
        std::printf("%-12s %-14s rgb %6.2f  composite %6.2f  streaks rgb %5.2f comp %5.2f", name.c_str(), w.Writer,
                    a.DeltaE, b.DeltaE, a.Streaks, b.Streaks);
        if (w.Hires) {
            std::printf("   |dL| rgb %5.2f comp %5.2f  dab rgb %5.2f comp %5.2f", a.DeltaL, b.DeltaL, a.DeltaAB,
                        b.DeltaAB);
        }
        std::printf("\n");
        if (!outDir.empty()) {
            writePpm(outDir + "/" + name + "-" + w.Writer + "-rgb.ppm", rgb);
            writePpm(outDir + "/" + name + "-" + w.Writer + "-composite.ppm", composite);
        }
    }
    std::printf("%-12s %-14s streaks %5.2f\n", name.c_str(), "source", streaks(source.Linear));
    if (!outDir.empty()) writePpm(outDir + "/" + name + "-source.ppm", source);
    return 0;
}

// kp_reduce_cli: the colour reduction engine on binary PPM files (P6, 8-bit),
// for the side-by-side comparison with ImageMagick in reduce_peer.sh.
//
//   kp_reduce_cli reduce IN.ppm OUT.ppm 16|mono fs|atkinson|ordered
//       reduces IN to the system's 16 colours or to black and white and
//       writes the palette colours as a PPM (the work of
//       `convert IN -dither FloydSteinberg -remap palette.png OUT`).
//   kp_reduce_cli delta SOURCE.ppm RESULT.ppm
//       prints the mean CIELAB difference (CIE 1976) between the two
//       pictures after a Gaussian blur of sigma 1.5 pixels, the eye's view of
//       a dithered picture from a little way off. The blur averages light
//       (linear values), as the eye does; the second figure blurs the sRGB
//       bytes instead, for comparison.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/reduce.h"
#include "tools/checked.h"
#include "tools/files.h"

namespace {

struct Ppm {
    int64_t Width = 0;
    int64_t Height = 0;
    ByteArray Rgb;
};

// Reads the next header number, skipping blanks and comments.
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

bool readPpm(const std::string& path, Ppm& out)
{
    const ByteArray bytes = getbinaryfromfile(path);
    ByteReader r(std::span<const uint8_t>(bytes.data(), bytes.size()));
    if (r.u8() != 'P' || r.u8() != '6') return false;
    int64_t maxValue = 0;
    if (!number(r, out.Width) || !number(r, out.Height) || !number(r, maxValue) || maxValue != 255) return false;
    const auto size = checkedsize({out.Width, out.Height, 3}, 1u << 30);
    if (!size || !r.has(*size)) return false;
    out.Rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(r.position()),
                   bytes.begin() + static_cast<std::ptrdiff_t>(r.position() + *size));
    return true;
}

bool writePpm(const std::string& path, const Ppm& p)
{
    const std::string header = "P6\n" + std::to_string(p.Width) + " " + std::to_string(p.Height) + "\n255\n";
    ByteArray bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), p.Rgb.begin(), p.Rgb.end());
    return setbinarytofile(path, bytes) == 0;
}

int reduce(int argc, char** argv)
{
    if (argc != 6) return 2;
    Ppm in;
    if (!readPpm(argv[2], in)) {
        std::fprintf(stderr, "kp_reduce_cli: cannot read %s\n", argv[2]);
        return 1;
    }
    const bool mono = std::strcmp(argv[4], "mono") == 0;
    const std::string method = argv[5];
    const g_Dither dither = method == "atkinson"  ? g_Dither::Atkinson
                            : method == "ordered" ? g_Dither::Ordered
                                                  : g_Dither::FloydSteinberg;
    g_LinearPicture picture;
    picture.Width = in.Width;
    picture.Height = in.Height;
    picture.Pixels.resize(in.Rgb.size());
    for (size_t i = 0; i < in.Rgb.size(); ++i) picture.Pixels[i] = g_LinearFromSRGB(in.Rgb[i]);
    const std::vector<t_RGBColor> palette = mono ? g_MonochromePalette() : g_SystemPalette();
    const ByteArray indices = g_ReducePicture(picture, palette, dither);
    Ppm out{in.Width, in.Height, ByteArray(in.Rgb.size())};
    for (size_t i = 0; i < indices.size(); ++i) {
        const t_RGBColor& c = palette[indices[i]];
        out.Rgb[3 * i] = c.Red;
        out.Rgb[3 * i + 1] = c.Green;
        out.Rgb[3 * i + 2] = c.Blue;
    }
    return writePpm(argv[3], out) ? 0 : 1;
}

// Separable Gaussian blur of sigma 1.5 (radius 5) with the edge pixels
// repeated, on three channels.
std::vector<double> blur(const std::vector<double>& in, int64_t w, int64_t h)
{
    const int radius = 5;
    std::vector<double> kernel(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[static_cast<size_t>(i + radius)] = std::exp(-i * i / (2 * 1.5 * 1.5));
    for (double& k : kernel) k /= sum;
    std::vector<double> tmp(in.size()), out(in.size());
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                double s = 0;
                for (int i = -radius; i <= radius; ++i) {
                    const int64_t xx = std::clamp<int64_t>(x + i, 0, w - 1);
                    s += kernel[static_cast<size_t>(i + radius)] * in[static_cast<size_t>((y * w + xx) * 3 + c)];
                }
                tmp[static_cast<size_t>((y * w + x) * 3 + c)] = s;
            }
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                double s = 0;
                for (int i = -radius; i <= radius; ++i) {
                    const int64_t yy = std::clamp<int64_t>(y + i, 0, h - 1);
                    s += kernel[static_cast<size_t>(i + radius)] * tmp[static_cast<size_t>((yy * w + x) * 3 + c)];
                }
                out[static_cast<size_t>((y * w + x) * 3 + c)] = s;
            }
    return out;
}

double srgbToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

void lab(double r, double g, double b, double out[3])
{
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : t * (24389.0 / 27.0 / 116.0) + 16.0 / 116.0; };
    out[0] = 116 * f(y) - 16;
    out[1] = 500 * (f(x) - f(y));
    out[2] = 200 * (f(y) - f(z));
}

// Mean Delta E after the blur; linear: blur light values, else sRGB bytes.
double meanDelta(const Ppm& a, const Ppm& b, bool linear)
{
    std::vector<double> va(a.Rgb.size()), vb(b.Rgb.size());
    for (size_t i = 0; i < va.size(); ++i) {
        va[i] = linear ? srgbToLinear(a.Rgb[i] / 255.0) : a.Rgb[i] / 255.0;
        vb[i] = linear ? srgbToLinear(b.Rgb[i] / 255.0) : b.Rgb[i] / 255.0;
    }
    va = blur(va, a.Width, a.Height);
    vb = blur(vb, b.Width, b.Height);
    double total = 0;
    const size_t n = va.size() / 3;
    for (size_t i = 0; i < n; ++i) {
        double p[3], q[3];
        double ca[3], cb[3];
        for (int c = 0; c < 3; ++c) {
            ca[c] = linear ? va[3 * i + c] : srgbToLinear(va[3 * i + c]);
            cb[c] = linear ? vb[3 * i + c] : srgbToLinear(vb[3 * i + c]);
        }
        lab(ca[0], ca[1], ca[2], p);
        lab(cb[0], cb[1], cb[2], q);
        total +=
            std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
    }
    return total / static_cast<double>(n);
}

int delta(int argc, char** argv)
{
    if (argc != 4) return 2;
    Ppm a, b;
    if (!readPpm(argv[2], a) || !readPpm(argv[3], b) || a.Width != b.Width || a.Height != b.Height) {
        std::fprintf(stderr, "kp_reduce_cli: cannot compare %s and %s\n", argv[2], argv[3]);
        return 1;
    }
    std::printf("%.3f %.3f\n", meanDelta(a, b, true), meanDelta(a, b, false));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "reduce") == 0) {
        const int status = reduce(argc, argv);
        if (status != 2) return status;
    } else if (argc >= 2 && std::strcmp(argv[1], "delta") == 0) {
        const int status = delta(argc, argv);
        if (status != 2) return status;
    }
    std::fprintf(stderr,
                 "usage: kp_reduce_cli reduce IN.ppm OUT.ppm 16|mono fs|atkinson|ordered\n"
                 "       kp_reduce_cli delta SOURCE.ppm RESULT.ppm\n");
    return 2;
}

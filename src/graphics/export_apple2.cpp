#include "graphics/export_apple2.h"

#include <algorithm>
#include <cmath>

#include "graphics/import_apple2.h"
#include "tools/log.h"

namespace {

constexpr int64_t kWidth = 140;
constexpr int64_t kHeight = 192;
constexpr size_t kBank = 8192;
// The Apple II colour picture as shown: 140 x 192 pixels of 4 x 2.
constexpr double kShownWidth = 560.0;
constexpr double kShownHeight = 384.0;

// One source pixel's share of one Apple II pixel along an axis.
struct Share {
    int64_t Source;
    double Weight;
};

// For each of `count` target pixels of `step` shown units from `origin` on,
// the source pixels (each `unit` shown units wide, `sources` of them) it
// covers and the part of the target pixel each covers. Parts outside the
// picture are black and get no share.
std::vector<std::vector<Share>> shares(int64_t count, double step, double origin, double unit, int64_t sources)
{
    std::vector<std::vector<Share>> out(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        const double a = (static_cast<double>(i) * step - origin) / unit;
        const double b = (static_cast<double>(i + 1) * step - origin) / unit;
        const double span = b - a;
        const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(std::floor(a)));
        const int64_t last = std::min<int64_t>(sources, static_cast<int64_t>(std::ceil(b)));
        for (int64_t u = first; u < last; ++u) {
            const double covered = std::min(b, static_cast<double>(u + 1)) - std::max(a, static_cast<double>(u));
            if (covered > 0) out[static_cast<size_t>(i)].push_back({u, covered / span});
        }
    }
    return out;
}

g_Graphic colorGraphic(ByteArray indices)
{
    g_Graphic g = g_EmptyGraphic();
    g.Format = g_Format16Color;
    g.Width = kWidth;
    g.Height = kHeight;
    g.Size = kWidth * kHeight;
    g.ScaleWidth = 4;
    g.ScaleHeight = 2;
    g.Data = std::move(indices);
    return g;
}

bool isScreenGraphic(const g_Graphic& g)
{
    return g.Format == g_Format16Color && g.Width == kWidth && g.Height == kHeight &&
           g.Data.size() >= static_cast<size_t>(kWidth * kHeight);
}

// Hi-res colours by the two dots of a pair: left dot, right dot and the
// palette bit they need (-1: either).
bool leftDot(uint8_t c) { return c == 3 || c == 6 || c == 15; }
bool rightDot(uint8_t c) { return c == 12 || c == 9 || c == 15; }
bool upperHalf(uint8_t c) { return c == 9 || c == 6; }

// The dot pattern (8 p0 + 4 p1 + 2 p2 + p3) of each double hi-res colour:
// the inverse of the reader's table 0, 1, 8, 9, 4, 5, 12, 13, 2, 3, 10, 11,
// 6, 7, 14, 15, which is its own inverse.
constexpr uint8_t kDotsOfColor[16] = {0, 1, 8, 9, 4, 5, 12, 13, 2, 3, 10, 11, 6, 7, 14, 15};

constexpr uint32_t bit(int i) { return 1u << i; }
constexpr uint32_t kLowerHalf = bit(0) | bit(12) | bit(3) | bit(15);
constexpr uint32_t kUpperHalf = bit(0) | bit(9) | bit(6) | bit(15);

}  // namespace

namespace {

// The fitted picture and, for each Apple II pixel, whether the graphic
// covers any of it.
struct Fitted {
    g_LinearPicture Picture;
    std::vector<bool> Covered;
};

// The graphic fitted into `width` columns (140 colour pixels or 560 dots)
// of 192 rows; the placement is the same for both widths.
Fitted fit(const g_Graphic& graphic, int64_t width = kWidth)
{
    Fitted fitted;
    fitted.Covered.assign(static_cast<size_t>(width * kHeight), false);
    g_LinearPicture& out = fitted.Picture;
    out.Width = width;
    out.Height = kHeight;
    out.Pixels.assign(static_cast<size_t>(width * kHeight * 3), 0.0f);
    const g_LinearPicture source = g_LinearFromGraphic(graphic);
    if (source.Pixels.empty()) return fitted;
    // A scale of 0 stands for 16.
    const double sw =
        graphic.ScaleWidth == 0 ? 16.0 : static_cast<double>(std::clamp<int64_t>(graphic.ScaleWidth, 1, 16));
    const double sh =
        graphic.ScaleHeight == 0 ? 16.0 : static_cast<double>(std::clamp<int64_t>(graphic.ScaleHeight, 1, 16));
    const double shownWidth = static_cast<double>(source.Width) * sw;
    const double shownHeight = static_cast<double>(source.Height) * sh;
    const double f = std::min(kShownWidth / shownWidth, kShownHeight / shownHeight);
    // The picture is centred on whole Apple II pixels, so that a picture of
    // the screen's own size lands exactly on its pixels.
    const double originX = std::round((kShownWidth - shownWidth * f) / 8.0) * 4.0;
    const double originY = std::round((kShownHeight - shownHeight * f) / 4.0) * 2.0;
    const auto columns = shares(width, kShownWidth / static_cast<double>(width), originX, sw * f, source.Width);
    const auto rows = shares(kHeight, 2.0, originY, sh * f, source.Height);
    // Rows first: each source row that some Apple II row covers is brought
    // to the width, then the rows are mixed.
    for (int64_t j = 0; j < kHeight; ++j) {
        float* target = out.Pixels.data() + static_cast<size_t>(j * width * 3);
        for (const Share& r : rows[static_cast<size_t>(j)]) {
            const float* line = source.Pixels.data() + static_cast<size_t>(r.Source * source.Width * 3);
            for (int64_t i = 0; i < width; ++i) {
                double sum[3] = {0, 0, 0};
                for (const Share& c : columns[static_cast<size_t>(i)]) {
                    const float* p = line + c.Source * 3;
                    for (int k = 0; k < 3; ++k) sum[k] += c.Weight * p[k];
                }
                for (int k = 0; k < 3; ++k) target[i * 3 + k] += static_cast<float>(sum[k] * r.Weight);
                if (!columns[static_cast<size_t>(i)].empty()) fitted.Covered[static_cast<size_t>(j * width + i)] = true;
            }
        }
    }
    return fitted;
}

// The reduced pixels with the part the graphic does not cover set to black,
// whatever error the dithering carried into it.
g_Graphic screenColors(const Fitted& fitted, ByteArray indices)
{
    if (indices.size() == fitted.Covered.size()) {
        for (size_t i = 0; i < indices.size(); ++i) {
            if (!fitted.Covered[i]) indices[i] = 0;
        }
    }
    return colorGraphic(std::move(indices));
}

}  // namespace

g_LinearPicture g_Apple2Fit(const g_Graphic& graphic) { return fit(graphic).Picture; }

g_LinearPicture g_Apple2FitDots(const g_Graphic& graphic, ByteArray* cover)
{
    Fitted fitted = fit(graphic, 4 * kWidth);
    if (cover != nullptr) cover->assign(fitted.Covered.begin(), fitted.Covered.end());
    return std::move(fitted.Picture);
}

ByteArray g_Apple2DoubleHiresBytes(const g_Graphic& color)
{
    if (!isScreenGraphic(color)) {
        kplog("g_Apple2DoubleHiresBytes: Graphic is not 140 x 192 with 16 colours");
        return {};
    }
    ByteArray out(2 * kBank, 0);
    for (int64_t y = 0; y < kHeight; ++y) {
        const size_t offset = g_Apple2RowOffset(y);
        uint8_t* aux = out.data() + offset;
        uint8_t* main = out.data() + kBank + offset;
        for (int64_t i = 0; i < kWidth; ++i) {
            // The four dots p0..p3 of the pixel are the bits 3..0 of the
            // pattern the reader's table turns into the colour.
            const uint8_t v = kDotsOfColor[color.Data[static_cast<size_t>(y * kWidth + i)] & 15];
            for (int p = 0; p < 4; ++p) {
                if (((v >> (3 - p)) & 1) == 0) continue;
                const int64_t x = 4 * i + p;
                const int64_t k = x / 14, j = x % 14;
                if (j < 7) {
                    aux[k] |= static_cast<uint8_t>(1 << j);
                } else {
                    main[k] |= static_cast<uint8_t>(1 << (j - 7));
                }
            }
        }
        for (int64_t k = 0; k < 40; ++k) {
            const bool odd = ((y + k) & 1) != 0;
            if (odd) {
                aux[k] |= 0x80;
            } else {
                main[k] |= 0x80;
            }
        }
    }
    return out;
}

ByteArray g_Apple2HiresBytes(const g_Graphic& color)
{
    if (!isScreenGraphic(color)) {
        kplog("g_Apple2HiresBytes: Graphic is not 140 x 192 with 16 colours");
        return {};
    }
    ByteArray out(kBank, 0);
    for (int64_t y = 0; y < kHeight; ++y) {
        uint8_t* row = out.data() + g_Apple2RowOffset(y);
        const uint8_t* c = color.Data.data() + y * kWidth;
        for (int64_t x = 0; x < 280; ++x) {
            const uint8_t colour = c[x / 2] & 15;
            const bool set = x % 2 == 0 ? leftDot(colour) : rightDot(colour);
            if (!set) continue;
            row[x / 7] |= static_cast<uint8_t>(1 << (x % 7));
            if (upperHalf(colour)) row[x / 7] |= 0x80;
        }
    }
    return out;
}

g_Graphic g_Apple2DoubleHiresColors(const g_Graphic& graphic, g_Dither dither)
{
    const Fitted fitted = fit(graphic);
    return screenColors(fitted, g_ReducePicture(fitted.Picture, g_SystemPalette(), dither, nullptr));
}

g_Graphic g_Apple2HiresColors(const g_Graphic& graphic, g_Dither dither)
{
    // Each byte shows 7 dots, 3.5 colour pixels: pixels 7m to 7m + 2 lie in
    // byte 2m, pixels 7m + 4 to 7m + 6 in byte 2m + 1, and pixel 7m + 3 has
    // its left dot in the one and its right dot in the other. So the groups
    // are 7m..7m+3 and 7m+4..7m+6, the option is the byte's palette bit, and
    // the shared pixel, when it uses its right dot alone (12 or 9), decides
    // the palette bit of the second byte.
    g_ReduceGroups groups;
    for (int64_t m = 0; m < 20; ++m) {
        groups.Starts.push_back(7 * m);
        groups.Starts.push_back(7 * m + 4);
    }
    groups.Options = 2;
    groups.Allowed = [](int64_t x, int64_t option, const uint8_t* row) -> uint32_t {
        const int64_t j = x % 7;
        const uint32_t half = option != 0 ? kUpperHalf : kLowerHalf;
        if (j < 3) return half;
        if (j == 3) return bit(0) | bit(15) | bit(12) | bit(9) | (option != 0 ? bit(6) : bit(3));
        const uint8_t shared = row[x - j + 3];
        if ((shared == 12 && option != 0) || (shared == 9 && option == 0)) return 0;
        return half;
    };
    const Fitted fitted = fit(graphic);
    return screenColors(fitted, g_ReducePicture(fitted.Picture, g_SystemPalette(), dither, &groups));
}

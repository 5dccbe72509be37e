#include "graphics/reduce.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "graphics/compression.h"
#include "graphics/convert.h"
#include "tools/checked.h"
#include "tools/log.h"

namespace {

// sRGB transfer curve (IEC 61966-2-1).
double srgbToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double linearToSrgb(double l) { return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055; }

const std::array<float, 256>& linearTable()
{
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<float>(srgbToLinear(i / 255.0));
        return t;
    }();
    return table;
}

struct Lab {
    float L, a, b;
};

// CIELAB (D65 white) of a colour in linear light, each component 0..1.
Lab labFromLinear(float r, float g, float b)
{
    const float x = (0.4124564f * r + 0.3575761f * g + 0.1804375f * b) / 0.95047f;
    const float y = 0.2126729f * r + 0.7151522f * g + 0.0721750f * b;
    const float z = (0.0193339f * r + 0.1191920f * g + 0.9503041f * b) / 1.08883f;
    auto f = [](float t) {
        constexpr float d3 = 216.0f / 24389.0f;  // (6/29)^3
        return t > d3 ? std::cbrt(t) : t * (24389.0f / 27.0f / 116.0f) + 16.0f / 116.0f;
    };
    const float fx = f(x), fy = f(y), fz = f(z);
    return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

float distance2(const Lab& p, const Lab& q)
{
    const float dl = p.L - q.L, da = p.a - q.a, db = p.b - q.b;
    return dl * dl + da * da + db * db;
}

// The 8 x 8 Bayer matrix: each threshold 0..63 once, spread so that every
// 2 x 2, 4 x 4 and 8 x 8 block is as even as it can be.
constexpr uint8_t kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

// Levels of the nearest-colour cache along each axis. The cache is indexed
// by the square root of the linear value, which spaces the cells about as
// evenly as the eye does (dark tones would otherwise share a few cells).
constexpr int kCacheLevels = 64;

class Reducer {
public:
    Reducer(const std::vector<t_RGBColor>& palette, g_Dither dither) : dither_(dither)
    {
        const auto& table = linearTable();
        for (const t_RGBColor& c : palette) {
            linear_.push_back({table[c.Red], table[c.Green], table[c.Blue]});
            lab_.push_back(labFromLinear(table[c.Red], table[c.Green], table[c.Blue]));
        }
        full_ = palette.size() >= 32 ? 0xFFFFFFFFu : (1u << palette.size()) - 1u;
        // The ordered dither's threshold spans the mean gap between a palette
        // colour and its nearest neighbour, per channel in linear light: one
        // step of the pattern then moves a pixel about one palette step.
        float sum = 0;
        for (size_t i = 0; i < linear_.size(); ++i) {
            float best = std::numeric_limits<float>::max();
            for (size_t j = 0; j < linear_.size(); ++j) {
                if (i == j) continue;
                float d = 0;
                for (int k = 0; k < 3; ++k)
                    d = std::max(d, std::fabs(linear_[i][static_cast<size_t>(k)] - linear_[j][static_cast<size_t>(k)]));
                best = std::min(best, d);
            }
            sum += best == std::numeric_limits<float>::max() ? 1.0f : best;
        }
        spread_ = linear_.empty() ? 1.0f : sum / static_cast<float>(linear_.size());
        cache_.assign(static_cast<size_t>(kCacheLevels * kCacheLevels * kCacheLevels), -1);
    }

    float spread() const { return spread_; }
    uint32_t full() const { return full_; }
    const std::array<float, 3>& colour(int index) const { return linear_[static_cast<size_t>(index)]; }
    const Lab& lab(int index) const { return lab_[static_cast<size_t>(index)]; }

    // The nearest allowed entry to a colour already clamped to 0..1; the
    // lower index wins a tie. The whole palette goes through the cache.
    int nearest(const float* v, uint32_t mask)
    {
        if (mask == full_) {
            int q[3];
            for (int k = 0; k < 3; ++k) {
                q[k] = static_cast<int>(std::sqrt(v[k]) * (kCacheLevels - 1) + 0.5f);
            }
            int8_t& cell = cache_[static_cast<size_t>((q[0] * kCacheLevels + q[1]) * kCacheLevels + q[2])];
            if (cell < 0) {
                // The answer of the cell's centre, so that it does not depend
                // on which pixel happened to fill the cell first.
                float centre[3];
                for (int k = 0; k < 3; ++k) {
                    const float s = static_cast<float>(q[k]) / (kCacheLevels - 1);
                    centre[k] = s * s;
                }
                cell = static_cast<int8_t>(choose(centre, mask));
            }
            return cell;
        }
        return choose(v, mask);
    }

    int search(const Lab& p, uint32_t mask) const
    {
        int best = 0;
        float bestDistance = std::numeric_limits<float>::max();
        for (size_t i = 0; i < lab_.size(); ++i) {
            if (((mask >> i) & 1u) == 0) continue;
            const float d = distance2(p, lab_[i]);
            if (d < bestDistance) {
                bestDistance = d;
                best = static_cast<int>(i);
            }
        }
        return best;
    }

    // The ordered pattern moves each pixel by a threshold in linear light,
    // and only a choice by the distance in linear light then keeps the
    // area's mean light (by CIELAB a mid grey would come out too bright).
    int searchLinear(const float* v, uint32_t mask) const
    {
        int best = 0;
        float bestDistance = std::numeric_limits<float>::max();
        for (size_t i = 0; i < linear_.size(); ++i) {
            if (((mask >> i) & 1u) == 0) continue;
            const float dr = v[0] - linear_[i][0], dg = v[1] - linear_[i][1], db = v[2] - linear_[i][2];
            const float d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = static_cast<int>(i);
            }
        }
        return best;
    }

    int choose(const float* v, uint32_t mask) const
    {
        if (dither_ == g_Dither::Ordered) return searchLinear(v, mask);
        return search(labFromLinear(v[0], v[1], v[2]), mask);
    }

private:
    g_Dither dither_;
    std::vector<std::array<float, 3>> linear_;
    std::vector<Lab> lab_;
    uint32_t full_ = 0;
    float spread_ = 1.0f;
    std::vector<int8_t> cache_;
};

// The value a pixel is judged by: its light plus the diffused error, or plus
// the ordered threshold, clamped to the displayable range so that an error
// the palette cannot pay off does not pile up.
inline void judged(const float* work, g_Dither dither, float threshold, float* out)
{
    for (int k = 0; k < 3; ++k) {
        float v = work[k];
        if (dither == g_Dither::Ordered) v += threshold;
        out[k] = std::clamp(v, 0.0f, 1.0f);
    }
}

// Share of the error a diffusing method passes to the next pixel in the row;
// used to weigh the options of a group.
float rowShare(g_Dither dither)
{
    switch (dither) {
    case g_Dither::FloydSteinberg: return 7.0f / 16.0f;
    case g_Dither::Atkinson: return 1.0f / 8.0f;
    default: return 0.0f;
    }
}

}  // namespace

float g_LinearFromSRGB(uint8_t value) { return linearTable()[value]; }

uint8_t g_SRGBFromLinear(float value)
{
    const double s = linearToSrgb(std::clamp(static_cast<double>(value), 0.0, 1.0));
    return static_cast<uint8_t>(std::lround(s * 255.0));
}

ByteArray g_ReducePicture(const g_LinearPicture& picture, const std::vector<t_RGBColor>& palette, g_Dither dither,
                          const g_ReduceGroups* groups)
{
    const int64_t w = picture.Width, h = picture.Height;
    const size_t pixels = static_cast<size_t>(checkedsize({w, h}, UINT32_MAX).value_or(0));
    if (w <= 0 || h <= 0 || pixels == 0 || picture.Pixels.size() / 3 != pixels || picture.Pixels.size() % 3 != 0 ||
        palette.empty() || palette.size() > 32 || (groups != nullptr && (groups->Options < 1 || !groups->Allowed))) {
        kplog("g_ReducePicture: Illegal picture or palette");
        return {};
    }
    Reducer reducer(palette, dither);
    const float spread = reducer.spread();
    ByteArray out(pixels, 0);
    std::vector<float> work(picture.Pixels);
    const size_t stride = static_cast<size_t>(w) * 3;

    // Adds a share of an error to pixel (x, y) when it lies in the picture.
    auto spreadTo = [&](int64_t x, int64_t y, const float* error, float share) {
        if (x < 0 || x >= w || y >= h) return;
        float* p = work.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
        for (int k = 0; k < 3; ++k) p[k] += error[k] * share;
    };

    // Chooses pixel (x, y) among the allowed entries and passes the error on;
    // dir is the direction of the row's walk (+1 or -1).
    auto place = [&](int64_t x, int64_t y, int dir, uint32_t mask) {
        float* p = work.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
        const float threshold = (static_cast<float>(kBayer[y & 7][x & 7]) + 0.5f) / 64.0f - 0.5f;
        float v[3];
        judged(p, dither, threshold * spread, v);
        const int index = reducer.nearest(v, mask);
        out[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(index);
        if (dither != g_Dither::FloydSteinberg && dither != g_Dither::Atkinson) return;
        const auto& c = reducer.colour(index);
        const float error[3] = {v[0] - c[0], v[1] - c[1], v[2] - c[2]};
        if (dither == g_Dither::FloydSteinberg) {
            spreadTo(x + dir, y, error, 7.0f / 16.0f);
            spreadTo(x - dir, y + 1, error, 3.0f / 16.0f);
            spreadTo(x, y + 1, error, 5.0f / 16.0f);
            spreadTo(x + dir, y + 1, error, 1.0f / 16.0f);
        } else {
            spreadTo(x + dir, y, error, 1.0f / 8.0f);
            spreadTo(x + 2 * dir, y, error, 1.0f / 8.0f);
            spreadTo(x - dir, y + 1, error, 1.0f / 8.0f);
            spreadTo(x, y + 1, error, 1.0f / 8.0f);
            spreadTo(x + dir, y + 1, error, 1.0f / 8.0f);
            spreadTo(x, y + 2, error, 1.0f / 8.0f);
        }
    };

    if (groups == nullptr) {
        // Rows run left to right and right to left in turn, which keeps the
        // error from drifting in one direction and drawing diagonal worms.
        for (int64_t y = 0; y < h; ++y) {
            if (y % 2 == 0) {
                for (int64_t x = 0; x < w; ++x) place(x, y, 1, reducer.full());
            } else {
                for (int64_t x = w - 1; x >= 0; --x) place(x, y, -1, reducer.full());
            }
        }
        return out;
    }

    // With groups every row runs left to right, so that a group's options
    // are judged with the indices to its left already known.
    const float share = rowShare(dither);
    std::vector<int64_t> starts;
    for (int64_t s : groups->Starts) {
        if (s >= 0 && s < w && (starts.empty() || s > starts.back())) starts.push_back(s);
    }
    if (starts.empty() || starts.front() != 0) starts.insert(starts.begin(), 0);
    ByteArray trial(static_cast<size_t>(w), 0);
    std::vector<uint32_t> masks(static_cast<size_t>(w), 0);
    for (int64_t y = 0; y < h; ++y) {
        uint8_t* row = out.data() + static_cast<size_t>(y * w);
        for (size_t g = 0; g < starts.size(); ++g) {
            const int64_t begin = starts[g];
            const int64_t end = g + 1 < starts.size() ? starts[g + 1] : w;
            int64_t chosen = 0;
            float chosenCost = std::numeric_limits<float>::max();
            for (int64_t option = 0; option < groups->Options; ++option) {
                // The group tried alone: the error passed only along the row.
                std::copy(row, row + begin, trial.begin());
                float carry[3] = {0, 0, 0};
                float cost = 0;
                bool possible = true;
                for (int64_t x = begin; x < end && possible; ++x) {
                    const uint32_t mask = groups->Allowed(x, option, trial.data()) & reducer.full();
                    if (mask == 0) {
                        possible = false;
                        break;
                    }
                    const float* p = work.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
                    const float threshold = (static_cast<float>(kBayer[y & 7][x & 7]) + 0.5f) / 64.0f - 0.5f;
                    float q[3] = {p[0] + carry[0], p[1] + carry[1], p[2] + carry[2]};
                    float v[3];
                    judged(q, dither, threshold * spread, v);
                    const int index = reducer.nearest(v, mask);
                    trial[static_cast<size_t>(x)] = static_cast<uint8_t>(index);
                    const auto& c = reducer.colour(index);
                    cost += distance2(labFromLinear(v[0], v[1], v[2]), reducer.lab(index));
                    for (int k = 0; k < 3; ++k) carry[k] = (v[k] - c[static_cast<size_t>(k)]) * share;
                }
                if (possible && cost < chosenCost) {
                    chosenCost = cost;
                    chosen = option;
                }
            }
            for (int64_t x = begin; x < end; ++x) {
                const uint32_t mask = groups->Allowed(x, chosen, row) & reducer.full();
                place(x, y, 1, mask == 0 ? reducer.full() : mask);
            }
        }
    }
    return out;
}

std::vector<t_RGBColor> g_SystemPalette()
{
    std::vector<t_RGBColor> palette;
    for (uint32_t i = 0; i < 16; ++i) palette.push_back(t_PaletteColor(i));
    return palette;
}

std::vector<t_RGBColor> g_MonochromePalette() { return {t_PaletteColor(0), t_PaletteColor(15)}; }

g_LinearPicture g_LinearFromGraphic(const g_Graphic& graphic)
{
    const g_Graphic source = g_RemoveCompressions(graphic);
    g_LinearPicture picture;
    const int64_t bpp = g_BytesPerPixel(source.Format);
    const size_t pixels = static_cast<size_t>(checkedsize({source.Width, source.Height}, UINT32_MAX).value_or(0));
    const size_t bytes = static_cast<size_t>(checkedsize({static_cast<int64_t>(pixels), bpp}).value_or(0));
    if (source.Width <= 0 || source.Height <= 0 || bpp <= 0 || pixels == 0 || bytes == 0 ||
        bytes > source.Data.size()) {
        return picture;
    }
    picture.Width = source.Width;
    picture.Height = source.Height;
    picture.Pixels.resize(pixels * 3);
    const auto& table = linearTable();
    const uint8_t* p = source.Data.data();
    float* o = picture.Pixels.data();
    for (size_t i = 0; i < pixels; ++i, p += bpp, o += 3) {
        uint8_t r = 0, g = 0, b = 0;
        switch (source.Format) {
        case g_FormatMonochrome: r = g = b = p[0] == 1 ? 255 : 0; break;
        case g_Format16Color: {
            const t_RGBColor c = t_PaletteColor(p[0]);
            r = c.Red, g = c.Green, b = c.Blue;
            break;
        }
        case g_FormatGrey: r = g = b = p[0]; break;
        case g_FormatRGBColor: r = p[0], g = p[1], b = p[2]; break;
        case g_FormatAGrey: r = g = b = p[1]; break;
        default: r = p[1], g = p[2], b = p[3]; break;
        }
        o[0] = table[r];
        o[1] = table[g];
        o[2] = table[b];
    }
    return picture;
}

g_Graphic g_ConvertDithered(const g_Graphic& graphic, int64_t destination, g_Dither dither)
{
    g_Graphic result = g_Convert(graphic, destination);
    const bool mono = destination == g_DestinationMonochromeThreshold;
    if (!mono && destination != g_Destination16Color) return result;
    const size_t pixels = static_cast<size_t>(checkedsize({result.Width, result.Height}, UINT32_MAX).value_or(0));
    if (pixels == 0 || result.Data.size() < pixels) return result;
    // A picture already in the destination's colours needs no dithering;
    // g_Convert copied it.
    const int64_t base = g_RemoveCompressions(graphic).Format;
    if (base == g_FormatMonochrome || (!mono && base == g_Format16Color)) return result;
    const g_LinearPicture picture = g_LinearFromGraphic(graphic);
    const ByteArray indices =
        g_ReducePicture(picture, mono ? g_MonochromePalette() : g_SystemPalette(), dither, nullptr);
    if (indices.size() != pixels) return result;
    std::copy(indices.begin(), indices.end(), result.Data.begin());
    return result;
}

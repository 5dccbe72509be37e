#include "codecs/picture_decode_colour.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Little CMS reports damaged profiles through a process-wide handler that
// would otherwise print nothing useful; a profile that cannot be used is
// an expected outcome, answered by taking the pixels as they are.
void quietlcms(cmsContext, cmsUInt32Number, const char*) {}

cmsUInt32Number inputformat(ColourLayout layout)
{
    switch (layout) {
    case ColourLayout::Rgbx: return TYPE_RGBA_8;
    case ColourLayout::Greyx: return COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3);
    case ColourLayout::Cmyk: return TYPE_CMYK_8;
    case ColourLayout::Labx: return COLORSPACE_SH(PT_Lab) | CHANNELS_SH(3) | BYTES_SH(1) | EXTRA_SH(1);
    }
    return 0;
}

cmsColorSpaceSignature spaceof(ColourLayout layout)
{
    switch (layout) {
    case ColourLayout::Rgbx: return cmsSigRgbData;
    case ColourLayout::Greyx: return cmsSigGrayData;
    case ColourLayout::Cmyk: return cmsSigCmykData;
    case ColourLayout::Labx: return cmsSigLabData;
    }
    return cmsSigRgbData;
}

void quietonce()
{
    static std::once_flag once;
    std::call_once(once, [] { cmsSetLogErrorHandler(quietlcms); });
}

// The destination of every conversion: Little CMS's sRGB, marked as a
// version 2 profile like the sRGB profiles other programs convert into
// (Ghostscript's, which ImageMagick is given). Little CMS compensates the
// black point on its own in perceptual conversions into a version 4
// profile, and its built-in sRGB is one: the perceptual table of a CMYK
// profile would then have its darkest colour stretched to sRGB's black,
// which lightens or darkens every dark colour (up to 11 levels on
// Ghostscript's CMYK profile) against what the table itself says. The
// primaries, white and tone curve are unchanged.
cmsHPROFILE srgbdestination()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    if (srgb != nullptr) cmsSetProfileVersion(srgb, 2.1);
    return srgb;
}

// The sRGB encoding of linear light v (0 to 1) at 8 bits, for v given in
// 65536 steps: the steps at the dark end are 1/20 of an 8-bit level.
const std::array<uint8_t, 65536>& srgbencoding()
{
    static const std::array<uint8_t, 65536> table = [] {
        std::array<uint8_t, 65536> t{};
        for (size_t i = 0; i < t.size(); ++i) {
            const double v = static_cast<double>(i) / 65535.0;
            const double e = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
            t[i] = static_cast<uint8_t>(std::lround(e * 255));
        }
        return t;
    }();
    return table;
}

// Linear light with sRGB's primaries and white: the space of the ink table.
// The tone curve of gamma 1.0 keeps negative values and values above 1, so
// colours outside sRGB come out as they are instead of clipped.
cmsHPROFILE linearsrgb()
{
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.0);
    if (curve == nullptr) return nullptr;
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    // Version 2 for the reason given at srgbdestination.
    if (profile != nullptr) cmsSetProfileVersion(profile, 2.1);
    return profile;
}

}  // namespace

// A CMYK profile's conversion to sRGB as a table of 17 points an axis in
// linear light, holding colours outside sRGB as they are (below 0 or above
// 1); the interpolated light is clipped and given sRGB's tone curve only
// afterwards. Little CMS's own precalculated table is interpolated in the
// encoded sRGB values and clipped at every point: on Ghostscript's CMYK
// profile (5 points an axis) that is up to 18 levels off the profile's
// values. Its exact evaluation of the profile costs about 170 ns a pixel (3 s
// for 4096 x 4096 pixels); this table about a tenth of that.
// The points are interpolated the way Little CMS evaluates a profile's own
// table (linearly across cyan, in tetrahedra across magenta, yellow and
// black), so a profile whose points fall on these (3, 5, 9 or 17 an axis)
// is reproduced to the rounding.
struct InkTable {
    static constexpr unsigned kPoints = 17;
    static constexpr size_t kK = 3, kY = kK * kPoints, kM = kY * kPoints, kC = kM * kPoints;
    std::vector<float> nodes;      // red, green, blue of every point, black fastest
    std::array<uint16_t, 256> at;  // the point below each 8-bit ink value (0 to 15)
    std::array<float, 256> part;   // and the fraction of the way to the next (0 to 1)

    // Samples the transform (CMYK as 0 to 100 per cent in doubles, to
    // linear RGB in doubles) at every point. False if Little CMS fails.
    bool sample(cmsHTRANSFORM transform)
    {
        constexpr size_t count = size_t{kPoints} * kPoints * kPoints * kPoints;
        std::vector<double> in(count * 4), out(count * 3);
        size_t i = 0;
        for (unsigned c = 0; c < kPoints; ++c) {
            for (unsigned m = 0; m < kPoints; ++m) {
                for (unsigned y = 0; y < kPoints; ++y) {
                    for (unsigned k = 0; k < kPoints; ++k) {
                        for (unsigned v : {c, m, y, k}) in[i++] = 100.0 * v / (kPoints - 1);
                    }
                }
            }
        }
        cmsDoTransform(transform, in.data(), out.data(), static_cast<cmsUInt32Number>(count));
        nodes.assign(out.begin(), out.end());
        for (unsigned v = 0; v < 256; ++v) {
            const double position = static_cast<double>(v) * (kPoints - 1) / 255;
            const auto below = static_cast<unsigned>(std::min(std::floor(position), static_cast<double>(kPoints - 2)));
            at[v] = static_cast<uint16_t>(below);
            part[v] = static_cast<float>(position - below);
        }
        for (float f : nodes) {
            if (!std::isfinite(f)) return false;
        }
        return true;
    }

    // Tetrahedral interpolation across magenta, yellow and black from the
    // point p: the way goes from p along the axis of the largest fraction,
    // then the next, then the last, weighting each step by its fraction.
    static void tetrahedral(const float* p, const size_t (&step)[3], const float (&f)[3], float* rgb)
    {
        unsigned o0 = 0, o1 = 1, o2 = 2;
        if (f[o0] < f[o1]) std::swap(o0, o1);
        if (f[o1] < f[o2]) std::swap(o1, o2);
        if (f[o0] < f[o1]) std::swap(o0, o1);
        const float* p1 = p + step[o0];
        const float* p2 = p1 + step[o1];
        const float* p3 = p2 + step[o2];
        for (int k = 0; k < 3; ++k) {
            rgb[k] = p[k] + f[o0] * (p1[k] - p[k]) + f[o1] * (p2[k] - p1[k]) + f[o2] * (p3[k] - p2[k]);
        }
    }

    void convert(const uint32_t* in, uint32_t* out, size_t count) const
    {
        const std::array<uint8_t, 65536>& encode = srgbencoding();
        auto encoded = [&encode](float v) -> uint32_t {
            if (!(v > 0)) return 0;
            if (v >= 1) return 255;
            return encode[static_cast<size_t>(v * 65535.0f + 0.5f)];
        };
        static constexpr size_t kSteps[3] = {kM, kY, kK};
        for (size_t i = 0; i < count; ++i) {
            const uint32_t w = in[i];
            const uint32_t c = w & 255, m = (w >> 8) & 255, y = (w >> 16) & 255, k = w >> 24;
            const float* p = nodes.data() + at[c] * kC + at[m] * kM + at[y] * kY + at[k] * kK;
            const float f[3] = {part[m], part[y], part[k]};
            float low[3], high[3];
            tetrahedral(p, kSteps, f, low);
            tetrahedral(p + kC, kSteps, f, high);
            const float t = part[c];
            const uint32_t r = encoded(low[0] + t * (high[0] - low[0]));
            const uint32_t g = encoded(low[1] + t * (high[1] - low[1]));
            const uint32_t b = encoded(low[2] + t * (high[2] - low[2]));
            out[i] = (out[i] & 0xFF000000u) | r | (g << 8) | (b << 16);
        }
    }
};

std::unique_ptr<ColourToSrgb> ColourToSrgb::fromlab()
{
    quietonce();
    std::unique_ptr<ColourToSrgb> converter(new ColourToSrgb());
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE srgb = srgbdestination();
    if (lab != nullptr && srgb != nullptr) {
        converter->transform_ =
            cmsCreateTransform(lab, inputformat(ColourLayout::Labx), srgb, TYPE_RGBA_8, INTENT_PERCEPTUAL, 0);
    }
    if (lab != nullptr) cmsCloseProfile(lab);
    if (srgb != nullptr) cmsCloseProfile(srgb);
    return converter;
}

ColourToSrgb::ColourToSrgb(std::span<const uint8_t> profile, ColourLayout layout)
{
    quietonce();
    if (profile.empty() || profile.size() > (size_t{64} << 20)) return;
    cmsHPROFILE source = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    if (source == nullptr) return;
    if (layout == ColourLayout::Cmyk && cmsGetColorSpace(source) == cmsSigCmykData) {
        cmsHPROFILE linear = linearsrgb();
        if (linear != nullptr) {
            cmsHTRANSFORM transform =
                cmsCreateTransform(source, TYPE_CMYK_DBL, linear, TYPE_RGB_DBL, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
            if (transform != nullptr) {
                auto table = std::make_unique<InkTable>();
                if (table->sample(transform)) inks_ = std::move(table);
                cmsDeleteTransform(transform);
            }
            cmsCloseProfile(linear);
        }
    } else if (cmsGetColorSpace(source) == spaceof(layout)) {
        cmsHPROFILE srgb = srgbdestination();
        if (srgb != nullptr) {
            // Perceptual intent, as viewers and ImageMagick use by default;
            // the extra bytes of a pixel are left alone (no copy flag), so
            // the output word keeps what the caller put there.
            transform_ = cmsCreateTransform(source, inputformat(layout), srgb, TYPE_RGBA_8, INTENT_PERCEPTUAL, 0);
            cmsCloseProfile(srgb);
        }
    }
    cmsCloseProfile(source);
}

ColourToSrgb::~ColourToSrgb()
{
    if (transform_ != nullptr) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_));
}

WideColourToSrgb::WideColourToSrgb(std::span<const uint8_t> profile, bool grey)
{
    quietonce();
    if (profile.empty() || profile.size() > (size_t{64} << 20)) return;
    make(cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size())), grey);
}

WideColourToSrgb::WideColourToSrgb(double gamma, const double* chromaticities, bool grey)
{
    quietonce();
    if (!(gamma >= 0.01 && gamma <= 100)) return;
    // The light is the stored value to the power 1 / gamma.
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.0 / gamma);
    if (curve == nullptr) return;
    cmsHPROFILE source = nullptr;
    if (grey) {
        source = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    } else {
        static const double kSrgb[8] = {0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
        const double* c = chromaticities != nullptr ? chromaticities : kSrgb;
        const cmsCIExyY white = {c[0], c[1], 1.0};
        const cmsCIExyYTRIPLE primaries = {{c[2], c[3], 1.0}, {c[4], c[5], 1.0}, {c[6], c[7], 1.0}};
        cmsToneCurve* curves[3] = {curve, curve, curve};
        // A chromaticity of y = 0 or primaries on one line give no profile.
        bool sound = c[1] > 0 && c[3] > 0 && c[5] > 0 && c[7] > 0;
        if (sound) source = cmsCreateRGBProfile(&white, &primaries, curves);
    }
    cmsFreeToneCurve(curve);
    make(source, grey);
}

// Takes over the source profile (may be null) and makes the transform when
// the profile describes the picture's colour space.
void WideColourToSrgb::make(void* profile, bool grey)
{
    auto* source = static_cast<cmsHPROFILE>(profile);
    if (source == nullptr) return;
    grey_ = grey;
    if (cmsGetColorSpace(source) == (grey ? cmsSigGrayData : cmsSigRgbData)) {
        cmsHPROFILE srgb = srgbdestination();
        if (srgb != nullptr) {
            // Perceptual intent as for the other pictures; the alpha
            // channel is copied through unchanged.
            // Grey goes through L*, whose precalculated table is coarse in
            // the darks unless made at high resolution.
            transform_ =
                cmsCreateTransform(source, grey ? TYPE_GRAYA_16_SE : TYPE_RGBA_16_SE, srgb, TYPE_RGBA_16_SE,
                                   INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA | (grey ? cmsFLAGS_HIGHRESPRECALC : 0));
            cmsCloseProfile(srgb);
        }
    }
    cmsCloseProfile(source);
}

WideColourToSrgb::~WideColourToSrgb()
{
    if (transform_ != nullptr) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_));
}

void WideColourToSrgb::convert(const uint8_t* in, uint8_t* out, size_t count) const
{
    if (transform_ == nullptr) return;
    constexpr size_t kPiece = size_t{1} << 20;
    while (count > 0) {
        const size_t n = count < kPiece ? count : kPiece;
        cmsDoTransform(static_cast<cmsHTRANSFORM>(transform_), in, out, static_cast<cmsUInt32Number>(n));
        in += n * (grey_ ? 4 : 8);
        out += n * 8;
        count -= n;
    }
}

void ColourToSrgb::convert(const uint32_t* in, uint32_t* out, size_t count) const
{
    if (inks_ != nullptr) {
        inks_->convert(in, out, count);
        return;
    }
    if (transform_ == nullptr) return;
    // Little CMS takes a 32-bit count: large pictures go in pieces.
    constexpr size_t kPiece = size_t{1} << 20;
    while (count > 0) {
        const size_t n = count < kPiece ? count : kPiece;
        cmsDoTransform(static_cast<cmsHTRANSFORM>(transform_), in, out, static_cast<cmsUInt32Number>(n));
        in += n;
        out += n;
        count -= n;
    }
}

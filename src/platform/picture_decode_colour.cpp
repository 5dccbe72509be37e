#include "platform/picture_decode_colour.h"

#include <lcms2.h>

#include <mutex>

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

}  // namespace

std::unique_ptr<ColourToSrgb> ColourToSrgb::fromlab()
{
    quietonce();
    std::unique_ptr<ColourToSrgb> converter(new ColourToSrgb());
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    if (lab != nullptr && srgb != nullptr) {
        converter->transform_ = cmsCreateTransform(lab, inputformat(ColourLayout::Labx), srgb, TYPE_RGBA_8,
                                                   INTENT_PERCEPTUAL, 0);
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
    if (cmsGetColorSpace(source) == spaceof(layout)) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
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
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        if (srgb != nullptr) {
            // Perceptual intent as for the other pictures; the alpha
            // channel is copied through unchanged.
            // Grey goes through L*, whose precalculated table is coarse in
            // the darks unless made at high resolution.
            transform_ = cmsCreateTransform(source, grey ? TYPE_GRAYA_16_SE : TYPE_RGBA_16_SE, srgb, TYPE_RGBA_16_SE,
                                            INTENT_PERCEPTUAL,
                                            cmsFLAGS_COPY_ALPHA | (grey ? cmsFLAGS_HIGHRESPRECALC : 0));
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

#pragma once
// Colour conversions shared by the TIFF and PSD readers: embedded ICC
// profiles of any colour space to sRGB through Little CMS, and the plain
// conversion of CMYK without a profile.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

// How the samples of one pixel lie in a 32-bit word (bytes in memory order).
enum class ColourLayout {
    Rgbx,   // red, green, blue, one byte not read
    Greyx,  // grey, three bytes not read
    Cmyk,   // cyan, magenta, yellow, black (0 = no ink)
    Labx,   // CIE L* (0..255 for 0..100), a* and b* (0..255 for -128..127), one byte not read
};

struct InkTable;

// A transform from an embedded profile to sRGB. Made from the profile's
// bytes; unusable (usable() false) when the profile is damaged or does not
// describe the colour space of the layout, in which case the pixels are
// taken as they are, as a picture without a profile would be.
class ColourToSrgb {
public:
    ColourToSrgb(std::span<const uint8_t> profile, ColourLayout layout);
    // CIE Lab (D50) to sRGB, without a profile.
    static std::unique_ptr<ColourToSrgb> fromlab();
    ~ColourToSrgb();
    ColourToSrgb(const ColourToSrgb&) = delete;
    ColourToSrgb& operator=(const ColourToSrgb&) = delete;

    bool usable() const { return transform_ != nullptr || inks_ != nullptr; }
    // Converts count pixels of the layout into words of red, green, blue
    // and a fourth byte left as out held it. in and out may be the same.
    void convert(const uint32_t* in, uint32_t* out, size_t count) const;

private:
    ColourToSrgb() = default;
    void* transform_ = nullptr;       // Little CMS's transform (RGB, grey, Lab)
    std::unique_ptr<InkTable> inks_;  // CMYK profiles
};

// The colour conversion of PNG files: rows of 16-bit big-endian samples as
// libpng hands them out (grey and alpha, or red, green, blue and alpha) to
// 16-bit big-endian red, green, blue and alpha in sRGB, the alpha copied
// unchanged. 16 bits in and out, so that the tone curves lose no levels
// before the picture is narrowed to 8 bits.
class WideColourToSrgb {
public:
    // From an embedded ICC profile (PNG's iCCP); unusable when the profile
    // is damaged or describes another space than the picture's (grey or RGB).
    WideColourToSrgb(std::span<const uint8_t> profile, bool grey);
    // From PNG's gAMA and cHRM chunks: a stored sample is the light to the
    // power gamma (0.45455 for a 2.2 display curve; taken from 0.01 to 100,
    // otherwise unusable), with the white point and the primaries given as
    // eight chromaticities (x, y of white, red, green, blue) or, when
    // chromaticities is null, those of sRGB.
    WideColourToSrgb(double gamma, const double* chromaticities, bool grey);
    ~WideColourToSrgb();
    WideColourToSrgb(const WideColourToSrgb&) = delete;
    WideColourToSrgb& operator=(const WideColourToSrgb&) = delete;

    bool usable() const { return transform_ != nullptr; }
    // Converts count pixels from in (4 bytes a pixel for grey, 8 for RGB)
    // to out (8 bytes a pixel); in and out do not overlap.
    void convert(const uint8_t* in, uint8_t* out, size_t count) const;

private:
    void make(void* source, bool grey);
    void* transform_ = nullptr;
    bool grey_ = false;
};

// CMYK (0 = no ink, 255 = full ink) to RGB without a profile: each colour
// is (255 - ink) x (255 - black) / 255, rounded.
inline uint32_t cmyktorgbword(uint32_t c, uint32_t m, uint32_t y, uint32_t k)
{
    const uint32_t w = 255 - k;
    const uint32_t r = ((255 - c) * w + 127) / 255;
    const uint32_t g = ((255 - m) * w + 127) / 255;
    const uint32_t b = ((255 - y) * w + 127) / 255;
    return (r << 16) | (g << 8) | b;
}

// The word 0xAARRGGBB of straight colour and alpha, premultiplied with
// rounding to the nearest value.
inline uint32_t premultipliedword(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    if (a == 255) return 0xFF000000u | (r << 16) | (g << 8) | b;
    return (a << 24) | (((r * a + 127) / 255) << 16) | (((g * a + 127) / 255) << 8) | ((b * a + 127) / 255);
}

// An already premultiplied word whose colours may exceed its alpha (files
// that store associated alpha carelessly): each colour no larger than alpha.
inline uint32_t clampedtoalpha(uint32_t word)
{
    const uint32_t a = word >> 24;
    if (a == 255) return word;
    uint32_t r = (word >> 16) & 255, g = (word >> 8) & 255, b = word & 255;
    if (r > a) r = a;
    if (g > a) g = a;
    if (b > a) b = a;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

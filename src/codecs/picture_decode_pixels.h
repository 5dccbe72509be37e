#pragma once
// Pixel arithmetic shared by the direct decoders. The roundings are the
// general decoder's (Qt's), so that a file gives the same pixels whichever
// way it is decoded.

#include <cstddef>
#include <cstdint>

#include "seam/platform.h"

// Premultiplies 0xAARRGGBB pixels in place: each colour becomes
// colour x alpha / 255 rounded to the nearest integer. The formula
// (t + t/256 + 128) / 256 with t = colour x alpha is that rounding for
// every 8-bit colour and alpha, without a division.
inline void premultiplypixels(uint32_t* pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        const uint32_t a = p >> 24;
        if (a == 255) continue;
        uint32_t rb = (p & 0x00FF00FFu) * a;
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu) + 0x00800080u) >> 8) & 0x00FF00FFu;
        uint32_t g = ((p >> 8) & 0xFFu) * a;
        g = (g + (g >> 8) + 0x80u) & 0xFF00u;
        pixels[i] = (a << 24) | rb | g;
    }
}

// A 16-bit component brought to 8 bits: value / 257 rounded to the
// nearest integer (the compiler turns the division into a multiplication).
inline uint32_t narrow16(uint32_t value) { return (value * 2 + 257) / 514; }

// value x alpha / 65535 rounded, both 16-bit, without a division. The
// formula is off by one from the exact rounding in about one case in
// 200,000, where the result ends in .5 within 1/65536; it agrees with the
// general decoder on every test picture.
inline uint32_t multiply16(uint32_t value, uint32_t alpha)
{
    const uint32_t t = value * alpha;
    return (t + (t >> 16) + 0x8000u) >> 16;
}

inline uint32_t big16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | p[1]; }

// Rows of 16-bit big-endian R, G, B, X (X ignored: the picture is opaque).
inline void pixelsfromrgbx16(const uint8_t* in, uint32_t* out, size_t count)
{
    for (size_t i = 0; i < count; ++i, in += 8) {
        out[i] = 0xFF000000u | (narrow16(big16(in)) << 16) | (narrow16(big16(in + 2)) << 8) | narrow16(big16(in + 4));
    }
}

// Rows of 16-bit big-endian R, G, B, A with straight alpha: premultiplied
// at 16 bits, then rounded to 8 bits.
inline void pixelsfromrgba16(const uint8_t* in, uint32_t* out, size_t count)
{
    for (size_t i = 0; i < count; ++i, in += 8) {
        const uint32_t a = big16(in + 6);
        const uint32_t r = multiply16(big16(in), a);
        const uint32_t g = multiply16(big16(in + 2), a);
        const uint32_t b = multiply16(big16(in + 4), a);
        out[i] = (narrow16(a) << 24) | (narrow16(r) << 16) | (narrow16(g) << 8) | narrow16(b);
    }
}

// Sizes the picture's pixels for Width x Height (both checked by the
// caller against kPlatformLargestPicturePixels).
void allocatepixels(PlatformPicture& picture);

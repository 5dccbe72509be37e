#pragma once
// Test pictures for the codec benchmarks, generated in code so that every
// run (and the peer comparison, which writes them to files) sees the same
// bytes. All are deterministic.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/bytes.h"

namespace benchpictures {

// A small fast generator (xorshift64*); deterministic noise.
struct Noise {
    uint64_t s;
    explicit Noise(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t next()
    {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return uint32_t((s * 0x2545F4914F6CDD1Dull) >> 32);
    }
};

inline uint8_t clampByte(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// A natural-looking photograph stand-in, alpha-red-green-blue, 4 bytes a
// pixel, alpha 255: smooth gradients and soft waves with sensor-like noise
// of about +-6, and a few flat areas (sky, walls) without noise.
inline ByteArray naturalARGB(int width, int height)
{
    ByteArray out(size_t(width) * size_t(height) * 4);
    Noise noise(uint64_t(width) * 7 + uint64_t(height));
    size_t o = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double fx = double(x) / width, fy = double(y) / height;
            const bool flat = (fy < 0.18 && fx > 0.55) || ((x / 97 + y / 131) % 11 == 0);
            int r, g, b;
            if (flat) {
                r = 120 + (y / 131) % 3 * 20;
                g = 170;
                b = 220 - (x / 97) % 4 * 10;
            } else {
                const double wave = std::sin(fx * 9.0 + fy * 4.0) * 40.0 + std::cos(fy * 13.0) * 25.0;
                const int n = int(noise.next() % 13) - 6;
                r = int(40 + fx * 150 + wave) + n;
                g = int(60 + fy * 120 - wave * 0.5) + int(noise.next() % 13) - 6;
                b = int(90 + (fx + fy) * 60 + wave * 0.3) + n / 2;
            }
            out[o++] = 255;
            out[o++] = clampByte(r);
            out[o++] = clampByte(g);
            out[o++] = clampByte(b);
        }
    }
    return out;
}

// A flat cartoon-like picture: a plain background with a few filled
// circles and rectangles in eight colours, alpha-red-green-blue.
inline ByteArray cartoonARGB(int width, int height)
{
    static const uint32_t colours[8] = {0xFFF4E1C1, 0xFF2B6CB0, 0xFFE53E3E, 0xFF38A169,
                                        0xFFFFD700, 0xFF1A202C, 0xFFFFFFFF, 0xFF805AD5};
    ByteArray out(size_t(width) * size_t(height) * 4);
    size_t o = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t c = colours[0];
            if (y > height * 3 / 4) c = colours[3];  // grass
            for (int k = 0; k < 12; ++k) {
                const int cx = (k * 397 + 150) % width, cy = (k * 251 + 120) % (height * 3 / 4);
                const int rad = 40 + (k * 37) % 120;
                const int dx = x - cx, dy = y - cy;
                if (k % 3 == 0) {
                    if (std::abs(dx) < rad && std::abs(dy) < rad / 2) c = colours[1 + k % 7];
                } else if (dx * dx + dy * dy < rad * rad) {
                    c = colours[1 + k % 7];
                    if (dx * dx + dy * dy > (rad - 4) * (rad - 4)) c = colours[5];  // outline
                }
            }
            out[o++] = uint8_t(c >> 24);
            out[o++] = uint8_t(c >> 16);
            out[o++] = uint8_t(c >> 8);
            out[o++] = uint8_t(c);
        }
    }
    return out;
}

// One grey byte a pixel from an aRGB picture.
inline ByteArray greyOf(const ByteArray& argb)
{
    ByteArray out(argb.size() / 4);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = uint8_t((argb[4 * i + 1] * 77 + argb[4 * i + 2] * 150 + argb[4 * i + 3] * 29) >> 8);
    }
    return out;
}

// Monochrome, one byte (0 or 1) a pixel, by threshold.
inline ByteArray monoOf(const ByteArray& grey)
{
    ByteArray out(grey.size());
    for (size_t i = 0; i < grey.size(); ++i) out[i] = grey[i] >= 128 ? 1 : 0;
    return out;
}

// Sixteen colours, one byte (0 to 15) a pixel.
inline ByteArray nibblesOf(const ByteArray& grey)
{
    ByteArray out(grey.size());
    for (size_t i = 0; i < grey.size(); ++i) out[i] = uint8_t(grey[i] >> 4);
    return out;
}

}  // namespace benchpictures

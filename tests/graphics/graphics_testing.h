#pragma once
// Builders of graphics for the tests of the graphic record, its layers,
// conversion and transforms.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "graphics/graphic.h"

// A graphic as the system makes it: HeaderSize 16, "kpgr", scale 1 x 1
// unless given.
inline g_Graphic makeGraphic(int64_t format, int64_t width, int64_t height, ByteArray data, int64_t scaleWidth = 1,
                             int64_t scaleHeight = 1)
{
    g_Graphic g = g_EmptyGraphic();
    g.Format = format;
    g.Width = width;
    g.Height = height;
    // Absurd sizes wrap instead of overflowing: tests of hostile records
    // set the fields they mean afterwards.
    g.Size = static_cast<int64_t>(static_cast<uint64_t>(width) * static_cast<uint64_t>(height));
    g.ScaleWidth = scaleWidth;
    g.ScaleHeight = scaleHeight;
    g.Data = std::move(data);
    return g;
}

// Bytes per pixel of the base formats, written out independently of the
// library's own table.
inline int64_t testBytesPerPixel(int64_t base)
{
    static const int64_t table[] = {1, 1, 1, 3, 2, 4};
    return table[base];
}

// Pixel data for a base format that survive packing unchanged: 0/1 for
// monochrome, 0..15 for 16 colours, one alpha value for the alpha formats
// when uniformAlpha is set. `runny` makes long runs, as pictures have;
// otherwise the bytes are noise.
inline ByteArray randomPixels(std::mt19937& rng, int64_t base, int64_t pixels, bool runny, bool uniformAlpha)
{
    const int64_t bpp = testBytesPerPixel(base);
    ByteArray data;
    data.reserve(static_cast<size_t>(pixels * bpp));
    std::uniform_int_distribution<int> byte(0, 255);
    const uint8_t alpha = static_cast<uint8_t>(byte(rng));
    ByteArray pixel(static_cast<size_t>(bpp));
    int64_t runLeft = 0;
    for (int64_t i = 0; i < pixels; ++i) {
        if (!runny || runLeft == 0) {
            for (auto& b : pixel) {
                b = static_cast<uint8_t>(byte(rng));
            }
            if (base == 0) {
                pixel[0] &= 1;
            } else if (base == 1) {
                pixel[0] &= 15;
            }
            if ((base == 4 || base == 5) && uniformAlpha) {
                pixel[0] = alpha;
            }
            runLeft = runny ? std::uniform_int_distribution<int64_t>(1, 300)(rng) : 1;
        }
        --runLeft;
        data.insert(data.end(), pixel.begin(), pixel.end());
    }
    return data;
}

// "W x H, format F" for failure messages.
inline std::string describe(const g_Graphic& g)
{
    return std::to_string(g.Width) + " x " + std::to_string(g.Height) + ", format " + std::to_string(g.Format) + ", " +
           std::to_string(g.Data.size()) + " bytes";
}

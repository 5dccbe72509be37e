#pragma once
// Colour reduction: a picture brought to a fixed palette, with error
// diffusion (Floyd-Steinberg, Atkinson) or ordered 8 x 8 Bayer dithering.
//
// The work is done in linear light (the light the screen gives off, not the
// gamma-encoded bytes), so that a dithered area gives off the same amount of
// light as the area it stands for. The nearest palette colour is chosen by
// the CIELAB distance, which follows what the eye sees as different far
// better than a distance between the bytes.

#include <cstdint>
#include <functional>
#include <vector>

#include "graphics/graphic.h"
#include "records/palette.h"

// How the error of each pixel is handled.
enum class g_Dither : int64_t {
    Nearest = 0,         // every pixel its nearest colour, no dithering
    FloydSteinberg = 1,  // 7/16 right, 3/16 down left, 5/16 down, 1/16 down right
    Atkinson = 2,        // 1/8 to six neighbours; 2/8 of the error is dropped
    Ordered = 3,         // an 8 x 8 Bayer threshold added before the choice
};

// Constraints on the colours of groups of pixels, such as the one palette
// bit of each hi-res byte. Every row is cut into groups that begin at the
// columns of Starts (ascending, the first 0). For each group the engine tries
// each of the Options choices, keeps the one with the lowest error along the
// row, and then dithers the group with it. Allowed tells the palette entries
// (bit i for entry i) pixel x may take under an option, given the row's
// indices already chosen to its left; 0 for any pixel of the group rules the
// option out; should every option be ruled out, the group may take any
// entry.
struct g_ReduceGroups {
    std::vector<int64_t> Starts;
    int64_t Options = 1;
    std::function<uint32_t(int64_t x, int64_t option, const uint8_t* row)> Allowed;
};

// A picture in linear light: Width x Height pixels of red, green and blue,
// each 0..1, row by row.
struct g_LinearPicture {
    int64_t Width = 0;
    int64_t Height = 0;
    std::vector<float> Pixels;
};

// sRGB byte (0..255) to linear light and back (the byte is rounded).
float g_LinearFromSRGB(uint8_t value);
uint8_t g_SRGBFromLinear(float value);

// The palette indices (one byte a pixel, row by row) of the picture reduced
// to the palette (1 to 32 entries). Groups may be null. An empty picture, a
// picture whose Pixels do not hold Width x Height pixels, or a palette of
// the wrong size logs "g_ReducePicture: Illegal picture or palette" and
// gives an empty array.
ByteArray g_ReducePicture(const g_LinearPicture& picture, const std::vector<t_RGBColor>& palette, g_Dither dither,
                          const g_ReduceGroups* groups = nullptr);

// The pixels of a graphic of any format (layers removed) in linear light.
// Monochrome and 16-colour pixels give the palette colours, grey gives grey,
// alpha is ignored as g_Convert ignores it. A graphic whose Data hold fewer
// pixels than Width x Height gives an empty picture, silently.
g_LinearPicture g_LinearFromGraphic(const g_Graphic& graphic);

// The system's 16 colours, and black and white.
std::vector<t_RGBColor> g_SystemPalette();
std::vector<t_RGBColor> g_MonochromePalette();

// The graphic reduced to monochrome (g_DestinationMonochromeThreshold) or to
// the 16 colours (g_Destination16Color) through the engine. The frame, the
// log lines and every failure are those of g_Convert with that destination;
// only the pixels differ. Other destinations are handed to g_Convert.
g_Graphic g_ConvertDithered(const g_Graphic& graphic, int64_t destination, g_Dither dither);

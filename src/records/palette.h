#pragma once
// The colour record and the system's 16-colour palette, shared by format
// conversion, drawing and the colours of text cells.

#include <array>
#include <cstdint>

// One colour: alpha, red, green, blue, each 0..255; alpha 255 is opaque.
// Where a colour travels as one 32-bit word, Alpha is the least significant
// byte: Alpha + 256 * Red + 65536 * Green + 16777216 * Blue.
struct t_RGBColor {
    uint8_t Alpha = 255;
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
};

// The red, green and blue components of the 16 palette entries, index 0
// (black) to 15 (white). The greys are 0, 5, 10 and 15.
extern const std::array<uint8_t, 16> g_PaletteRed;
extern const std::array<uint8_t, 16> g_PaletteGreen;
extern const std::array<uint8_t, 16> g_PaletteBlue;

// The opaque colour (255, red, green, blue) of palette entry `index`;
// opaque black for an index of 16 or more.
t_RGBColor t_PaletteColor(uint32_t index);

// The palette index nearest to the colour. Equal components choose a grey
// by their sum (below 192: 0, below 384: 5, below 576: 10, else 15);
// otherwise the entry with the smallest squared distance wins, the lower
// index on a tie.
int64_t g_PaletteIndex(int64_t red, int64_t green, int64_t blue);

// The colour packed into one word, Alpha in the lowest byte, and back.
uint32_t t_RGBColorToWord(t_RGBColor color);
t_RGBColor t_WordToRGBColor(uint32_t word);

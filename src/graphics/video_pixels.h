#pragma once
// Small helpers shared by the drawing operations and the printing of glyphs
// into graphic windows: the geometry of a window's graphic block and whole-
// pixel access to it. The program thread writes the video memory while the
// main thread renders it, so every byte goes through the relaxed atomic
// accessors of windows/memory.h.

#include <cstdint>

#include "records/palette.h"
#include "windows/memory.h"
#include "windows/window.h"
#include "windows/window_init.h"

namespace videopixels {

// The part of a window record the pixel code needs, read once per call.
struct Geometry {
    int64_t Depth = 0;
    int64_t Width = 0;
    int64_t Height = 0;
    int64_t Start = 0;     // address of the first pixel byte
    int64_t RowBytes = 0;  // bytes from one row to the next
    bool Fits = false;     // every pixel of Width x Height lies inside the block and the memory
};

inline bool drawabledepth(int64_t depth)
{
    return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

// Offset of the byte holding pixel (x, y) from the block start (the first of
// its bytes for the multi-byte depths).
inline int64_t pixeloffset(const Geometry& g, int64_t x, int64_t y)
{
    switch (g.Depth) {
    case 1: return g.RowBytes * y + x / 8;
    case 4: return g.RowBytes * y + x / 2;
    default: return g.RowBytes * y + x * (g.Depth / 8);
    }
}

// Reads the geometry of a window record. Fits is false unless the depth is
// drawable, the sizes are positive and sane and the highest byte any pixel
// uses lies inside the block (MemoryStart ... MemoryEnd) and the memory: a
// record that was changed by hand must never lead to a write elsewhere.
Geometry geometryof(const t_Window& w);

// The level of a colour: (red + green + blue) / 3.
inline uint8_t level(t_RGBColor c) { return static_cast<uint8_t>((c.Red + c.Green + c.Blue) / 3); }

// One point of g_Plot after the window check: nothing outside the window;
// otherwise the pixel is written (explicit colour, or the window's current
// colour when explicitColor is false) and the point becomes the drawing
// position. A depth that cannot be drawn is reported as g_Plot reports it.
void plotchecked(uint8_t n, const Geometry& g, int64_t x, int64_t y, bool explicitColor, t_RGBColor color);

}  // namespace videopixels

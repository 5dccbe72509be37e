#pragma once
// Writing Apple II screens for a composite monitor: every dot is chosen so
// that the picture the composite model of apple2_composite.h shows comes
// closest to the graphic.
//
// The engine is error diffusion over the 560 dots of a line (Floyd-Steinberg
// weights: 7/16 to the next dot, 3/16, 5/16, 1/16 to the three below), in
// linear light, where the colour a dot is charged with is the colour the
// model shows for it given its neighbours. Since a dot's colour depends on
// the two dots after it, each dot is chosen by a search over the next
// `depth` dots (or hi-res pixels) of the line: every pattern is scored by
// the CIELAB distance of the dots it settles from their targets, and the
// first dot of the best pattern is kept. The search is a depth-first walk
// that drops a branch as soon as it costs more than the best pattern found,
// so its cost grows with 2^depth only where many patterns are near.
//
// Hi-res adds one choice a byte, bit 7: each byte is dithered both ways
// (undelayed and delayed by a dot) and the way that fits better is kept. So
// both palettes are used across a line, and mid tones such as grey-blue get
// the blue/violet or orange/green dot patterns whose light comes closest.

#include <cstdint>

#include "graphics/apple2_composite.h"
#include "graphics/graphic.h"
#include "graphics/reduce.h"

// The look-ahead of the converter's writers (dots of double hi-res, pixels
// of hi-res) and the largest one accepted (larger values are cut to it, values
// below 1 raised to 1).
constexpr int64_t g_Apple2LookAhead = 8;
constexpr int64_t g_Apple2MaxLookAhead = 16;

// The dots (560 x 192, phase 1) of the double hi-res screen that shows a
// 560 x 192 linear picture best on a composite monitor. Another size gives
// empty Dots.
g_Apple2DotScreen g_Apple2DoubleHiresCompositeDots(const g_LinearPicture& picture, int64_t depth);

// The 8192 bytes of the hi-res screen that shows a 560 x 192 linear picture
// best on a composite monitor; another size gives an empty array.
ByteArray g_Apple2HiresCompositeScreen(const g_LinearPicture& picture, int64_t depth);

// The 8192 bytes of the hi-res screen that shows a 560 x 192 linear picture
// best on an RGB monitor: the same search, judged by the monitor's 140
// cells (each the colour of its two hi-res pixels and the palette bit of
// the bytes that light them), and bit 7 of each byte chosen as the palette
// that fits better. Another size gives an empty array.
ByteArray g_Apple2HiresRgbScreen(const g_LinearPicture& picture, int64_t depth);

// The 16384 bytes (auxiliary bank first, holes zero, our order mark in bit
// 7) of the double hi-res screen with these dots; dots of another size give
// an empty array.
ByteArray g_Apple2DoubleHiresFromDots(const g_Apple2DotScreen& dots);

// The screens for any graphic, fitted as g_Apple2FitDots fits it.
ByteArray g_Apple2DoubleHiresCompositeBytes(const g_Graphic& graphic, int64_t depth = g_Apple2LookAhead);
ByteArray g_Apple2HiresCompositeBytes(const g_Graphic& graphic, int64_t depth = g_Apple2LookAhead);
ByteArray g_Apple2HiresRgbBytes(const g_Graphic& graphic, int64_t depth = g_Apple2LookAhead);

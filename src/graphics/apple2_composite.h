#pragma once
// How an Apple II hi-res or double hi-res screen looks on a composite
// monitor or television, dot for dot. This model is the yardstick the
// composite writers (export_apple2_composite.h) aim at.
//
// The model. Every line is 560 dots wide (the 14.3 MHz dot clock, twice the
// hi-res pixel clock), 192 lines high. The colour signal repeats every 4
// dots (the 3.58 MHz colour cycle), so each dot position has a phase 0..3,
// and a lit dot at phase k adds bit k to a 4-bit colour. A dot is shown in
// the colour of the window of four dots around it, from the dot before it
// to the second after it: the bits of the lit dots in that window, each at
// its phase, give an index into the system's 16 colours (the lo-res
// colours, which are the colours a steady 4-dot pattern makes). So:
//   - a run of four or more lit dots is white inside, a run of four or more
//     dark dots black, with coloured fringes where a run begins and ends;
//   - a single lit dot shows as four dots of the dark colour of its phase;
//   - a repeating 4-dot pattern shows one even colour, whatever its start;
//   - dots that change faster than the colour cycle mix their colours.
// Double hi-res shows the bits of each line as they are, seven from each
// byte (auxiliary byte, then main byte), bit 7 ignored; its first dot has
// phase 1, which is why the 140 x 192 reading takes dots 4i..4i+3 of a cell
// as colour bits 1, 2, 3, 0. Hi-res shows each of its 280 bits as two dots
// from phase 0; a byte with bit 7 set is delayed by one dot (half a hi-res
// pixel): its first dot slot repeats the last dot before it, and its last
// dot falls under the next byte's first (or is repeated by it, when that
// byte is delayed too). The colour killer of text mode is not modelled:
// these are graphics screens only.

#include <cstdint>

#include "graphics/graphic.h"

// Dots and lines of the model.
constexpr int64_t g_Apple2Dots = 560;
constexpr int64_t g_Apple2Lines = 192;

// The dots of a screen: one byte (0 or 1) a dot, 560 a line, 192 lines, and
// the phase of the first dot of a line.
struct g_Apple2DotScreen {
    ByteArray Dots;
    int64_t Phase = 0;
};

// The dots of an 8192-byte hi-res screen (phase 0) and of a 16384-byte
// double hi-res screen in the given bank order (phase 1). A screen of
// another length gives empty Dots, silently.
g_Apple2DotScreen g_Apple2HiresDots(const ByteArray& screen);
g_Apple2DotScreen g_Apple2DoubleHiresDots(const ByteArray& screen, bool auxFirst);

// The system colour (0..15) dot x (0..559) of a line shows; dots outside
// the line count as dark.
uint8_t g_Apple2CompositeColor(const uint8_t* line, int64_t x, int64_t phase);

// The 560 x 192 aRGB graphic (ScaleWidth 1, ScaleHeight 2, so shown at
// 560 x 384) a composite monitor shows for the dots; dots of the wrong size
// give the empty graphic.
g_Graphic g_Apple2CompositeGraphic(const g_Apple2DotScreen& screen);

// The same for a 16384-byte screen in the given bank order.
g_Graphic g_Apple2CompositeDoubleHires(const ByteArray& screen, bool auxFirst);

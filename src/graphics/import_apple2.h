#pragma once
// Import of Apple II screen pictures and character sets.

#include "graphics/apple2_layout.h"
#include "graphics/graphic.h"
#include "records/font.h"

struct g_Apple2Pictures {
    g_Graphic Monochrome;  // 280 x 192 (hi-res) or 560 x 192 (double hi-res), format 0
    g_Graphic Color;       // 140 x 192, format 1
};

// The screen bytes of an Apple II picture file: 8192 bytes for hi-res,
// 16384 for double hi-res. A 4-byte DOS 3.3 header (load address $2000 or
// $4000, then the length of the rest, both little-endian 16-bit) in front of
// a screen is skipped; a hi-res screen saved without its last 8 bytes (8184
// bytes, the unused screen hole) gets them back as zeros. Any other file
// gives an empty array, silently.
ByteArray g_Apple2Screen(const ByteArray& file);

// The screen of a ProDOS packed hi-res or double hi-res picture (file type
// $08, aux types $4000 and $4001): the whole file packed with Apple's
// PackBytes. Its 8192 or 16384 bytes when the file unpacks to exactly one
// of these sizes with no byte left over (a strong test: other files seldom
// end where a run ends, exactly there); any other file gives an empty
// array.
ByteArray g_Apple2PackedScreen(const ByteArray& file);

// The two banks of a double hi-res screen are the auxiliary bank (shown in
// the first 7 pixels of every 14) and the main bank (the second 7). Files
// store them in either order.
struct g_Apple2BankOrder {
    bool AuxFirst = false;  // the first 8192 bytes are the auxiliary bank
    int64_t Reason = 0;     // one of the three below
};
constexpr int64_t g_Apple2OrderDefault = 0;  // the content could not tell: main bank first
constexpr int64_t g_Apple2OrderContent = 1;  // the picture showed which order is right
constexpr int64_t g_Apple2OrderMarked = 2;   // the file carries our order mark

// The bank order of a 16384-byte double hi-res screen. A screen written by
// g_Apple2DoubleHiresBytes carries a mark in bit 7 of its bytes (which the
// machine ignores) and is read by it. Otherwise both orders are decoded and
// the one whose picture hangs together better wins, by the two measures of
// g_Apple2MeasureBankOrder: the 140 x 192 reading (changes between
// neighbouring colour pixels and dots; it says nothing below a difference
// of 1 %) and the composite picture (which also reads screens dithered dot
// by dot right; it says nothing below a share of difference of 0.1, and
// counts half where both speak). When neither says anything (a blank or
// near-blank screen), the main bank comes first. Any other length gives
// the default.
g_Apple2BankOrder g_Apple2DetectBankOrder(const ByteArray& screen);

// What the detector weighs, for each order of a 16384-byte screen (all 0
// for another length): the changes of the 140 x 192 reading (twice the
// colour pixels that differ from their left neighbour plus the dots that
// do), and the unrest of the composite picture (see apple2_composite.h):
// how far the summed colour (sRGB, red, green and blue) of each byte's run
// of 7 dots differs from that of the next run. A screen dithered dot by
// dot for a composite monitor changes a lot in its 140 x 192 reading in
// either order; in its composite picture the right order is calm, while
// the wrong one moves every run by 7 dots, which turns its colours by a
// quarter of the colour cycle one way or the other, so that neighbouring
// runs differ in hue.
struct g_Apple2OrderMeasures {
    int64_t CellsMainFirst = 0, CellsAuxFirst = 0;
    int64_t CompositeMainFirst = 0, CompositeAuxFirst = 0;
};
g_Apple2OrderMeasures g_Apple2MeasureBankOrder(const ByteArray& screen);

// Converts a hi-res or double hi-res picture file (see g_Apple2Screen) into
// a monochrome and a 16-colour graphic; a double hi-res picture is read in
// the order g_Apple2DetectBankOrder finds. A file that is no picture logs
// "g_ConvertApple2Data: Illegal hires data size" and gives two empty
// graphics.
g_Apple2Pictures g_ConvertApple2Data(const ByteArray& data);

// A 16384-byte double hi-res screen read in the given order; any other
// length logs "g_ConvertApple2Data: Illegal hires data size" and gives two
// empty graphics.
g_Apple2Pictures g_ConvertApple2DoubleHires(const ByteArray& screen, bool auxFirst);

// A 768-byte character set (96 characters from the space on, 7 x 8 pixels,
// one byte a row, column c in bit c) as a monochrome font; any other length
// gives a font with empty Data, silently.
t_Font g_ConvertApple2Font(const ByteArray& data);

// The composite picture of a hi-res or double hi-res picture file, read as
// g_ConvertApple2Data reads it (headers and short screens, bank order as
// g_Apple2DetectBankOrder finds it); anything else gives the empty graphic,
// silently.
g_Graphic g_Apple2CompositeFromFile(const ByteArray& data);

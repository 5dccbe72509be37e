#pragma once
// Writing Apple II screen pictures: hi-res (8192 bytes) and double hi-res
// (16384 bytes, auxiliary bank first) from any graphic.

#include "graphics/graphic.h"
#include "graphics/reduce.h"

// The graphic fitted, as it is shown (each pixel ScaleWidth x ScaleHeight),
// into the Apple II colour picture of 140 x 192 pixels shown at 4 x 2: as
// large as fits with its aspect kept, centred, the rest black. Each Apple II
// pixel takes the mean light of the part of the picture it covers. A
// graphic without pixels gives an all-black picture.
g_LinearPicture g_Apple2Fit(const g_Graphic& graphic);

// The same fit into the 560 x 192 dots of the screen (each shown at 1 x 2),
// for the writers that choose every dot; the picture lands where
// g_Apple2Fit puts it. With `cover`, it also gives for each dot (line by
// line) 1 where the graphic covers any of it and 0 where it does not.
g_LinearPicture g_Apple2FitDots(const g_Graphic& graphic, ByteArray* cover = nullptr);

// The 16384 bytes of a double hi-res screen showing a 140 x 192 graphic of
// 16 colours (indices taken mod 16): the auxiliary bank first, the screen
// holes zero, and bit 7 of the shown bytes set in the checkerboard that
// g_Apple2DetectBankOrder knows as our order mark. Another graphic logs
// "g_Apple2DoubleHiresBytes: Graphic is not 140 x 192 with 16 colours" and
// gives an empty array.
ByteArray g_Apple2DoubleHiresBytes(const g_Graphic& color);

// The 8192 bytes of a hi-res screen showing a 140 x 192 graphic of 16
// colours whose colours the hi-res screen can show (0, 3, 6, 9, 12, 15, each
// byte's seven dots from one of the two halves {3, 12} and {6, 9}); the
// screen holes zero. Black and white dots keep the palette bit 0. Where a
// byte mixes both halves, the palette bit is 1. Another graphic logs
// "g_Apple2HiresBytes: Graphic is not 140 x 192 with 16 colours" and gives
// an empty array.
ByteArray g_Apple2HiresBytes(const g_Graphic& color);

// The 140 x 192 16-colour graphics (ScaleWidth 4, ScaleHeight 2) a
// graphic becomes on the two screens: fitted with g_Apple2Fit and reduced
// with the dither, for hi-res under its rule of one palette bit a byte. The
// part of the screen the graphic does not cover is black.
g_Graphic g_Apple2DoubleHiresColors(const g_Graphic& graphic, g_Dither dither);
g_Graphic g_Apple2HiresColors(const g_Graphic& graphic, g_Dither dither);

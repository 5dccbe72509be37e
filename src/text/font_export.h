#pragma once
// Fonts written in the formats other programs read: BDF (the X11 bitmap font
// format, read by the Linux font tools and editors), PSF2 (the Linux
// console's format) and a PNG sheet of the glyphs in 16 x 16 cells.
//
// Character codes are Latin-1, as everywhere in the system: code c is
// Unicode U+00cc. BDF and PSF2 hold one bit a pixel; the glyphs of a grey
// font are taken by threshold (coverage 128 and above is ink). A font under
// the LZW layer is exported as the font without it.

#include <string>

#include "records/font.h"
#include "tools/bytes.h"

// The BDF file: one character for every code from Start to End, each in a
// cell of Width x Height pixels with the baseline below the lowest ink row
// of "H" (a quarter of the height up from the bottom when the font has no
// "H" or it is blank). family names the font in its FONT and FAMILY_NAME
// lines; characters other than ASCII letters, digits and blanks become "_".
// Empty, after one log line, for a font that cannot be exported.
ByteArray g_FontToBDF(const t_Font& font, const std::string& family);

// The PSF2 file: 256 glyphs (codes 0 to 255; those outside Start..End
// blank) with a Unicode table that maps each glyph from Start to End to its
// Latin-1 character. Only fonts at most 32 pixels wide; empty, after one log
// line, otherwise and for a font that cannot be exported.
ByteArray g_FontToPSF2(const t_Font& font);

// The PNG glyph sheet: 16 x 16 cells of Width x Height pixels without gaps,
// code c in column c mod 16 of row c / 16, ink black on white; a monochrome
// font as a 1-bit PNG, a grey font as an 8-bit grey PNG (grey 255 minus the
// coverage). Cells of codes outside Start..End are white. Empty, after one
// log line, for a font that cannot be exported.
ByteArray g_FontToGlyphSheet(const t_Font& font);

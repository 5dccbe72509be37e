#pragma once
// Printing characters of a bitmap font into a graphic window at its drawing
// position, in any colour and at integer magnifications. Monochrome fonts
// go through g_Plot (and so obey the window's drawing mode); grey fonts are
// blended straight into video memory. Program thread only.

#include <cstdint>
#include <string>

#include "records/palette.h"
#include "records/font.h"

// Prints one character at (PositionX, PositionY), each glyph pixel a block
// of scaleX x scaleY window pixels, and moves PositionX on by the font's
// Width x scaleX. Characters outside Start ... End, scales below 1 and
// glyphs whose unscaled cell does not fit into the window are skipped
// silently (the position then stays).
void g_PrintSymbol(uint8_t window, uint8_t character, int64_t scaleX, int64_t scaleY, t_RGBColor foreground,
                   t_RGBColor background, const t_Font& font);

// Prints every character of the text from 32 on (the low eight bits of its
// Unicode scalar value) with g_PrintSymbol; no line breaks, no wrapping.
void g_Print(uint8_t window, const std::string& text, int64_t scaleX, int64_t scaleY, t_RGBColor foreground,
             t_RGBColor background, const t_Font& font);

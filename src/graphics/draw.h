#pragma once
// Drawing into the video memory of the graphic windows 0 ... 7 and reading
// it back: drawing colour, clearing, position, plotting in the window's
// drawing mode, reading a pixel, drawing a whole graphic and copying a
// rectangle out into a graphic. All of them run on the program thread and
// work on the window record and the emulated memory only; bringing the
// memory to the screen is the business of the update process and the views.
//
// Pixel layout of a window with width W (rows from the top, no gaps):
//   1 bit   byte W/8*y + x/8, bit 7 - x%8; set = white, clear = black
//   4 bits  byte W/2*y + x/2, high nibble for even x; palette index
//   8 bits  byte W*y + x; grey level
//   16 bits alpha, grey        24 bits red, green, blue
//   32 bits alpha, red, green, blue

#include <cstdint>

#include "graphics/graphic.h"
#include "records/palette.h"

// Sets the drawing colour (RGBColor); on 1- and 4-bit windows also the high
// nibble of TextColor (white/black by brightness, or the nearest palette
// index).
void g_ColorRGB(uint8_t window, t_RGBColor color);

// Fills the first `lines` rows with palette colour `color` (the whole window
// when lines is below 1 or above Height).
void g_ClearScreen(uint8_t window, int64_t color, int64_t lines);

// Moves the drawing position; negative coordinates are ignored.
void g_GotoXY(uint8_t window, int64_t x, int64_t y);

// The palette index of a pixel (0 outside the window).
int64_t g_Scrn(uint8_t window, int64_t x, int64_t y);

// The colour of a pixel (opaque black outside the window).
t_RGBColor g_ScrnRGB(uint8_t window, int64_t x, int64_t y);

// Plots one pixel in the given colour, or in the window's current colour.
// Points outside the window are dropped; a plotted point becomes the drawing
// position.
void g_Plot(uint8_t window, int64_t x, int64_t y, t_RGBColor color);
void g_Plot(uint8_t window, int64_t x, int64_t y);

// Draws a graphic with its top-left corner at (x, y), every graphic pixel
// enlarged to a block of (ScaleWidth * zoom) x (ScaleHeight * zoom) window
// pixels. Monochrome and 16-colour pixels equal to `transparent` (15 * bit
// for monochrome) are left out; -1 draws every pixel.
void g_Draw(uint8_t window, const g_Graphic& graphic, int64_t x, int64_t y, uint8_t zoom, int64_t transparent);

// Copies the rectangle (x1, y1) ... (x2, y2), both corners included, into a
// new graphic in the base format that matches the window's bit depth.
g_Graphic g_GetScreenRect(uint8_t window, int64_t x1, int64_t y1, int64_t x2, int64_t y2);

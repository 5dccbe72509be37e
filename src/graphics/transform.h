#pragma once
// Operations that change a graphic as a whole. Each removes the compression
// layers first, so every result is in its base format.

#include "graphics/graphic.h"

// Mirrors left to right.
g_Graphic g_FlipHorizontal(const g_Graphic& graphic);
// Mirrors top to bottom.
g_Graphic g_FlipVertical(const g_Graphic& graphic);
// Inverts the colours; alpha is kept.
g_Graphic g_Invert(const g_Graphic& graphic);
// One display-zoom step up or down, keeping the ratio of the two scales
// where possible.
g_Graphic g_ZoomIn(const g_Graphic& graphic);
g_Graphic g_ZoomOut(const g_Graphic& graphic);
// The rectangle from (x1, y1) to (x2, y2), both corners included.
g_Graphic g_Crop(const g_Graphic& graphic, int64_t x1, int64_t y1, int64_t x2, int64_t y2);

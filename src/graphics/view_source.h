#pragma once
// The whole graphic a graphic window shows, handed to the desktop's view
// when it is larger than the window: the program draws it into the window
// cut at the window's edge as always, and the view can show all of it,
// reduced or scrolled (windows/window_view.h).

#include <cstdint>

#include "graphics/graphic.h"

// Publishes the graphic as drawn at (0, 0) into window n (its pixels
// enlarged by its scale factors, in the colours the window's depth gives
// them) as the window's view source when it is larger than the window, and
// removes the source otherwise. Graphics with
// compression layers, and any the window could not show, get none (the
// view shows the window as it is). Logs nothing; the graphic is unchanged.
void g_PublishViewSource(uint8_t window, const g_Graphic& graphic);

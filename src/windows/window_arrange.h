#pragma once
// The program windows laid out on the screen so that none covers another:
// the frames and the scale of each window's view, from the available area
// and the window manager's real decoration. Qt-free; the desktop measures
// and applies.

#include <vector>

#include "windows/window_view.h"

// The decoration a window manager puts around a window, in screen pixels.
struct t_FrameExtents {
    double Left = 0;
    double Right = 0;
    double Top = 0;  // the title bar and the top border
    double Bottom = 0;
};

// One window to arrange: its content size in the program's points, the
// height of what the window adds above the content inside the frame (the
// menu bar, which keeps its size), and the smallest scale at which its
// content stays readable (a text window's cells; 0 for a graphic window).
struct t_ArrangeWindow {
    double Width = 0;
    double Height = 0;
    double Bar = 0;
    double MinScale = 0;
};

// Where one window goes: its frame without decoration (menu bar and content,
// top-left coordinates) and the scale its content is shown at (at most 1).
struct t_ArrangedWindow {
    t_ViewRect Frame;
    double Scale = 1;
};

// The windows laid out on the available area (top-left coordinates) so that
// no window's decorated frame overlaps another's and every one lies on the
// area. The first window is the text window, the others the graphic
// windows; the layouts tried are columns, rows and a grid of two, and the
// one with the largest scale wins. The contents are scaled down by one
// factor where the area is too small for 1 : 1, a window with MinScale
// never below it while another layout or a smaller scale of the others can
// keep it. An area too small even for the smallest scales gives the
// smallest layout found, overlapping nothing, possibly off the area.
std::vector<t_ArrangedWindow> t_ArrangeWindows(const t_ViewRect& area, const t_FrameExtents& extents,
                                               const std::vector<t_ArrangeWindow>& windows);

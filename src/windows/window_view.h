#pragma once
// How a program window's picture is shown in its view on the desktop: the
// scale of the view (fit or a zoom step), the part of the picture it shows
// (scrolling), the mapping of view points back to picture pixels, and the
// reduced or enlarged pixels themselves. None of this changes the window's
// size, its video memory or anything the program computes; it is how the
// desktop looks at them.
//
// "Content" is what a view shows: the window's picture, or, when the program
// has drawn a graphic larger than the window, the whole graphic as it would
// stand in a window large enough for it (see t_SetViewSource). Content
// coordinates are window pixels from the top left; the area is the view's
// size in screen pixels (Qt's device-independent pixels).

#include <cstdint>
#include <memory>
#include <vector>

#include "seam/platform.h"

struct t_ViewRect {
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;
};

// What the user chose for a view. Scale 0 is "fit": the whole content in
// the area, reduced when it is larger, at 1 : 1 when it fits. Any other
// scale is screen pixels per content pixel. ScrollX/ScrollY are the content
// point at the area's top left, used along an axis where the scaled content
// is larger than the area.
struct t_ViewState {
    double Scale = 0;
    double ScrollX = 0;
    double ScrollY = 0;
};

// A state resolved for a content and area size: the scale in use, where the
// scaled content lies in the area (centred along an axis where it is
// smaller, moved by the clamped scroll position where it is larger) and
// that scroll position.
struct t_ViewLayout {
    double Scale = 1;
    t_ViewRect Shown;
    double ScrollX = 0;
    double ScrollY = 0;
};

// The scale that shows the whole content in the area: at most largest, so
// that a content that fits is not blown up (largest is 1 for 1 : 1, or the
// factor at which the desktop shows the window itself when the user made it
// larger or the arrangement smaller); largest for an empty content or area.
double t_ViewFitScale(double contentWidth, double contentHeight, double areaWidth, double areaHeight,
                      double largest = 1);

// The next zoom step above (direction > 0) or below (direction < 0) the
// scale: 1/32 ... 2/3 below 1 : 1, whole factors 2 ... 16 above, so that
// enlarged pixels stay squares of whole screen pixels. The ends stay.
double t_ViewZoomStep(double scale, int direction);

// The state resolved for content and area (see t_ViewLayout); fitLargest
// is the largest scale of "fit" (see t_ViewFitScale).
t_ViewLayout t_ResolveView(const t_ViewState& state, double contentWidth, double contentHeight, double areaWidth,
                           double areaHeight, double fitLargest = 1);

// The content pixel under the area point (px, py); false (with the pixel
// still computed) when the point lies outside the shown content.
bool t_ViewPointToContent(const t_ViewLayout& layout, double px, double py, int64_t& x, int64_t& y);

// The state that shows the content at newScale with the content point that
// lies under the area point (anchorX, anchorY) now still under it.
t_ViewState t_ViewZoomAbout(const t_ViewLayout& layout, double newScale, double anchorX, double anchorY);

// The pixels of the source rectangle (x, y, width, height in source pixels,
// fractions allowed) brought to outWidth x outHeight pixels. Where a screen
// pixel covers several source pixels, they are averaged by the share of it
// they cover, in linear light, so that dithering and fine lines read as the
// tone they give off; where it covers less than one, it takes the source
// pixel under its centre. Parts of the rectangle outside the source take
// the colour background. The result is opaque 0xAARRGGBB, rows from the top;
// an empty source or size gives an empty picture.
PlatformPicture t_ScaleViewPixels(const PlatformPicture& source, const t_ViewRect& rect, int64_t outWidth,
                                  int64_t outHeight, uint32_t background);

// --- What the program publishes, what the desktop reads ------------------------------------
// The program thread sets the sources and posts commands; the main thread
// reads them. Every access is under one short lock.

// The whole graphic a window shows, when it is larger than the window:
// the picture, the window pixels it covers (more than its own pixels where
// the graphic's pixels are drawn enlarged), and the content size, the
// graphic and the window together.
struct t_ViewSource {
    std::shared_ptr<const PlatformPicture> Picture;
    double GraphicWidth = 0;  // the window pixels the picture covers from the top left
    double GraphicHeight = 0;
    double ContentWidth = 0;  // the whole content: the graphic and the window
    double ContentHeight = 0;
    uint32_t Background = 0xFF000000u;  // the content outside the graphic
};

// Sets the source of window n (0 ... 7); a source without picture removes it.
void t_SetViewSource(uint8_t window, t_ViewSource source);
// The source of window n; no picture when it has none.
t_ViewSource t_GetViewSource(uint8_t window);

// What the program asks of the views.
enum class t_ViewCommand : int {
    Fit = 1,        // the whole content
    Actual = 2,     // 1 : 1
    ZoomIn = 3,     // one step larger
    ZoomOut = 4,    // one step smaller
    CopyToAll = 5,  // the front view's scale and place to every window of the request
    Arrange = 6,    // the windows of the request laid out on the screen afresh
    Rearrange = 7,  // as Arrange, but a window the user moved or resized by hand since stays
};

// A command for the views of the windows in Windows: the desktop applies
// view commands to the front one of them (to all of them when none is in
// front).
struct t_ViewRequest {
    t_ViewCommand Command = t_ViewCommand::Fit;
    std::vector<uint8_t> Windows;
};

// Posts a request; the desktop takes them in order. At most 64 wait: a
// front end without views (the batch mode) never takes them, and the
// oldest are dropped.
void t_PostViewRequest(t_ViewRequest request);
// Takes the requests posted so far, oldest first.
std::vector<t_ViewRequest> t_TakeViewRequests();
// Counts every change of a source and every posted request.
uint64_t t_ViewSerial();

// How views show their windows: the shown rectangle for graphics larger and
// smaller than the view, the pixels of a reduced view (averaged in linear
// light), enlarged pixels, the mapping of view points back to window
// pixels, zoom steps, and the arrangement of the four windows on screens of
// every size.

#include <gtest/gtest.h>

#include <cmath>

#include "windows/window_arrange.h"
#include "windows/window_view.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

PlatformPicture picture(int64_t width, int64_t height, const std::function<uint32_t(int64_t, int64_t)>& at)
{
    PlatformPicture p;
    p.Width = width;
    p.Height = height;
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x) p.Pixels.push_back(at(x, y));
    return p;
}

uint32_t grey(uint32_t v) { return 0xFF000000u | v * 0x010101u; }

TEST(WindowView, FitShowsTheWholeGraphicCentredAndSmallOnesAtOneToOne)
{
    struct Case {
        double cw, ch, aw, ah;
        double scale;
        t_ViewRect shown;
    };
    const Case cases[] = {
        {4000, 3000, 640, 420, 0.14, {40, 0, 560, 420}},  // a photo in a graphic window
        {3000, 2000, 640, 420, 0.21, {5, 0, 630, 420}},   // wider than the window's shape
        {12000, 12000, 640, 400, 1.0 / 30, {120, 0, 400, 400}},
        {5000, 100, 500, 400, 0.1, {0, 195, 500, 10}},  // a thin strip
        {100, 50, 640, 420, 1, {270, 185, 100, 50}},    // smaller: 1 : 1, not enlarged
        {640, 420, 640, 420, 1, {0, 0, 640, 420}},
        {640, 400, 320, 210, 0.5, {0, 5, 320, 200}},  // a window shown at half size
    };
    for (const Case& c : cases) {
        const t_ViewLayout l = t_ResolveView(t_ViewState{}, c.cw, c.ch, c.aw, c.ah);
        SCOPED_TRACE(std::to_string(c.cw) + " x " + std::to_string(c.ch) + " in " + std::to_string(c.aw));
        EXPECT_NEAR(l.Scale, c.scale, 1e-9);
        EXPECT_NEAR(l.Shown.X, c.shown.X, 1e-6);
        EXPECT_NEAR(l.Shown.Y, c.shown.Y, 1e-6);
        EXPECT_NEAR(l.Shown.Width, c.shown.Width, 1e-6);
        EXPECT_NEAR(l.Shown.Height, c.shown.Height, 1e-6);
    }
}

TEST(WindowView, ReductionAveragesInLinearLight)
{
    // A checkerboard gives off half the light of white: sRGB 188, not 128
    // as the average of the bytes would be. A one-pixel line in four
    // columns is a quarter of the light (137); at 3 to 2 the line is shared
    // by both screen pixels it touches and never vanishes.
    const PlatformPicture board = picture(8, 8, [](int64_t x, int64_t y) { return (x + y) % 2 ? kWhite : kBlack; });
    const PlatformPicture line = picture(8, 8, [](int64_t x, int64_t) { return x % 4 == 1 ? kWhite : kBlack; });
    const PlatformPicture line3 = picture(3, 3, [](int64_t x, int64_t) { return x == 1 ? kWhite : kBlack; });
    struct Case {
        const char* name;
        const PlatformPicture* source;
        t_ViewRect rect;
        int64_t w, h;
        uint32_t expected;  // every output pixel
    };
    const Case cases[] = {
        {"checkerboard 8 to 4", &board, {0, 0, 8, 8}, 4, 4, grey(188)},
        {"checkerboard 8 to 1", &board, {0, 0, 8, 8}, 1, 1, grey(188)},
        {"checkerboard 8 to 2", &board, {0, 0, 8, 8}, 2, 2, grey(188)},
        {"line 8 to 2", &line, {0, 0, 8, 8}, 2, 2, grey(137)},
        {"line 3 to 2", &line3, {0, 0, 3, 3}, 2, 2, grey(156)},
    };
    for (const Case& c : cases) {
        const PlatformPicture out = t_ScaleViewPixels(*c.source, c.rect, c.w, c.h, kBlack);
        ASSERT_EQ(out.Width, c.w) << c.name;
        ASSERT_EQ(out.Height, c.h) << c.name;
        for (uint32_t p : out.Pixels) EXPECT_EQ(p, c.expected) << c.name;
    }
}

TEST(WindowView, EnlargedPixelsAreWholeSquaresAndOutsideIsBackground)
{
    const PlatformPicture two = picture(2, 2, [](int64_t x, int64_t y) { return x == 0 && y == 0 ? kWhite : kBlack; });
    const PlatformPicture out = t_ScaleViewPixels(two, {0, 0, 2, 2}, 6, 6, kBlack);
    ASSERT_EQ(out.Pixels.size(), 36u);
    for (int64_t y = 0; y < 6; ++y)
        for (int64_t x = 0; x < 6; ++x)
            EXPECT_EQ(out.Pixels[static_cast<size_t>(y * 6 + x)], x < 3 && y < 3 ? kWhite : kBlack) << x << "," << y;
    // A rectangle reaching past the source: the part outside is background.
    const PlatformPicture past = t_ScaleViewPixels(two, {1, 0, 2, 2}, 2, 2, 0xFF00FF00u);
    EXPECT_EQ(past.Pixels, (std::vector<uint32_t>{kBlack, 0xFF00FF00u, kBlack, 0xFF00FF00u}));
    // Half of a reduced screen pixel outside: half the background's light.
    const PlatformPicture white = picture(1, 1, [](int64_t, int64_t) { return kWhite; });
    EXPECT_EQ(t_ScaleViewPixels(white, {0, 0, 2, 1}, 1, 1, kBlack).Pixels, std::vector<uint32_t>{grey(188)});
    // Nothing to show gives nothing, not a crash.
    EXPECT_TRUE(t_ScaleViewPixels(PlatformPicture{}, {0, 0, 1, 1}, 4, 4, kBlack).Pixels.empty());
    EXPECT_TRUE(t_ScaleViewPixels(two, {0, 0, 0, 2}, 4, 4, kBlack).Pixels.empty());
}

TEST(WindowView, ViewPointsMapToWindowPixelsAtEveryZoom)
{
    struct Case {
        t_ViewState state;
        double cw, ch, aw, ah;
        double px, py;
        int64_t x, y;
        bool inside;
    };
    const Case cases[] = {
        {{}, 4000, 3000, 640, 420, 40, 0, 0, 0, true},               // fit 0.14, left edge of the picture
        {{}, 4000, 3000, 640, 420, 599.9, 419.9, 3999, 2999, true},  // its last pixel
        {{}, 4000, 3000, 640, 420, 20, 10, -143, 71, false},         // the margin left of it
        {{1, 0, 0}, 4000, 3000, 640, 420, 10, 20, 10, 20, true},     // 1 : 1 from the top left
        {{1, 1000, 500}, 4000, 3000, 640, 420, 10, 20, 1010, 520, true},
        {{1, 9000, 9000}, 4000, 3000, 640, 420, 639, 419, 3999, 2999, true},  // scrolled past the end: clamped
        {{4, 100, 100}, 4000, 3000, 640, 420, 7, 9, 101, 102, true},          // four screen pixels a pixel
        {{2, 0, 0}, 100, 50, 640, 420, 220, 160, 0, 0, true},                 // enlarged, still centred
    };
    for (const Case& c : cases) {
        const t_ViewLayout l = t_ResolveView(c.state, c.cw, c.ch, c.aw, c.ah);
        int64_t x = 0, y = 0;
        EXPECT_EQ(t_ViewPointToContent(l, c.px, c.py, x, y), c.inside) << c.px << "," << c.py;
        EXPECT_EQ(x, c.x) << c.px << "," << c.py;
        EXPECT_EQ(y, c.y) << c.px << "," << c.py;
    }
}

TEST(WindowView, ZoomStepsAndZoomAboutAPoint)
{
    struct Case {
        double scale;
        int direction;
        double next;
    };
    const Case cases[] = {
        {1, 1, 2},
        {2, 1, 3},
        {16, 1, 16},
        {1, -1, 2.0 / 3},
        {0.14, 1, 1.0 / 6},
        {0.14, -1, 0.125},
        {1.0 / 32, -1, 1.0 / 32},
        {0.5, -1, 1.0 / 3},
        {1.5, 1, 2},
        {1.5, -1, 1},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(t_ViewZoomStep(c.scale, c.direction), c.next) << c.scale;

    // The pixel under the mouse stays under it when the scale changes.
    const t_ViewLayout before = t_ResolveView(t_ViewState{}, 4000, 3000, 640, 420);
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    t_ViewPointToContent(before, 300, 200, x0, y0);
    const t_ViewState zoomed = t_ViewZoomAbout(before, 2, 300, 200);
    const t_ViewLayout after = t_ResolveView(zoomed, 4000, 3000, 640, 420);
    ASSERT_TRUE(t_ViewPointToContent(after, 300, 200, x1, y1));
    EXPECT_EQ(x1, x0);
    EXPECT_EQ(y1, y0);
}

// The decorated frames of an arrangement.
std::vector<t_ViewRect> outerFrames(const std::vector<t_ArrangedWindow>& arranged, const t_FrameExtents& e)
{
    std::vector<t_ViewRect> outer;
    for (const t_ArrangedWindow& a : arranged) {
        outer.push_back({a.Frame.X - e.Left, a.Frame.Y - e.Top, a.Frame.Width + e.Left + e.Right,
                         a.Frame.Height + e.Top + e.Bottom});
    }
    return outer;
}

bool overlap(const t_ViewRect& a, const t_ViewRect& b)
{
    return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
}

TEST(WindowArrange, FourWindowsOnEveryScreenWithoutOverlap)
{
    // The text window (80 x 25 cells of 14.3 x 29.8 points, readable down
    // to 0.56) and three graphic windows of 640 x 400, with a 25-point
    // menu bar each; the areas of the usual screens less a panel, and the
    // frames of openbox, of a wide decoration and of none.
    const std::vector<t_ArrangeWindow> windows = {
        {1143, 744, 25, 0.56}, {640, 400, 25, 0}, {640, 400, 25, 0}, {640, 400, 25, 0}};
    struct Case {
        t_ViewRect area;
        double smallest;  // the least scale of the graphic windows expected
        bool readable;    // room for the text window at its reading limit
    };
    const Case cases[] = {
        {{0, 0, 1366, 768}, 0.5, true},  {{0, 0, 1920, 1080}, 0.8, true}, {{0, 0, 2560, 1440}, 1, true},
        {{0, 0, 1920, 1052}, 0.8, true}, {{0, 30, 3840, 2130}, 1, true},  {{0, 0, 1024, 600}, 0.3, true},
        {{0, 0, 800, 480}, 0.1, false},
    };
    const t_FrameExtents extents[] = {{1, 1, 24, 5}, {8, 8, 40, 8}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        for (const t_FrameExtents& e : extents) {
            SCOPED_TRACE(std::to_string(c.area.Width) + " x " + std::to_string(c.area.Height) + ", title " +
                         std::to_string(e.Top));
            const std::vector<t_ArrangedWindow> arranged = t_ArrangeWindows(c.area, e, windows);
            ASSERT_EQ(arranged.size(), windows.size());
            const std::vector<t_ViewRect> outer = outerFrames(arranged, e);
            for (size_t i = 0; i < outer.size(); ++i) {
                EXPECT_GE(outer[i].X, c.area.X) << i;
                EXPECT_GE(outer[i].Y, c.area.Y) << i;
                EXPECT_LE(outer[i].X + outer[i].Width, c.area.X + c.area.Width) << i;
                EXPECT_LE(outer[i].Y + outer[i].Height, c.area.Y + c.area.Height) << i;
                EXPECT_LE(arranged[i].Scale, 1.0) << i;
                // The frame holds the scaled content and the full menu bar.
                EXPECT_EQ(arranged[i].Frame.Height, std::floor(windows[i].Height * arranged[i].Scale) + 25) << i;
                for (size_t j = i + 1; j < outer.size(); ++j)
                    EXPECT_FALSE(overlap(outer[i], outer[j])) << i << "," << j;
            }
            if (c.readable || e.Top < 30) {
                EXPECT_GE(arranged[0].Scale, 0.56) << "the text stays readable";
            }
            for (size_t i = 1; i < 4; ++i) EXPECT_GE(arranged[i].Scale, c.smallest - (e.Top > 30 ? 0.1 : 0)) << i;
        }
    }
}

TEST(WindowArrange, AnAreaTooSmallStillGivesFramesThatDoNotOverlap)
{
    const std::vector<t_ArrangeWindow> windows = {
        {1143, 744, 25, 0.56}, {640, 400, 25, 0}, {640, 400, 25, 0}, {640, 400, 25, 0}};
    const t_FrameExtents e{1, 1, 24, 5};
    const std::vector<t_ArrangedWindow> arranged = t_ArrangeWindows({0, 0, 300, 200}, e, windows);
    const std::vector<t_ViewRect> outer = outerFrames(arranged, e);
    ASSERT_EQ(outer.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = i + 1; j < 4; ++j) EXPECT_FALSE(overlap(outer[i], outer[j])) << i << "," << j;
    EXPECT_TRUE(t_ArrangeWindows({0, 0, 300, 200}, e, {}).empty());
}

}  // namespace

// The whole graphic a view shows in place of a window's cut picture: where
// graphic and window meet it is the window's picture pixel for pixel, at
// every window depth and for every base format; it is kept only for a
// graphic larger than the window, stands for the graphic's enlarged pixels,
// and goes when the window is cleared.

#include <gtest/gtest.h>

#include <optional>

#include "graphic_window_fixture.h"
#include "graphics/draw.h"
#include "graphics/view_source.h"
#include "windows/window_geometry.h"
#include "windows/window_image.h"
#include "windows/window_view.h"

namespace {

class ViewSourceTest : public GraphicWindowTest {};

// A graphic of the format whose pixels differ from their neighbours, so
// that a shifted or mixed-up pixel shows.
g_Graphic patterned(int64_t format, int64_t width, int64_t height, int64_t scale = 1)
{
    g_Graphic g = g_EmptyGraphic();
    g.Format = format;
    g.Width = width;
    g.Height = height;
    g.Size = width * height;
    g.ScaleWidth = scale;
    g.ScaleHeight = scale;
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            const auto v = static_cast<uint8_t>(x * 37 + y * 91 + (x * y) % 7);
            switch (format) {
            case g_FormatMonochrome: g.Data.push_back((x + y / 3) & 1); break;
            case g_Format16Color: g.Data.push_back(static_cast<uint8_t>((x * 3 + y) & 15)); break;
            case g_FormatGrey: g.Data.push_back(v); break;
            case g_FormatRGBColor: g.Data.insert(g.Data.end(), {v, uint8_t(v * 3), uint8_t(255 - v)}); break;
            case g_FormatAGrey: g.Data.insert(g.Data.end(), {255, v}); break;
            default: g.Data.insert(g.Data.end(), {255, v, uint8_t(v * 5), uint8_t(v ^ 0x5A)}); break;
            }
        }
    }
    return g;
}

// Shows the graphic in window 1 as the converter does: cleared, drawn at
// the top left, published.
void show(const g_Graphic& g)
{
    LogCapture quiet;
    g_ClearScreen(1, 0, -1);
    g_Draw(1, g, 0, 0, 1, -1);
    g_PublishViewSource(1, g);
}

TEST_F(ViewSourceTest, WhereGraphicAndWindowMeetTheSourceIsTheWindowsPicture)
{
    const int64_t formats[] = {g_FormatMonochrome, g_Format16Color, g_FormatGrey,
                               g_FormatRGBColor,   g_FormatAGrey,   g_FormatARGBColor};
    for (int64_t depth : {1, 4, 8, 16, 24, 32}) {
        openWindow(1, depth, 32, 32);
        t_WindowVisible(1, true);
        for (int64_t format : formats) {
            SCOPED_TRACE("depth " + std::to_string(depth) + ", format " + std::to_string(format));
            show(patterned(format, 80, 40));
            const t_ViewSource source = t_GetViewSource(1);
            ASSERT_TRUE(source.Picture);
            EXPECT_EQ(source.ContentWidth, 80);
            EXPECT_EQ(source.ContentHeight, 40);
            ASSERT_EQ(source.Picture->Width, 80);
            ASSERT_EQ(source.Picture->Height, 40);
            const std::optional<PlatformPicture> window = t_WindowImage(1);
            ASSERT_TRUE(window);
            int differing = 0;
            for (int64_t y = 0; y < 32; ++y)
                for (int64_t x = 0; x < 32; ++x)
                    differing += source.Picture->Pixels[static_cast<size_t>(y * 80 + x)] !=
                                 window->Pixels[static_cast<size_t>(y * 32 + x)];
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST_F(ViewSourceTest, OnlyAGraphicLargerThanTheWindowHasOneAndAClearTakesItAway)
{
    openWindow(1, 32, 32, 32);
    t_WindowVisible(1, true);
    show(patterned(g_FormatARGBColor, 32, 32));
    EXPECT_FALSE(t_GetViewSource(1).Picture) << "a graphic that fits";
    // Wider only: the content is the graphic's width and the window's
    // height, the rows below the graphic in the window's cleared colour.
    show(patterned(g_FormatARGBColor, 80, 16));
    const t_ViewSource wide = t_GetViewSource(1);
    ASSERT_TRUE(wide.Picture);
    EXPECT_EQ(wide.ContentWidth, 80);
    EXPECT_EQ(wide.ContentHeight, 32);
    EXPECT_EQ(wide.GraphicHeight, 16);
    EXPECT_EQ(wide.Background, t_WindowImage(1)->Pixels.back());
    // A graphic with pixels drawn 2 x 2 large covers twice its size.
    show(patterned(g_FormatARGBColor, 20, 20, 2));
    const t_ViewSource doubled = t_GetViewSource(1);
    ASSERT_TRUE(doubled.Picture);
    EXPECT_EQ(doubled.GraphicWidth, 40);
    EXPECT_EQ(doubled.Picture->Width, 20);
    const std::optional<PlatformPicture> window = t_WindowImage(1);
    EXPECT_EQ(doubled.Picture->Pixels[static_cast<size_t>(7 * 20 + 5)],
              window->Pixels[static_cast<size_t>(15 * 32 + 11)]);
    {
        LogCapture quiet;
        g_ClearScreen(1, 0, -1);
    }
    EXPECT_FALSE(t_GetViewSource(1).Picture);
}

}  // namespace

// A shell test once saw a 32 x 800 picture for a 4-bit window asked for as
// 32 x 16. That is the documented size check of t_InitWindow: a height
// outside 32 ... 8192 is reported and replaced by 800 (a width outside
// 32 ... 8192 by 1280). These tests pin that down together with the picture
// of the smallest window that is taken as asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "graphic_window_fixture.h"
#include "graphics/draw.h"
#include "windows/window_image.h"

namespace {

class SmallWindowTest : public GraphicWindowTest {};

TEST_F(SmallWindowTest, HeightBelow32IsReportedAndReplacedBy800)
{
    std::vector<std::string> lines;
    {
        LogCapture log;
        t_InitWindow(1, 4, false, 32, 16, 0, 0, t_EmptyFont(), true);
        lines = log.lines();
    }
    EXPECT_NE(std::find(lines.begin(), lines.end(), "t_InitWindow: GraphicWindow #1 cannot display 16 vertical pixel."),
              lines.end());
    EXPECT_EQ(win(1).Width, 32);
    EXPECT_EQ(win(1).Height, 800);
}

TEST_F(SmallWindowTest, FourBitWindowOf32By32GivesA32By32Picture)
{
    openWindow(1, 4, 32, 32);
    const t_Window& w = win(1);
    ASSERT_EQ(w.Width, 32);
    ASSERT_EQ(w.Height, 32);
    EXPECT_GE(w.MemoryEnd - w.MemoryStart + 1, 32 / 2 * 32);

    // A mark in the last pixel shows up in the last pixel of the picture only.
    g_Plot(1, 31, 31, t_RGBColor{255, 255, 255, 255});
    std::vector<uint32_t> pixels(32 * 32);
    ASSERT_TRUE(t_RenderBlock(w.MemoryStart, 4, 32, 32, pixels.data()));
    EXPECT_EQ(pixels.back(), 0xFFFFFFFFu);
    EXPECT_NE(pixels[pixels.size() - 2], 0xFFFFFFFFu);

    const std::optional<PlatformPicture> picture = t_WindowImage(1);
    if (picture) {  // none while the window is not shown
        EXPECT_EQ(picture->Width, 32);
        EXPECT_EQ(picture->Height, 32);
        EXPECT_EQ(picture->Pixels.size(), 32u * 32u);
    }
}

}  // namespace

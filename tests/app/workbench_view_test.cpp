// What the converter hands to the desktop's views: every graphic larger than
// its window whole, also one with compression layers, so that the view can
// show it reduced, zoomed and panned instead of cut at the window's edge;
// and, after a window-size command, the request to lay the windows out
// again.

#include "app_fixture.h"
#include "windows/window_view.h"

using namespace apptest;

class WorkbenchView : public ::testing::Test {
protected:
    void SetUp() override
    {
        Fresh();
        folder = makeTempFolder();
    }
    std::string folder;
};

namespace {

// A 700 x 450 picture, larger than the graphic windows (640 x 400): stripes
// three pixels wide across a gradient, so that a view of another graphic,
// or of the window's cut picture, differs in many pixels.
std::string WriteLargePicture(const std::string& folder)
{
    PlatformPicture p;
    p.Width = 700;
    p.Height = 450;
    for (int64_t y = 0; y < p.Height; ++y) {
        for (int64_t x = 0; x < p.Width; ++x) {
            const auto level = static_cast<uint32_t>((x + y) * 255 / (p.Width + p.Height));
            p.Pixels.push_back((x / 3) % 2 ? 0xFF000000u | level << 16 | (255 - level) << 8 : 0xFFFFFFFFu);
        }
    }
    const std::string path = folder + "/gross.png";
    EXPECT_EQ(setbinarytofile(path, platformencodepng(p)), 0);
    return path;
}

// The view sources of the windows 1, 2 and 3.
std::vector<t_ViewSource> Sources()
{
    std::vector<t_ViewSource> sources;
    for (uint8_t w : {1, 2, 3}) sources.push_back(t_GetViewSource(w));
    return sources;
}

}  // namespace

TEST_F(WorkbenchView, AGraphicWithCompressionLayersIsHandedToTheViewWhole)
{
    Batch({Open(WriteLargePicture(folder))});
    const std::vector<t_ViewSource> plain = Sources();
    for (const t_ViewSource& s : plain) {
        ASSERT_TRUE(s.Picture);
        EXPECT_EQ(s.Picture->Width, 700);
    }
    // Layer upon layer: each window's view gets the graphic the layers
    // hold, as the window's depth shows it, pixel for pixel.
    const struct {
        const char* Item;
        int64_t Format;
    } layers[] = {
        {"Komprimieren/Grafik Packen", 15},
        {"Komprimieren/Grafik RLE komprimieren", 35},
        {"Komprimieren/Grafik LZW komprimieren", 135},
    };
    for (const auto& layer : layers) {
        SCOPED_TRACE(layer.Item);
        Batch({Menu(layer.Item)});
        ASSERT_EQ(State().argbGraphic->Format, layer.Format);
        const std::vector<t_ViewSource> layered = Sources();
        for (size_t i = 0; i < layered.size(); ++i) {
            SCOPED_TRACE("window " + std::to_string(i + 1));
            ASSERT_TRUE(layered[i].Picture);
            EXPECT_EQ(layered[i].Picture->Pixels, plain[i].Picture->Pixels);
            EXPECT_EQ(layered[i].ContentWidth, plain[i].ContentWidth);
            EXPECT_EQ(layered[i].ContentHeight, plain[i].ContentHeight);
        }
    }
}

TEST_F(WorkbenchView, AWindowSizeCommandAsksTheDesktopToLayTheWindowsOutAgain)
{
    t_TakeViewRequests();
    Batch({Menu("Fenstergröße/aRGB Fenster 560 x 384")});
    std::vector<t_ViewRequest> requests = t_TakeViewRequests();
    Batch({Menu("Fenstergröße/aRGB Fenster 640 x 400")});
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Command, t_ViewCommand::Rearrange);
    EXPECT_EQ(requests[0].Windows, (std::vector<uint8_t>{0, 1, 2, 3}));
}

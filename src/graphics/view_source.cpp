#include "graphics/view_source.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "codecs/picture_decode.h"
#include "graphics/compression.h"
#include "graphics/draw.h"
#include "graphics/platform_image.h"
#include "windows/window.h"
#include "windows/window_view.h"

namespace {

// The largest source kept, in pixels (256 MiB): a larger graphic is kept
// reduced by a whole factor, which the view shows at 1 : 1 as that factor's
// blocks. The program holds the graphic itself in any case.
constexpr int64_t kMaxSourcePixels = int64_t{1} << 26;

// Scale factors as the drawing reads them: 1 ... 15, 0 for 16.
int64_t factor(int64_t scale) { return (scale & 15) ? (scale & 15) : 16; }

// True when the picture of the graphic can be made without a message: a
// base format, a sane size and Data for every pixel.
bool collectable(const g_Graphic& g)
{
    const int64_t bpp = g.Format >= 0 && g.Format <= g_FormatARGBColor ? g_BytesPerPixel(g.Format) : 0;
    if (bpp == 0 || g.Width <= 0 || g.Height <= 0 || g.Width > kPlatformLargestPicturePixels / g.Height) return false;
    return static_cast<int64_t>(g.Data.size()) / bpp >= g.Width * g.Height;
}

}  // namespace

void g_PublishViewSource(uint8_t window, const g_Graphic& graphic)
{
    if (window >= t_WindowCount) return;
    const t_Window& w = t_WindowRecord(window);
    const int64_t ww = t_Load(w.Width);
    const int64_t wh = t_Load(w.Height);
    const double gw = double(graphic.Width) * double(factor(graphic.ScaleWidth));
    const double gh = double(graphic.Height) * double(factor(graphic.ScaleHeight));
    if ((gw <= double(ww) && gh <= double(wh)) || !collectable(graphic)) {
        t_SetViewSource(window, {});
        return;
    }
    std::optional<PlatformPicture> picture = g_GraphicToNSImage(graphic);
    if (!picture) {
        t_SetViewSource(window, {});
        return;
    }
    const int64_t count = picture->Width * picture->Height;
    if (count > kMaxSourcePixels) {
        const auto k = static_cast<int64_t>(std::ceil(std::sqrt(double(count) / double(kMaxSourcePixels))));
        const int64_t w = (picture->Width + k - 1) / k, h = (picture->Height + k - 1) / k;
        *picture = t_ScaleViewPixels(*picture, t_ViewRect{0, 0, double(w * k), double(h * k)}, w, h, 0xFF000000u);
    }
    t_ViewSource source;
    source.GraphicWidth = gw;
    source.GraphicHeight = gh;
    source.ContentWidth = std::max(gw, double(ww));
    source.ContentHeight = std::max(gh, double(wh));
    // Where the graphic leaves part of the window free, that part shows the
    // colour the window was cleared to; its bottom-right pixel is one of it.
    const t_RGBColor c = g_ScrnRGB(window, ww - 1, wh - 1);
    source.Background = 0xFF000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
    source.Picture = std::make_shared<const PlatformPicture>(std::move(*picture));
    t_SetViewSource(window, std::move(source));
}

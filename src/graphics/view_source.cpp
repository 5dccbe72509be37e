#include "graphics/view_source.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "codecs/picture_decode.h"
#include "graphics/compression.h"
#include "graphics/draw.h"
#include "records/palette.h"
#include "windows/window.h"
#include "windows/window_view.h"

namespace {

// The largest source kept, in pixels (256 MiB): a larger graphic is kept
// reduced by a whole factor, which the view shows at 1 : 1 as that factor's
// blocks. The program holds the graphic itself in any case.
constexpr int64_t kMaxSourcePixels = int64_t{1} << 26;

// Scale factors as the drawing reads them: 1 ... 15, 0 for 16.
int64_t factor(int64_t scale) { return (scale & 15) ? (scale & 15) : 16; }

// True when the graphic's pixels can be read without a message: a base
// format, a sane size and Data for every pixel.
bool collectable(const g_Graphic& g)
{
    const int64_t bpp = g.Format >= 0 && g.Format <= g_FormatARGBColor ? g_BytesPerPixel(g.Format) : 0;
    if (bpp == 0 || g.Width <= 0 || g.Height <= 0 || g.Width > kPlatformLargestPicturePixels / g.Height) return false;
    return static_cast<int64_t>(g.Data.size()) / bpp >= g.Width * g.Height;
}

uint32_t opaque(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }

// The palette index of a colour, remembered for the colours met last: a
// photo repeats its colours often, and the nearest-colour search is the
// slow part of the 16-colour window's pixels.
class PaletteCache {
public:
    int64_t index(uint32_t r, uint32_t g, uint32_t b)
    {
        const uint32_t key = (r << 16) | (g << 8) | b;
        Entry& e = entries_[(key ^ (key >> 12)) & (kSize - 1)];
        if (e.Key != key + 1) e = Entry{key + 1, static_cast<uint8_t>(g_PaletteIndex(r, g, b) & 15)};
        return e.Index;
    }

private:
    static constexpr size_t kSize = 1 << 16;
    struct Entry {
        uint32_t Key = 0;  // the colour + 1; 0 for an empty entry
        uint8_t Index = 0;
    };
    std::vector<Entry> entries_ = std::vector<Entry>(kSize);
};

// The pixels of the graphic as a window of the given depth shows them when
// the graphic is drawn into it: the same choice of colour as the drawing
// makes (black or white by the sum of the components, the nearest palette
// colour, the grey level), then the colours the window's picture has.
PlatformPicture shownPixels(const g_Graphic& graphic, int64_t depth)
{
    std::array<uint32_t, 16> palette{};
    for (uint32_t i = 0; i < 16; ++i) {
        const t_RGBColor c = t_PaletteColor(i);
        palette[i] = opaque(c.Red, c.Green, c.Blue);
    }
    PaletteCache cache;
    PlatformPicture p;
    p.Width = graphic.Width;
    p.Height = graphic.Height;
    const int64_t count = graphic.Width * graphic.Height;
    p.Pixels.resize(static_cast<size_t>(count));
    const uint8_t* d = graphic.Data.data();
    for (int64_t i = 0; i < count; ++i) {
        int64_t nibble = -1;
        uint32_t r = 0, g = 0, b = 0;
        switch (graphic.Format) {
        case g_FormatMonochrome: nibble = (d[i] & 1) ? 15 : 0; break;
        case g_Format16Color: nibble = d[i] & 15; break;
        case g_FormatGrey: r = g = b = d[i]; break;
        case g_FormatRGBColor: r = d[3 * i], g = d[3 * i + 1], b = d[3 * i + 2]; break;
        case g_FormatAGrey: r = g = b = d[2 * i + 1]; break;
        default: r = d[4 * i + 1], g = d[4 * i + 2], b = d[4 * i + 3]; break;
        }
        if (nibble >= 0) {
            const uint32_t c = palette[static_cast<size_t>(nibble)];
            r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        }
        uint32_t& out = p.Pixels[static_cast<size_t>(i)];
        switch (depth) {
        case 1: out = (nibble >= 0 ? nibble >= 9 : r + g + b > 383) ? 0xFFFFFFFFu : 0xFF000000u; break;
        case 4: out = palette[static_cast<size_t>(nibble >= 0 ? nibble : cache.index(r, g, b))]; break;
        case 8:
        case 16: {
            const uint32_t v = (r + g + b) / 3;
            out = opaque(v, v, v);
            break;
        }
        default: out = opaque(r, g, b); break;
        }
    }
    return p;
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
    PlatformPicture picture = shownPixels(graphic, t_Load(w.BitDepth));
    const int64_t count = picture.Width * picture.Height;
    if (count > kMaxSourcePixels) {
        const auto k = static_cast<int64_t>(std::ceil(std::sqrt(double(count) / double(kMaxSourcePixels))));
        const int64_t kw = (picture.Width + k - 1) / k, kh = (picture.Height + k - 1) / k;
        picture = t_ScaleViewPixels(picture, t_ViewRect{0, 0, double(kw * k), double(kh * k)}, kw, kh, 0xFF000000u);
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
    source.Picture = std::make_shared<const PlatformPicture>(std::move(picture));
    t_SetViewSource(window, std::move(source));
}

#include "graphics/platform_image.h"

#include <cstdint>
#include <algorithm>
#include <cstring>

#include "graphics/compression.h"
#include "codecs/picture_decode.h"
#include "records/palette.h"
#include "tools/large.h"
#include "tools/log.h"

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return kOpaque | (r << 16) | (g << 8) | b; }

uint32_t palette(uint32_t index)
{
    const t_RGBColor c = t_PaletteColor(index);
    return rgb(c.Red, c.Green, c.Blue);
}

// The graphic's record for the picture with empty Data, or nothing (after
// the log line) when there is no picture or it is inconsistent.
std::optional<g_Graphic> graphicFor(const std::optional<PlatformPicture>& picture)
{
    if (!picture) {
        kplog("g_NSImageToGraphic: NSImage could not be loaded.");
        return std::nullopt;
    }
    const int64_t w = picture->Width;
    const int64_t h = picture->Height;
    if (w <= 0 || h <= 0 || w > kPlatformLargestPicturePixels / h) {
        kplog("g_NSImageToGraphic: CGImage could not be loaded.");
        return std::nullopt;
    }
    if (picture->Pixels.size() != static_cast<size_t>(w * h)) {
        kplog("g_NSImageToGraphic: Bitmap could not be loaded.");
        return std::nullopt;
    }
    g_Graphic g = g_EmptyGraphic();
    g.Format = g_FormatARGBColor;
    g.Size = w * h;
    g.Width = w;
    g.Height = h;
    g.ScaleWidth = 1;
    g.ScaleHeight = 1;
    g.Reserved = 0;
    return g;
}

// 0xAARRGGBB becomes the bytes A, R, G, B: the word in big-endian order,
// one byte swap a pixel (the compiler vectorises the loop).
void argbBytes(const uint32_t* in, size_t count, uint8_t* out)
{
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = in[i];
        const uint32_t bigEndian = (p >> 24) | ((p >> 8) & 0xFF00u) | ((p << 8) & 0xFF0000u) | (p << 24);
        std::memcpy(out + 4 * i, &bigEndian, 4);
    }
}

}  // namespace

g_Graphic g_NSImageToGraphic(const std::optional<PlatformPicture>& picture)
{
    std::optional<g_Graphic> g = graphicFor(picture);
    if (!g) return g_EmptyGraphic();
    const size_t count = picture->Pixels.size();
    g->Data.resize(count * 4);
    argbBytes(picture->Pixels.data(), count, g->Data.data());
    return std::move(*g);
}

g_Graphic g_NSImageToGraphic(std::optional<PlatformPicture>&& picture)
{
    std::optional<g_Graphic> g = graphicFor(picture);
    if (!g) {
        picture.reset();
        return g_EmptyGraphic();
    }
    // Bands of 256 K pixels (1 MiB): the graphic grows by a band, written
    // once its bytes are zeroed, and the band's pixels, read for the last
    // time, go back to the system; the memory reserved for the graphic
    // counts only where it has been written.
    constexpr size_t kBand = size_t{1} << 18;
    const size_t count = picture->Pixels.size();
    uint32_t* in = picture->Pixels.data();
    g->Data.reserve(count * 4);
    for (size_t at = 0; at < count; at += kBand) {
        const size_t n = std::min(kBand, count - at);
        const size_t written = g->Data.size();
        g->Data.resize(written + n * 4);
        argbBytes(in + at, n, g->Data.data() + written);
        largerelease(in + at, n * 4);
    }
    picture.reset();
    return std::move(*g);
}

std::optional<PlatformPicture> g_GraphicToNSImage(const g_Graphic& graphic)
{
    if (graphic.Data.empty()) return std::nullopt;
    const g_Graphic g = g_RemoveCompressions(graphic);
    const int64_t w = g.Width;
    const int64_t h = g.Height;
    if (w <= 0 || h <= 0 || w > kPlatformLargestPicturePixels / h) {
        kplog("g_GraphicToNSImage: Image could not be created.");
        return std::nullopt;
    }
    const int64_t count = w * h;
    const int64_t bpp = g_BytesPerPixel(g.Format);
    if (bpp == 0) {
        // Nothing can be collected for a pixel of an unknown format. The
        // message is written once for the whole graphic rather than once a
        // pixel, so that a large picture cannot flood the log with millions
        // of equal lines.
        kplog("g_GraphicToNSImage: Illegal bit depth.");
        kplog("g_GraphicToNSImage: Image could not be created.");
        return std::nullopt;
    }
    // Data too short for Width x Height pixels cannot be collected.
    if (static_cast<int64_t>(g.Data.size()) / bpp < count) {
        kplog("g_GraphicToNSImage: Data could not be collected.");
        return std::nullopt;
    }
    PlatformPicture picture;
    picture.Width = w;
    picture.Height = h;
    picture.Pixels.resize(static_cast<size_t>(count));
    const uint8_t* d = g.Data.data();
    for (int64_t i = 0; i < count; ++i) {
        uint32_t p = kOpaque;
        switch (g.Format) {
        case g_FormatMonochrome: p = palette((d[i] & 1) != 0 ? 15 : 0); break;
        case g_Format16Color: p = palette(d[i] & 15); break;
        case g_FormatGrey: p = rgb(d[i], d[i], d[i]); break;
        case g_FormatRGBColor: p = rgb(d[3 * i], d[3 * i + 1], d[3 * i + 2]); break;
        case g_FormatAGrey: p = rgb(d[2 * i + 1], d[2 * i + 1], d[2 * i + 1]); break;
        case g_FormatARGBColor: p = rgb(d[4 * i + 1], d[4 * i + 2], d[4 * i + 3]); break;
        }
        picture.Pixels[static_cast<size_t>(i)] = p;
    }
    return picture;
}

#include "graphics/font_from_graphic.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "graphics/compression.h"
#include "graphics/convert.h"
#include "codecs/picture_decode.h"
#include "tools/log.h"

namespace {

t_Font fontframe(uint8_t start, uint8_t end, int64_t format, int64_t cellWidth, int64_t cellHeight)
{
    t_Font font = t_EmptyFont();
    font.Format = format;
    font.Start = start;
    font.End = end;
    font.Width = cellWidth;
    font.Height = cellHeight;
    font.Reserved = 0;
    font.Size = 0;
    return font;
}

// A record whose Width and Height give more pixels than an imported picture
// may have cannot be real (its Data would be a quarter gigabyte at least):
// the glyph data it asks for are not allocated.
bool toolarge(const g_Graphic& g)
{
    return g.Width > 0 && g.Height > 0 && g.Width > kPlatformLargestPicturePixels / g.Height;
}

std::string cellsize(int64_t w, int64_t h) { return std::to_string(w) + " x " + std::to_string(h); }

// Cuts a monochrome font of rows x columns cells. Any non-zero source byte
// counts as a set pixel, so a monochrome source with bytes other than 0 and
// 1 still gives the picture one expects.
t_Font monochromefont(const g_Graphic& source, int64_t rows, int64_t columns, uint8_t start, uint8_t end)
{
    const g_Graphic g = g_Convert(g_RemoveCompressions(source), g_DestinationMonochromeThreshold);
    const int64_t width = std::max<int64_t>(g.Width, 0);
    const int64_t height = std::max<int64_t>(g.Height, 0);
    const int64_t cellWidth = width / columns;
    const int64_t cellHeight = height / rows;
    t_Font font = fontframe(start, end, 0, cellWidth, cellHeight);
    if (toolarge(g)) {
        kplog("g_Generate96CharFont: BitMap too large to create a Font.");
        return font;
    }
    if (cellWidth == 0 || cellHeight == 0) {
        // An absent graphic (no Data) simply gives the empty font.
        if (!g.Data.empty())
            kplog("g_Generate96CharFont: BitMap too small to create " + cellsize(cellWidth, cellHeight) +
                  " Pixel Font.");
        return font;
    }
    const int64_t b = (cellWidth + 7) / 8;
    const size_t n = g.Data.size();
    font.Data.reserve(static_cast<size_t>(rows * columns * cellHeight * b));
    for (int64_t r = 0; r < rows; ++r) {
        for (int64_t c = 0; c < columns; ++c) {
            for (int64_t y = 0; y < cellHeight; ++y) {
                const int64_t rowStart = (r * cellHeight + y) * width + c * cellWidth;
                // Columns from 64 on do not fit the 64-bit row number and
                // are stored as 0.
                uint64_t bits = 0;
                const int64_t used = std::min<int64_t>(cellWidth, 64);
                for (int64_t x = 0; x < used; ++x) {
                    const uint64_t i = static_cast<uint64_t>(rowStart + x);
                    if (i < n && g.Data[i] != 0) bits |= uint64_t{1} << x;
                }
                for (int64_t k = b - 1; k >= 0; --k) {
                    font.Data.push_back(k < 8 ? static_cast<uint8_t>(bits >> (8 * k)) : 0);
                }
            }
        }
    }
    font.Size = static_cast<int64_t>(font.Data.size());
    return font;
}

std::string hex2(uint8_t v)
{
    static const char digits[] = "0123456789ABCDEF";
    return std::string{digits[v >> 4], digits[v & 15]};
}

}  // namespace

t_Font g_Generate96CharFont(const g_Graphic& graphic) { return monochromefont(graphic, 6, 16, 32, 127); }

t_Font g_Generate128CharFont(const g_Graphic& graphic) { return monochromefont(graphic, 4, 32, 0, 127); }

t_Font g_GraphicTo256CharFont(const g_Graphic& graphic)
{
    kplog("g_GraphicTo256CharFont: Format = " + g_FormatName(graphic.Format));
    const g_Graphic g = g_Convert(g_RemoveCompressions(graphic), g_DestinationGrey);
    const int64_t width = std::max<int64_t>(g.Width, 0);
    const int64_t height = std::max<int64_t>(g.Height, 0);
    const int64_t cellWidth = width / 32;
    const int64_t cellHeight = height / 8;
    t_Font font = fontframe(0, 255, 2, cellWidth, cellHeight);
    if (toolarge(g)) {
        kplog("g_GraphicTo256CharFont: BitMap too large to create a Font.");
        return font;
    }
    if (cellWidth == 0 || cellHeight == 0) {
        if (!g.Data.empty())
            kplog("g_GraphicTo256CharFont: BitMap too small to create " + cellsize(cellWidth, cellHeight) +
                  " Pixel Font.");
        return font;
    }
    const size_t n = g.Data.size();
    font.Data.reserve(static_cast<size_t>(256 * cellWidth * cellHeight));
    for (int64_t r = 0; r < 8; ++r) {
        for (int64_t c = 0; c < 32; ++c) {
            for (int64_t y = 0; y < cellHeight; ++y) {
                const uint64_t rowStart = static_cast<uint64_t>((r * cellHeight + y) * width + c * cellWidth);
                for (int64_t x = 0; x < cellWidth; ++x) {
                    const uint64_t i = rowStart + static_cast<uint64_t>(x);
                    font.Data.push_back(i < n ? g.Data[i] : 0);
                }
            }
        }
    }
    font.Size = static_cast<int64_t>(font.Data.size());

    // The glyph of "#" (35) begins at byte 17920 when a glyph has 512
    // pixels (16 x 32); for other cell sizes the same bytes are shown, as
    // far as the data reach.
    kplog("g_GraphicTo256CharFont: Data for '#'");
    const size_t from = 17920;
    const size_t to = std::min<size_t>(from + 512, font.Data.size());
    for (size_t lineStart = from; lineStart < to; lineStart += 16) {
        std::string text;
        for (size_t i = lineStart; i < std::min(lineStart + 16, to); ++i) text += " " + hex2(font.Data[i]);
        kplog(text);
    }
    return font;
}

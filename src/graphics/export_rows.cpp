/*
 * Turns a graphic into rows of samples that a picture encoder can ask for one at a time. prepare
 * removes compression, checks format and sizes, and returns a Source that owns the pixels;
 * samplerows then describes that Source, with a Fill callback that runs row. The later steps
 * repeat none of the checks, so a Source has to come from prepare. Horizontal scaling is done in
 * row, while vertical scaling is only passed on as a repeat count.
 */
#include "graphics/export_rows.h"

#include <string>

#include "graphics/compression.h"
#include "records/palette.h"
#include "tools/checked.h"
#include "tools/log.h"

namespace exportrows {

namespace {

// A scale field (0 stands for 16) as a factor 1..16; values outside 0..15
// cannot come from a graphic file and are taken by their low four bits, as
// the file would keep them.
int64_t factor(int64_t scale)
{
    const int64_t s = scale & 15;
    return s == 0 ? 16 : s;
}

// c * 255 / a rounded, for a premultiplied colour byte c of alpha a.
inline uint8_t straight(uint8_t c, uint8_t a)
{
    if (a == 255) return c;
    // A colour byte at or above its alpha becomes 255, which keeps the quotient below within a
    // byte, and alpha 0 gives 0 instead of dividing by zero. For c = 64 and a = 128 the next line
    // gives (16320 + 64) / 128 = 128.
    if (a == 0 || c >= a) return a == 0 ? 0 : 255;
    return static_cast<uint8_t>((c * 255u + a / 2u) / a);
}

}  // namespace

int64_t samples(int64_t base)
{
    switch (base) {
    case g_FormatMonochrome:
    case g_Format16Color:
    case g_FormatGrey: return 1;
    case g_FormatAGrey: return 2;
    case g_FormatRGBColor: return 3;
    case g_FormatARGBColor: return 4;
    default: return 0;
    }
}

std::optional<Source> prepare(const g_Graphic& graphic, const char* operation)
{
    const std::string op = std::string(operation) + ": ";
    if (graphic.Data.empty()) {
        kplog(op + "No graphic to export.");
        return std::nullopt;
    }
    g_Graphic g = g_RemoveCompressions(graphic);
    const int64_t perPixel = g_BytesPerPixel(g.Format);
    if (perPixel == 0) {
        kplog(op + "Illegal graphic format.");
        return std::nullopt;
    }
    const int64_t sx = factor(g.ScaleWidth), sy = factor(g.ScaleHeight);
    const auto pixels = checkedsize({g.Width, g.Height});
    const auto bytes = checkedsize({g.Width, g.Height, perPixel});
    if (g.Width < 1 || g.Height < 1) {
        kplog(op + "Graphic without pixels.");
        return std::nullopt;
    }
    // Both scales are in the product, so this limit also covers OutWidth and OutHeight, which are
    // multiplied out below without a check.
    if (!checkedsize({g.Width, g.Height, sx, sy}, kLargestPixels)) {
        kplog(op + "Picture too large to export.");
        return std::nullopt;
    }
    // Surplus bytes are accepted and ignored; too few are refused because row reads Width x Height
    // pixels without a bounds check.
    if (!pixels || !bytes || g.Data.size() < *bytes) {
        kplog(op + "Graphic data shorter than its pixels.");
        return std::nullopt;
    }
    Source s;
    s.Base = g.Format;
    s.Width = g.Width;
    s.Height = g.Height;
    s.ScaleX = sx;
    s.ScaleY = sy;
    s.OutWidth = g.Width * sx;
    s.OutHeight = g.Height * sy;
    s.Data = std::move(g.Data);
    return s;
}

void row(const Source& s, int64_t y, uint8_t* out)
{
    const int64_t n = samples(s.Base);
    const int64_t perPixel = g_BytesPerPixel(s.Base);
    const uint8_t* in = s.Data.data() + y * s.Width * perPixel;
    uint8_t px[4] = {0, 0, 0, 0};
    for (int64_t x = 0; x < s.Width; ++x, in += perPixel) {
        switch (s.Base) {
        case g_FormatMonochrome: px[0] = in[0] & 1; break;
        case g_Format16Color: px[0] = in[0] & 15; break;
        case g_FormatGrey: px[0] = in[0]; break;
        case g_FormatAGrey:
            // Alpha comes first in the graphic's pixels but last in the samples, hence the swapped
            // places.
            px[0] = straight(in[1], in[0]);
            px[1] = in[0];
            break;
        case g_FormatRGBColor:
            px[0] = in[0];
            px[1] = in[1];
            px[2] = in[2];
            break;
        case g_FormatARGBColor:
            px[0] = straight(in[1], in[0]);
            px[1] = straight(in[2], in[0]);
            px[2] = straight(in[3], in[0]);
            px[3] = in[0];
            break;
        }
        // The row takes Width x ScaleX x n bytes, and out must have room for them.
        for (int64_t k = 0; k < s.ScaleX; ++k)
            for (int64_t c = 0; c < n; ++c) *out++ = px[c];
    }
}

SampleRows samplerows(const Source& source)
{
    SampleRows rows;
    switch (source.Base) {
    case g_FormatMonochrome: rows.Kind = SampleKind::Bilevel; break;
    case g_Format16Color: rows.Kind = SampleKind::Indexed16; break;
    case g_FormatGrey: rows.Kind = SampleKind::Grey; break;
    case g_FormatAGrey: rows.Kind = SampleKind::GreyAlpha; break;
    case g_FormatRGBColor: rows.Kind = SampleKind::Rgb; break;
    default: rows.Kind = SampleKind::Rgba; break;
    }
    rows.Width = source.OutWidth;
    rows.Rows = source.Height;
    rows.Repeat = source.ScaleY;
    for (size_t i = 0; i < 16; ++i) {
        rows.Palette[i] = (uint32_t{g_PaletteRed[i]} << 16) | (uint32_t{g_PaletteGreen[i]} << 8) | g_PaletteBlue[i];
    }
    // The callback holds a reference, so source must outlive the returned rows; y counts rows
    // before scaling.
    rows.Fill = [&source](int64_t y, uint8_t* out) { row(source, y, out); };
    return rows;
}

}  // namespace exportrows

#include "text/font_quickdraw.h"

namespace {

// The widest cell a monochrome font row holds: its bytes are read as one
// 64-bit number.
constexpr int64_t kWidestMonochromeCell = 64;

// Row r of a monochrome glyph is ceil(Width / 8) bytes read as one
// big-endian number whose bit c is column c.
void packMonochrome(const QuickDrawFont& q, t_Font& font)
{
    const auto w = static_cast<size_t>(q.CellWidth), h = static_cast<size_t>(q.CellHeight);
    const size_t rowLength = (w + 7) / 8, glyphs = size_t{q.Last} - q.First + 1;
    font.Data.assign(glyphs * h * rowLength, 0);
    for (size_t i = 0; i < glyphs * h; ++i) {
        const uint8_t* in = q.Cells.data() + i * w;
        uint8_t* out = font.Data.data() + i * rowLength;
        for (size_t c = 0; c < w; ++c) out[rowLength - 1 - c / 8] |= static_cast<uint8_t>(in[c] << (c % 8));
    }
}

// A grey glyph is Width x Height coverage bytes, indexed from code 0.
void packGrey(const QuickDrawFont& q, t_Font& font)
{
    const auto cell = static_cast<size_t>(q.CellWidth * q.CellHeight);
    font.Data.assign((size_t{q.Last} + 1) * cell, 0);
    for (size_t i = 0; i < q.Cells.size(); ++i) font.Data[size_t{q.First} * cell + i] = q.Cells[i] != 0 ? 255 : 0;
}

}  // namespace

t_Font fontfromquickdraw(const QuickDrawFont& q)
{
    t_Font font = t_EmptyFont();
    const auto cells = static_cast<size_t>(q.CellWidth * q.CellHeight) * (size_t{q.Last} - q.First + 1);
    if (!q.Error.empty() || q.CellWidth < 1 || q.CellHeight < 1 || q.Last < q.First || q.Cells.size() != cells) {
        return font;
    }
    font.Start = q.First;
    font.End = q.Last;
    font.Width = q.CellWidth;
    font.Height = q.CellHeight;
    if (q.CellWidth <= kWidestMonochromeCell) {
        font.Format = 0;
        packMonochrome(q, font);
    } else {
        font.Format = 2;
        packGrey(q, font);
    }
    font.Size = static_cast<int64_t>(font.Data.size());
    return font;
}

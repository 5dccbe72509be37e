// Apple IIgs QuickDraw II fonts: a font read has cells of the size it
// says, within the largest cell, whose pixels are 0 or 1, and the font
// record made of it has the glyph bytes its sizes say.
#include <cstdint>
#include <cstdlib>

#include "codecs/quickdraw_font.h"
#include "text/font_quickdraw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QuickDrawFont font = quickdrawfont(std::span<const uint8_t>(data, size));
    if (!font.Error.empty()) return 0;
    if (font.CellWidth < 1 || font.CellWidth > kQuickDrawLargestCell || font.CellHeight < 1 ||
        font.CellHeight > kQuickDrawLargestCell || font.First > font.Last)
        std::abort();
    const auto cells = static_cast<size_t>(font.CellWidth * font.CellHeight) * (size_t{font.Last} - font.First + 1);
    if (font.Cells.size() != cells) std::abort();
    for (const uint8_t pixel : font.Cells)
        if (pixel > 1) std::abort();
    const t_Font record = fontfromquickdraw(font);
    const auto row = static_cast<size_t>(record.Format == 0 ? (record.Width + 7) / 8 : record.Width);
    const size_t glyphs = record.Format == 0 ? size_t{font.Last} - font.First + 1 : size_t{font.Last} + 1;
    if (record.Data.size() != row * static_cast<size_t>(record.Height) * glyphs) std::abort();
    return 0;
}

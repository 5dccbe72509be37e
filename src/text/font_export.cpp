/*
 * Writes a font record as BDF text, a PSF2 console font or a PNG sheet of its glyphs. Each of the
 * three exporters first passes the font through prepare, which removes the LZW layer and checks
 * the layout, and returns an empty array when that fails. After that, pixels are read only through
 * Glyphs::coverage, which hides the different storage of monochrome and grey fonts. BDF and PSF2
 * share packedRow, which reduces the coverage to one bit a pixel, while the sheet keeps the grey
 * values.
 */
#include "text/font_export.h"

#include <optional>

#include "graphics/export_png.h"
#include "graphics/graphic.h"
#include "text/font_file.h"
#include "tools/checked.h"
#include "tools/log.h"

namespace {

// The most pixels a glyph cell may have: 2^20, so that the 256 cells of a
// glyph sheet stay within the 2^28 pixels the picture import reads.
constexpr int64_t kLargestCell = int64_t{1} << 20;

// A font checked against its layout, with the glyph pixels at hand.
struct Glyphs {
    t_Font Font;           // without the LZW layer
    // Grey fonts use it too: it is also the length of the rows packedRow writes.
    int64_t RowBytes = 0;  // ceil(Width / 8) for monochrome fonts

    // coverage checks no bounds, so a code that may lie outside the font has to pass this test
    // first.
    bool has(int64_t code) const { return code >= Font.Start && code <= Font.End; }

    // The coverage of pixel (x, y) of the glyph of code (Start..End):
    // 0 background to 255 ink. A monochrome row is one big-endian number
    // whose bit x is column x.
    uint8_t coverage(int64_t code, int64_t x, int64_t y) const
    {
        // The last byte of a row holds the leftmost eight columns. In a font 10 pixels wide (two
        // bytes a row), column 9 is bit 1 of byte 0 and column 0 is bit 0 of byte 1.
        if (Font.Format == 0) {
            const uint8_t* row = Font.Data.data() + ((code - Font.Start) * Font.Height + y) * RowBytes;
            return ((row[RowBytes - 1 - x / 8] >> (x % 8)) & 1) != 0 ? 255 : 0;
        }
        return Font.Data[static_cast<size_t>((code * Font.Height + y) * Font.Width + x)];
    }
    bool ink(int64_t code, int64_t x, int64_t y) const { return coverage(code, x, y) >= 128; }
};

// Returns the uncompressed font once its fields are known to fit its data, or nothing after one
// log line. The order of the checks matters: the cell size is bounded before the byte counts are
// multiplied, so those products cannot overflow.
std::optional<Glyphs> prepare(const t_Font& font, const char* operation)
{
    const std::string op = std::string(operation) + ": ";
    Glyphs g;
    g.Font = t_DecompressFont(font);
    const t_Font& f = g.Font;
    // Also the case of an LZW layer that could not be decoded, since t_DecompressFont then leaves
    // Data empty.
    if (f.Data.empty()) {
        kplog(op + "No font to export.");
        return std::nullopt;
    }
    if (f.Format != 0 && f.Format != 2) {
        kplog(op + "Illegal font format.");
        return std::nullopt;
    }
    if (f.Width < 1 || f.Height < 1 || f.Start > f.End) {
        kplog(op + "Font without glyphs.");
        return std::nullopt;
    }
    if (!checkedsize({f.Width, f.Height}, kLargestCell)) {
        kplog(op + "Font too large to export.");
        return std::nullopt;
    }
    g.RowBytes = (f.Width + 7) / 8;
    // Monochrome glyphs are stored from Start, grey ones from code 0.
    const int64_t glyphs = f.Format == 0 ? f.End - f.Start + 1 : f.End + 1;
    const int64_t perGlyph = f.Format == 0 ? f.Height * g.RowBytes : f.Height * f.Width;
    // This is what keeps coverage inside Data. For an 8 x 16 font with codes 32 to 126, a
    // monochrome font needs 95 * 16 = 1520 bytes, a grey one 127 * 128 = 16256, because its unused
    // codes 0 to 31 take space as well.
    if (static_cast<uint64_t>(glyphs * perGlyph) > f.Data.size()) {
        kplog(op + "Font data shorter than its glyphs.");
        return std::nullopt;
    }
    return g;
}

// One glyph row as bytes, the leftmost pixel in bit 7 of the first byte, as
// BDF and PSF2 both keep it.
void packedRow(const Glyphs& g, int64_t code, int64_t y, uint8_t* out)
{
    for (int64_t b = 0; b < g.RowBytes; ++b) out[b] = 0;
    // A code outside the font leaves the row blank; PSF2 relies on this, as it asks for all 256
    // codes.
    if (!g.has(code)) return;
    for (int64_t x = 0; x < g.Font.Width; ++x)
        if (g.ink(code, x, y)) out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

// Rows below the baseline: under the lowest ink row of "H".
int64_t descent(const Glyphs& g)
{
    // With a height of 16 and the lowest ink of "H" in row 12, three rows (13 to 15) lie below the
    // baseline.
    const int64_t h = g.Font.Height;
    if (g.has('H')) {
        for (int64_t y = h - 1; y >= 0; --y)
            for (int64_t x = 0; x < g.Font.Width; ++x)
                if (g.ink('H', x, y)) return h - 1 - y;
    }
    return h / 4;
}

// The name goes into the FONT line, whose fields are separated by hyphens, and into a quoted
// property, so a hyphen or a quote in it would break the syntax. The test works on bytes: a
// character of two UTF-8 bytes becomes two underscores.
std::string cleanFamily(const std::string& family)
{
    std::string out;
    for (char c : family) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
        out += plain ? c : '_';
    }
    return out.empty() ? "Pictoframe" : out;
}

// Fixed width with leading zeros, filled from the right: hex(0x41, 4) is "0041". Digits that do
// not fit are dropped at the high end.
std::string hex(uint32_t v, int digits)
{
    static const char d[] = "0123456789ABCDEF";
    std::string s(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = d[v & 15];
    return s;
}

}  // namespace

ByteArray g_FontToBDF(const t_Font& font, const std::string& family)
{
    const std::optional<Glyphs> glyphs = prepare(font, "g_FontToBDF");
    if (!glyphs) return {};
    const Glyphs& g = *glyphs;
    const int64_t w = g.Font.Width, h = g.Font.Height;
    const int64_t down = descent(g);
    const std::string W = std::to_string(w), H = std::to_string(h), D = std::to_string(down);
    const std::string name = cleanFamily(family);
    const int64_t count = g.Font.End - g.Font.Start + 1;
    const int64_t defaultChar = g.has(' ') ? ' ' : g.Font.Start;

    // Sizes at 72 dots per inch, so that a point is a pixel.
    std::string t;
    t += "STARTFONT 2.1\n";
    t += "FONT -Pictoframe-" + name + "-Medium-R-Normal--" + H + "-" + std::to_string(h * 10) + "-72-72-C-" +
         std::to_string(w * 10) + "-ISO8859-1\n";
    t += "SIZE " + H + " 72 72\n";
    t += "FONTBOUNDINGBOX " + W + " " + H + " 0 -" + D + "\n";
    // The number must equal the count of property lines up to ENDPROPERTIES; change it when adding
    // or removing one.
    t += "STARTPROPERTIES 17\n";
    t += "FOUNDRY \"Pictoframe\"\n";
    t += "FAMILY_NAME \"" + name + "\"\n";
    t += "WEIGHT_NAME \"Medium\"\n";
    t += "SLANT \"R\"\n";
    t += "SETWIDTH_NAME \"Normal\"\n";
    t += "ADD_STYLE_NAME \"\"\n";
    t += "PIXEL_SIZE " + H + "\n";
    t += "POINT_SIZE " + std::to_string(h * 10) + "\n";
    t += "RESOLUTION_X 72\n";
    t += "RESOLUTION_Y 72\n";
    t += "SPACING \"C\"\n";
    t += "AVERAGE_WIDTH " + std::to_string(w * 10) + "\n";
    t += "CHARSET_REGISTRY \"ISO8859\"\n";
    t += "CHARSET_ENCODING \"1\"\n";
    t += "FONT_ASCENT " + std::to_string(h - down) + "\n";
    t += "FONT_DESCENT " + D + "\n";
    t += "DEFAULT_CHAR " + std::to_string(defaultChar) + "\n";
    t += "ENDPROPERTIES\n";
    t += "CHARS " + std::to_string(count) + "\n";
    ByteArray row(static_cast<size_t>(g.RowBytes));
    // SWIDTH is in thousandths of the point size, and here a point is a pixel: a cell of 8 x 16
    // gives 500. The division is safe from zero because prepare requires a height of at least 1.
    const std::string swidth = std::to_string(w * 1000 / h);
    // The counter is wider than the eight-bit End, so the loop also ends for a font that reaches
    // code 255.
    for (int64_t c = g.Font.Start; c <= g.Font.End; ++c) {
        t += "STARTCHAR uni" + hex(static_cast<uint32_t>(c), 4) + "\n";
        t += "ENCODING " + std::to_string(c) + "\n";
        t += "SWIDTH " + swidth + " 0\n";
        t += "DWIDTH " + W + " 0\n";
        t += "BBX " + W + " " + H + " 0 -" + D + "\n";
        t += "BITMAP\n";
        for (int64_t y = 0; y < h; ++y) {
            packedRow(g, c, y, row.data());
            for (uint8_t b : row) t += hex(b, 2);
            t += "\n";
        }
        t += "ENDCHAR\n";
    }
    t += "ENDFONT\n";
    return bytesof(t);
}

ByteArray g_FontToPSF2(const t_Font& font)
{
    const std::optional<Glyphs> glyphs = prepare(font, "g_FontToPSF2");
    if (!glyphs) return {};
    const Glyphs& g = *glyphs;
    if (g.Font.Width > 32) {
        kplog("g_FontToPSF2: Glyphs wider than 32 pixels.");
        return {};
    }
    const uint32_t charSize = static_cast<uint32_t>(g.Font.Height * g.RowBytes);
    ByteArray out;
    // PSF2 numbers are little-endian, lowest byte first. The eight numbers written below make up
    // the 32 bytes given as the header size.
    auto put32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(0x864AB572u);  // magic, bytes 72 B5 4A 86
    put32(0);            // version
    put32(32);           // header size
    put32(1);            // flags: a Unicode table follows the glyphs
    put32(256);          // glyphs
    put32(charSize);
    put32(static_cast<uint32_t>(g.Font.Height));
    put32(static_cast<uint32_t>(g.Font.Width));
    // The table needs at most three bytes a glyph: two of UTF-8 and the terminator.
    out.reserve(out.size() + 256 * charSize + 3 * 256);
    ByteArray row(static_cast<size_t>(g.RowBytes));
    for (int64_t c = 0; c < 256; ++c) {
        for (int64_t y = 0; y < g.Font.Height; ++y) {
            packedRow(g, c, y, row.data());
            out.insert(out.end(), row.begin(), row.end());
        }
    }
    // The Unicode table: for each glyph its characters in UTF-8, then 0xFF.
    for (int64_t c = 0; c < 256; ++c) {
        // A blank filler glyph gets only the terminator, so no character maps to it.
        if (g.has(c)) {
            if (c < 0x80) {
                out.push_back(static_cast<uint8_t>(c));
            } else {
                // Two bytes are enough up to U+00FF: code 0xE9 becomes C3 A9.
                out.push_back(static_cast<uint8_t>(0xC0 | (c >> 6)));
                out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
            }
        }
        out.push_back(0xFF);
    }
    return out;
}

ByteArray g_FontToGlyphSheet(const t_Font& font)
{
    const std::optional<Glyphs> glyphs = prepare(font, "g_FontToGlyphSheet");
    if (!glyphs) return {};
    const Glyphs& g = *glyphs;
    const int64_t w = g.Font.Width, h = g.Font.Height;
    const bool mono = g.Font.Format == 0;
    g_Graphic sheet = g_EmptyGraphic();
    sheet.Format = mono ? g_FormatMonochrome : g_FormatGrey;
    sheet.Width = 16 * w;
    sheet.Height = 16 * h;
    sheet.Size = sheet.Width * sheet.Height;
    sheet.ScaleWidth = 1;
    sheet.ScaleHeight = 1;
    // The sheet starts all white, which is 1 in the monochrome format and 255 in the grey one;
    // cells without a glyph stay that way.
    sheet.Data.assign(static_cast<size_t>(sheet.Size), mono ? 1 : 255);
    for (int64_t c = g.Font.Start; c <= g.Font.End; ++c) {
        // Code 65 goes to column 1 of row 4, so its cell starts at pixel (w, 4 * h).
        const int64_t left = (c % 16) * w, top = (c / 16) * h;
        for (int64_t y = 0; y < h; ++y) {
            uint8_t* out = sheet.Data.data() + (top + y) * sheet.Width + left;
            for (int64_t x = 0; x < w; ++x) {
                const uint8_t cover = g.coverage(c, x, y);
                out[x] = mono ? (cover != 0 ? 0 : 1) : static_cast<uint8_t>(255 - cover);
            }
        }
    }
    return g_GraphicToPNG(sheet);
}

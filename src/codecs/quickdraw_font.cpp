#include "codecs/quickdraw_font.h"

#include <algorithm>
#include <vector>

#include "tools/checked.h"

namespace {

// The fields of the Macintosh font record that place the glyphs.
struct FontRecord {
    uint32_t first = 0, last = 0, rowWords = 0, height = 0;
    int32_t kernMax = 0;
    uint64_t owTLoc = 0;                                   // words from its own field to the offset/width table
    uint64_t strike = 0, locations = 0, offsetWidths = 0;  // offsets in the file
};

int32_t signed16(uint32_t value) { return static_cast<int32_t>(static_cast<int16_t>(static_cast<uint16_t>(value))); }

// Where one glyph's image lies in the strike and where it goes in its cell.
struct GlyphPlace {
    bool present = false;
    uint32_t from = 0, width = 0;  // columns of the strike
    int64_t x = 0, advance = 0;    // image start and advance, from the pen
};

std::string familyName(std::span<const uint8_t> bytes)
{
    std::string name;
    for (const uint8_t b : bytes) name += b >= 32 && b < 127 ? static_cast<char>(b) : '?';
    return name;
}

// Reads the IIgs header and the record's fixed fields; an empty string,
// or the reason the file is no font.
std::string readHeader(std::span<const uint8_t> file, QuickDrawFont& font, FontRecord& f)
{
    ByteReader r(file);
    const uint32_t nameLength = r.u8();
    font.Family = familyName(r.bytes(nameLength));
    const uint64_t header = 1 + uint64_t{nameLength};
    const uint32_t words = r.u16leAt(header);
    font.FamilyNumber = r.u16leAt(header + 2);
    font.Style = r.u16leAt(header + 4);
    font.PointSize = r.u16leAt(header + 6);
    if (!r.ok() || words < 6) return "Der Kopf des Fonts ist unvollständig.";
    const uint64_t record = header + 2 * uint64_t{words};
    const uint64_t highOffset = words >= 7 ? r.u16leAt(header + 12) : 0;
    f.first = r.u16leAt(record + 2);
    f.last = r.u16leAt(record + 4);
    f.kernMax = signed16(r.u16leAt(record + 8));
    f.height = r.u16leAt(record + 14);
    f.owTLoc = (highOffset << 16) | r.u16leAt(record + 16);
    font.Ascent = r.u16leAt(record + 18);
    f.rowWords = r.u16leAt(record + 24);
    if (!r.ok()) return "Der Kopf des Fonts ist unvollständig.";
    if (f.first > f.last || f.last > 255 || f.height == 0 || f.height > kQuickDrawLargestCell || f.rowWords == 0) {
        return "Der Kopf des Fonts beschreibt keine Zeichen.";
    }
    f.strike = record + 26;
    f.locations = f.strike + 2 * uint64_t{f.rowWords} * f.height;
    f.offsetWidths = record + 16 + 2 * f.owTLoc;
    // Both tables hold an entry for each character, the missing symbol
    // and one more (the end of the last image).
    const uint64_t entries = f.last - f.first + 3;
    if (f.locations + 2 * entries > file.size() || f.offsetWidths + 2 * entries > file.size()) {
        return "Die Tabellen des Fonts liegen hinter dem Ende der Datei.";
    }
    return {};
}

std::string placeGlyphs(std::span<const uint8_t> file, const FontRecord& f, std::vector<GlyphPlace>& places)
{
    ByteReader r(file);
    const uint32_t count = f.last - f.first + 1;
    places.assign(count, GlyphPlace{});
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = r.u16leAt(f.offsetWidths + 2 * uint64_t{i});
        const uint32_t from = r.u16leAt(f.locations + 2 * uint64_t{i});
        const uint32_t to = r.u16leAt(f.locations + 2 * uint64_t{i} + 2);
        if (entry == 0xFFFF) continue;  // not in the font
        if (to < from || to > 16 * f.rowWords) return "Ein Zeichen liegt außerhalb des Zeichenbilds.";
        GlyphPlace& p = places[i];
        p.present = true;
        p.from = from;
        p.width = to - from;
        p.x = f.kernMax + static_cast<int64_t>(entry >> 8);
        p.advance = entry & 0xFF;
    }
    return r.ok() ? std::string{} : "Die Tabellen des Fonts liegen hinter dem Ende der Datei.";
}

void drawGlyphs(std::span<const uint8_t> file, const FontRecord& f, const std::vector<GlyphPlace>& places, int64_t left,
                QuickDrawFont& font)
{
    const auto cell = static_cast<size_t>(font.CellWidth * font.CellHeight);
    font.Cells.assign(cell * places.size(), 0);
    const uint64_t rowBytes = 2 * uint64_t{f.rowWords};
    for (size_t i = 0; i < places.size(); ++i) {
        const GlyphPlace& p = places[i];
        if (!p.present) continue;
        font.Glyphs += 1;
        uint8_t* out = font.Cells.data() + i * cell;
        for (uint64_t y = 0; y < f.height; ++y) {
            const uint8_t* row = file.data() + f.strike + y * rowBytes;
            for (uint32_t c = 0; c < p.width; ++c) {
                const uint32_t bit = p.from + c;
                const auto column = static_cast<size_t>(p.x - left + c);
                out[y * static_cast<size_t>(font.CellWidth) + column] = (row[bit / 8] >> (7 - bit % 8)) & 1;
            }
        }
    }
}

}  // namespace

QuickDrawFont quickdrawfont(std::span<const uint8_t> file)
{
    QuickDrawFont font;
    FontRecord f;
    std::vector<GlyphPlace> places;
    font.Error = readHeader(file, font, f);
    if (font.Error.empty()) font.Error = placeGlyphs(file, f, places);
    if (!font.Error.empty()) return font;
    // The cell spans from the leftmost image start (or the pen, if no
    // image starts left of it) to the furthest image end or advance.
    int64_t left = 0, right = 1;
    for (const GlyphPlace& p : places) {
        if (!p.present) continue;
        left = std::min(left, p.x);
        right = std::max({right, p.x + static_cast<int64_t>(p.width), p.advance});
    }
    if (right - left > kQuickDrawLargestCell) {
        font.Error = "Die Zeichen des Fonts sind zu breit.";
        return font;
    }
    font.First = static_cast<uint8_t>(f.first);
    font.Last = static_cast<uint8_t>(f.last);
    font.CellWidth = right - left;
    font.CellHeight = f.height;
    drawGlyphs(file, f, places, left, font);
    return font;
}

bool isquickdrawfont(std::span<const uint8_t> file)
{
    // The offset/width table follows the strike and the location table
    // directly in every font written by Apple's tools: 4 words of the
    // record after owTLoc, the strike, the location table and one word.
    QuickDrawFont font;
    FontRecord f;
    if (!readHeader(file, font, f).empty()) return false;
    const uint64_t follows = 4 + uint64_t{f.rowWords} * f.height + (f.last - f.first + 3) + 1;
    return f.owTLoc == follows && quickdrawfont(file).Error.empty();
}

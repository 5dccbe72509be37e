// Apple IIgs QuickDraw II fonts: the real fonts of the shared test data
// (read out of their ShrinkIt disk image at test time), fonts built here
// whose kerned and missing glyphs show where each glyph goes in its cell,
// and damaged fonts refused with their line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/quickdraw_font.h"
#include "support/prodos_files.h"
#include "support/testing.h"
#include "text/font_quickdraw.h"

namespace {

struct TestGlyph {
    int Offset = 0;                 // from kernMax to the image's first column
    int Advance = 0;                // -1: the character is missing
    std::vector<std::string> Rows;  // the image, '#' ink; as many rows as the font is high
};

void put16(ByteArray& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }

// A font file of the glyphs from character `first` on, each image beside
// the one before in the strike, a missing symbol of no width after them.
ByteArray buildFont(uint8_t first, int kernMax, int height, const std::vector<TestGlyph>& glyphs)
{
    std::vector<int> locations{0};
    for (const TestGlyph& g : glyphs)
        locations.push_back(locations.back() + (g.Rows.empty() ? 0 : int(g.Rows[0].size())));
    locations.push_back(locations.back());  // the missing symbol, empty
    const int rowWords = std::max(1, (locations.back() + 15) / 16);
    const size_t n = glyphs.size();
    ByteArray f{4, 'T', 'e', 's', 't'};
    for (uint32_t v : {6u, 0xFFFEu, 0u, 12u, 0x0101u, 20u}) put16(f, v);
    const uint32_t owTLoc = 4 + rowWords * height + uint32_t(n + 2) + 1;
    for (uint32_t v : {0x9000u, uint32_t(first), uint32_t(first + n - 1), 20u, uint32_t(uint16_t(kernMax)), 0u, 20u,
                       uint32_t(height), owTLoc, uint32_t(height - 2), 2u, 0u, uint32_t(rowWords)})
        put16(f, v);
    for (int y = 0; y < height; ++y) {
        ByteArray row(size_t(rowWords) * 2, 0);
        int x = 0;
        for (const TestGlyph& g : glyphs) {
            for (size_t c = 0; !g.Rows.empty() && c < g.Rows[size_t(y)].size(); ++c, ++x)
                if (g.Rows[size_t(y)][c] == '#') row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        }
        f.insert(f.end(), row.begin(), row.end());
    }
    for (int l : locations) put16(f, uint32_t(l));
    for (const TestGlyph& g : glyphs) put16(f, g.Advance < 0 ? 0xFFFF : uint32_t(g.Offset << 8 | g.Advance));
    put16(f, 0x0005);
    put16(f, 0xFFFF);
    return f;
}

// The cell of character code as rows of '#' and '.'.
std::vector<std::string> cellRows(const QuickDrawFont& font, int code)
{
    std::vector<std::string> rows;
    const size_t w = size_t(font.CellWidth), h = size_t(font.CellHeight);
    const size_t at = size_t(code - font.First) * w * h;
    for (size_t y = 0; y < h; ++y) {
        std::string row;
        for (size_t x = 0; x < w; ++x) row += font.Cells.at(at + y * w + x) != 0 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// A glyph of a font record (format 0) as rows of '#' and '.'.
std::vector<std::string> recordGlyph(const t_Font& font, int code)
{
    std::vector<std::string> rows;
    const size_t rowLength = size_t(font.Width + 7) / 8;
    for (int64_t y = 0; y < font.Height; ++y) {
        const uint8_t* row =
            font.Data.data() + (size_t(code - font.Start) * size_t(font.Height) + size_t(y)) * rowLength;
        std::string text;
        for (int64_t x = 0; x < font.Width; ++x)
            text += (row[rowLength - 1 - size_t(x) / 8] >> (x % 8)) & 1 ? '#' : '.';
        rows.push_back(text);
    }
    return rows;
}

const std::vector<TestGlyph> kGlyphs = {
    {2, 4, {"##", "#.", "##"}},     // 'A': starts two columns right of the kern
    {0, 2, {"###", "..#", "###"}},  // 'B': reaches a column left of the pen, past its advance
    {0, -1, {}},                    // 'C': missing
};

}  // namespace

TEST(QuickDrawFont, RealFontsOpenWithTheirSizesAndGlyphs)
{
    const ByteArray& volume = sharedtestvolume();
    if (volume.empty()) GTEST_SKIP() << "shared test data missing";
    const struct {
        const char* Path;
        const char* Family;
        uint32_t Points;
        int First, Last;
        int64_t Width, Height;
        int64_t Format;  // of the font record
    } cases[] = {
        {"GRAPHICS/GSFONT/SHASTON.16", "Shaston", 16, 0, 255, 25, 16, 0},
        {"GRAPHICS/GSFONT/COURIER.09", "Courier", 9, 0, 255, 8, 10, 0},
        {"GRAPHICS/GSFONT/VENICE.24", "Venice", 24, 9, 217, 42, 38, 0},
        {"GRAPHICS/GSFONT/ABERDEEN.24", "Aberdeen", 24, 9, 241, 46, 26, 0},
        {"GRAPHICS/GSFONT/CALLIGRAPHY.48", "Calligraphy", 48, 0, 213, 74, 48, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        const ByteArray bytes = prodostestfile(volume, c.Path);
        ASSERT_FALSE(bytes.empty());
        EXPECT_TRUE(isquickdrawfont(bytes));
        const QuickDrawFont font = quickdrawfont(bytes);
        ASSERT_EQ(font.Error, "");
        EXPECT_EQ(font.Family, c.Family);
        EXPECT_EQ(font.PointSize, c.Points);
        EXPECT_EQ(font.First, c.First);
        EXPECT_EQ(font.Last, c.Last);
        EXPECT_EQ(font.CellWidth, c.Width);
        EXPECT_EQ(font.CellHeight, c.Height);
        const t_Font record = fontfromquickdraw(font);
        EXPECT_EQ(record.Format, c.Format);
        EXPECT_EQ(record.Size, static_cast<int64_t>(record.Data.size()));
    }
    // Courier's 'A' and 'g' as the font sheet shows them: the base line
    // after row 8, the descender below it.
    const QuickDrawFont courier = quickdrawfont(prodostestfile(volume, "GRAPHICS/GSFONT/COURIER.09"));
    EXPECT_EQ(cellRows(courier, 'A'),
              (std::vector<std::string>{"........", "........", ".##.....", "#..#....", "#..#....", "####....",
                                        "#..#....", "#..#....", "........", "........"}));
    EXPECT_EQ(cellRows(courier, 'g'),
              (std::vector<std::string>{"........", "........", "........", "........", ".###....", "#..#....",
                                        "#..#....", ".###....", "...#....", ".##....."}));
}

// Each glyph lies in its cell where kernMax and its offset put it, the
// cell reaching from the leftmost image to the furthest advance; a missing
// character gets an empty cell. The font record holds the same cells.
TEST(QuickDrawFont, GlyphsArePlacedInCellsByKernAndOffset)
{
    const QuickDrawFont font = quickdrawfont(buildFont('A', -1, 3, kGlyphs));
    ASSERT_EQ(font.Error, "");
    EXPECT_EQ(font.Family, "Test");
    EXPECT_EQ(font.CellWidth, 5);
    EXPECT_EQ(font.CellHeight, 3);
    EXPECT_EQ(font.Glyphs, 2);
    EXPECT_EQ(cellRows(font, 'A'), (std::vector<std::string>{"..##.", "..#..", "..##."}));
    EXPECT_EQ(cellRows(font, 'B'), (std::vector<std::string>{"###..", "..#..", "###.."}));
    EXPECT_EQ(cellRows(font, 'C'), (std::vector<std::string>{".....", ".....", "....."}));
    const t_Font record = fontfromquickdraw(font);
    ASSERT_EQ(record.Format, 0);
    EXPECT_EQ(record.Start, 'A');
    EXPECT_EQ(record.End, 'C');
    for (int code : {'A', 'B', 'C'}) EXPECT_EQ(recordGlyph(record, code), cellRows(font, code)) << char(code);
}

// Damaged fonts: each refused with its line, none read past its end.
TEST(QuickDrawFont, DamagedFontsAreRefused)
{
    const ByteArray good = buildFont('A', -1, 3, kGlyphs);
    const size_t record = 1 + 4 + 12;  // the name, the IIgs header
    auto with16 = [&](size_t at, uint32_t v) {
        ByteArray b = good;
        b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8);
        return b;
    };
    const size_t locations = record + 26 + 2 * 3;  // one word a row of a 3-row strike
    const struct {
        const char* What;
        ByteArray Bytes;
        const char* Error;
    } cases[] = {
        {"empty", ByteArray{}, "Der Kopf des Fonts ist unvollständig."},
        {"a name longer than the file", ByteArray{200, 'A'}, "Der Kopf des Fonts ist unvollständig."},
        {"a header of five words", with16(5, 5), "Der Kopf des Fonts ist unvollständig."},
        {"the last character before the first", with16(record + 4, 'A' - 1),
         "Der Kopf des Fonts beschreibt keine Zeichen."},
        {"a last character beyond 255", with16(record + 4, 256), "Der Kopf des Fonts beschreibt keine Zeichen."},
        {"no rows", with16(record + 14, 0), "Der Kopf des Fonts beschreibt keine Zeichen."},
        {"no strike", with16(record + 24, 0), "Der Kopf des Fonts beschreibt keine Zeichen."},
        {"an offset/width table past the end", with16(record + 16, 0x7FFF),
         "Die Tabellen des Fonts liegen hinter dem Ende der Datei."},
        {"a strike past the end", with16(record + 24, 0x7FFF),
         "Die Tabellen des Fonts liegen hinter dem Ende der Datei."},
        {"images in the wrong order", with16(locations + 4, 1), "Ein Zeichen liegt außerhalb des Zeichenbilds."},
        {"an image past the strike", with16(locations + 4, 17), "Ein Zeichen liegt außerhalb des Zeichenbilds."},
        {"cut inside the tables", ByteArray(good.begin(), good.end() - 3),
         "Die Tabellen des Fonts liegen hinter dem Ende der Datei."},
        {"glyphs wider than a cell", with16(record + 8, uint32_t(uint16_t(-300))),
         "Die Zeichen des Fonts sind zu breit."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const QuickDrawFont font = quickdrawfont(c.Bytes);
        EXPECT_EQ(font.Error, c.Error);
        EXPECT_FALSE(isquickdrawfont(c.Bytes));
        EXPECT_TRUE(fontfromquickdraw(font).Data.empty());
    }
}

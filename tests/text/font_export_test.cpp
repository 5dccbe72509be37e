// Fonts written as BDF, PSF2 and PNG glyph sheets, read back by the small
// readers below to the glyph bits of the font: the two shipped fonts, an
// Apple II character set, and fonts made from graphics (monochrome ones of
// several widths and a grey one).

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <sstream>

#include "text/font_export.h"
#include "graphics/font_from_graphic.h"
#include "graphics/graphics_testing.h"
#include "graphics/import_apple2.h"
#include "graphics/platform_image.h"
#include "codecs/picture_decode.h"
#include "support/testing.h"
#include "text/font_file.h"
#include "tools/files.h"
#include "tools/log.h"

namespace {

// Glyph bits, row by row, one byte (0 or 1) a pixel.
using Bits = std::vector<uint8_t>;

// The ink of a glyph as the font's layout defines it: a monochrome row is
// one big-endian number whose bit x is column x; a grey pixel is ink from
// coverage 128 up.
Bits fontBits(const t_Font& font, int64_t code)
{
    Bits bits;
    const int64_t w = font.Width, h = font.Height, rowBytes = (w + 7) / 8;
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            if (font.Format == 0) {
                const size_t row = static_cast<size_t>(((code - font.Start) * h + y) * rowBytes);
                bits.push_back((font.Data[row + static_cast<size_t>(rowBytes - 1 - x / 8)] >> (x % 8)) & 1);
            } else {
                bits.push_back(font.Data[static_cast<size_t>((code * h + y) * w + x)] >= 128 ? 1 : 0);
            }
        }
    return bits;
}

// Row bytes with the leftmost pixel in bit 7, as both file formats keep them.
void unpackRow(const uint8_t* row, int64_t width, Bits& out)
{
    for (int64_t x = 0; x < width; ++x) out.push_back((row[x / 8] >> (7 - x % 8)) & 1);
}

struct ReadFont {
    int64_t Width = 0, Height = 0;
    std::map<int64_t, Bits> Glyphs;  // by character code
    std::string Error;               // empty when the file was well formed
};

// A BDF reader for the subset the exporter writes: every glyph cell the
// size of the bounding box, rows as hexadecimal digits.
ReadFont readBdf(const ByteArray& bytes)
{
    ReadFont f;
    std::istringstream in(stringof(bytes));
    std::string line, word;
    int64_t chars = -1, code = -1, bbxW = 0, bbxH = 0;
    bool ended = false;
    std::getline(in, line);
    if (line != "STARTFONT 2.1") f.Error = "no STARTFONT";
    while (f.Error.empty() && std::getline(in, line)) {
        std::istringstream words(line);
        words >> word;
        if (word == "FONTBOUNDINGBOX") {
            words >> f.Width >> f.Height;
        } else if (word == "CHARS") {
            words >> chars;
        } else if (word == "ENCODING") {
            words >> code;
        } else if (word == "BBX") {
            words >> bbxW >> bbxH;
            if (bbxW != f.Width || bbxH != f.Height) f.Error = "BBX differs from the bounding box";
        } else if (word == "BITMAP") {
            Bits bits;
            for (int64_t y = 0; y < bbxH && std::getline(in, line); ++y) {
                if (static_cast<int64_t>(line.size()) != 2 * ((bbxW + 7) / 8)) f.Error = "row of wrong length";
                ByteArray row;
                for (size_t i = 0; i + 1 < line.size(); i += 2)
                    row.push_back(static_cast<uint8_t>(std::stoi(line.substr(i, 2), nullptr, 16)));
                unpackRow(row.data(), bbxW, bits);
            }
            std::getline(in, line);
            if (line != "ENDCHAR") f.Error = "no ENDCHAR";
            f.Glyphs[code] = bits;
        } else if (word == "ENDFONT") {
            ended = true;
        }
    }
    if (f.Error.empty() && !ended) f.Error = "no ENDFONT";
    if (f.Error.empty() && chars != static_cast<int64_t>(f.Glyphs.size())) f.Error = "CHARS differs";
    return f;
}

// A PSF2 reader: header, glyphs, and the Unicode table, whose entries give
// each glyph its character (Latin-1 here, so one code point of at most two
// UTF-8 bytes).
ReadFont readPsf2(const ByteArray& b)
{
    ReadFont f;
    auto u32 = [&b](size_t at) {
        return at + 4 <= b.size()
                   ? uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24
                   : 0u;
    };
    if (u32(0) != 0x864AB572u || u32(8) != 32 || u32(12) != 1) {
        f.Error = "bad header";
        return f;
    }
    const uint32_t count = u32(16), charSize = u32(20);
    f.Height = u32(24);
    f.Width = u32(28);
    const int64_t rowBytes = (f.Width + 7) / 8;
    if (charSize != f.Height * rowBytes || 32 + uint64_t{count} * charSize > b.size()) {
        f.Error = "bad sizes";
        return f;
    }
    size_t at = 32 + size_t{count} * charSize;
    for (uint32_t g = 0; g < count && f.Error.empty(); ++g) {
        while (at < b.size() && b[at] != 0xFF) {
            int64_t cp = b[at];
            if (cp >= 0x80) {
                if (at + 1 >= b.size() || (cp & 0xE0) != 0xC0) {
                    f.Error = "bad UTF-8";
                    break;
                }
                cp = ((cp & 0x1F) << 6) | (b[at + 1] & 0x3F);
                ++at;
            }
            ++at;
            Bits bits;
            for (int64_t y = 0; y < f.Height; ++y)
                unpackRow(b.data() + 32 + g * charSize + y * rowBytes, f.Width, bits);
            f.Glyphs[cp] = bits;
        }
        ++at;  // the 0xFF that ends the glyph's entry
    }
    if (f.Error.empty() && at != b.size()) f.Error = "table does not end with the file";
    return f;
}

// A graphic of random monochrome pixels (0/1), or grey levels when grey.
g_Graphic noise(int64_t width, int64_t height, bool grey, uint32_t seed)
{
    std::mt19937 rng(seed);
    ByteArray data(static_cast<size_t>(width * height));
    for (auto& p : data) p = static_cast<uint8_t>(grey ? rng() % 256 : rng() % 2);
    return makeGraphic(grey ? 2 : 0, width, height, data);
}

struct FontCase {
    std::string Name;
    t_Font Font;
};

std::vector<FontCase> fonts()
{
    LogCapture quiet;
    return {
        {"MenloRegular", t_LoadFont(resourcePath("MenloRegular 16x32.font"))},
        {"MenloBold", t_LoadFont(resourcePath("MenloBold 16x32.font"))},
        {"Apple II COLOSSAL.SET", g_ConvertApple2Font(readTestData("external/apple2/COLOSSAL.SET"))},
        // Cells of 10 x 12 and 20 x 12 (rows of two and three bytes).
        {"96 characters, 10 wide", g_Generate96CharFont(noise(160, 72, false, 1))},
        {"128 characters, 20 wide", g_Generate128CharFont(noise(640, 48, false, 2))},
        {"256 grey characters, 9 wide", g_GraphicTo256CharFont(noise(288, 88, true, 3))},
        // The same font under its LZW layer.
        {"MenloRegular compressed", t_CompressFont(t_LoadFont(resourcePath("MenloRegular 16x32.font")))},
    };
}

void expectSameGlyphs(const ReadFont& read, const t_Font& compressed, const std::string& label)
{
    const t_Font font = t_DecompressFont(compressed);
    ASSERT_EQ(read.Error, "") << label;
    EXPECT_EQ(read.Width, font.Width) << label;
    EXPECT_EQ(read.Height, font.Height) << label;
    EXPECT_EQ(static_cast<int64_t>(read.Glyphs.size()), font.End - font.Start + 1) << label;
    for (int64_t c = font.Start; c <= font.End; ++c) {
        const auto glyph = read.Glyphs.find(c);
        ASSERT_NE(glyph, read.Glyphs.end()) << label << ", code " << c;
        EXPECT_EQ(glyph->second, fontBits(font, c)) << label << ", code " << c;
    }
}

TEST(ExportFont, BdfAndPsf2ReadBackToTheSameGlyphs)
{
    for (const FontCase& c : fonts()) {
        ASSERT_FALSE(c.Font.Data.empty()) << c.Name;
        LogCapture log;
        expectSameGlyphs(readBdf(g_FontToBDF(c.Font, c.Name)), c.Font, "BDF of " + c.Name);
        expectSameGlyphs(readPsf2(g_FontToPSF2(c.Font)), c.Font, "PSF2 of " + c.Name);
        EXPECT_EQ(log.lines(), std::vector<std::string>{}) << c.Name;
    }
}

// The X11 font compiler (xfonts-utils, installed by scripts/install-deps.sh)
// reads every BDF without a complaint.
TEST(ExportFont, BdfFilesPassTheX11FontCompiler)
{
    const std::string folder = makeTempFolder();
    for (const FontCase& c : fonts()) {
        const std::string path = folder + "/font.bdf";
        ASSERT_EQ(setbinarytofile(path, g_FontToBDF(c.Font, c.Name)), 0);
        FILE* pipe = popen(("bdftopcf -o " + folder + "/font.pcf " + path + " 2>&1").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string said;
        char buffer[256];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) said.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0) << c.Name << ": " << said;
        EXPECT_EQ(said, "") << c.Name;
    }
}

TEST(ExportFont, BdfHeaderNamesTheFontAndItsBaseline)
{
    LogCapture quiet;
    const t_Font apple = g_ConvertApple2Font(readTestData("external/apple2/COLOSSAL.SET"));
    const std::string bdf = stringof(g_FontToBDF(apple, "Colossal-Set ä"));
    // The lowest ink row of "H" (code 72) gives the baseline.
    const Bits h = fontBits(apple, 'H');
    int64_t lowest = -1;
    for (int64_t y = 0; y < 8; ++y)
        for (int64_t x = 0; x < 7; ++x)
            if (h[static_cast<size_t>(y * 7 + x)]) lowest = y;
    ASSERT_GE(lowest, 0);
    const std::string descent = std::to_string(7 - lowest);
    EXPECT_NE(bdf.find("FONT -Pictoframe-Colossal_Set __-Medium-R-Normal--8-80-72-72-C-70-ISO8859-1\n"),
              std::string::npos);
    EXPECT_NE(bdf.find("FONTBOUNDINGBOX 7 8 0 -" + descent + "\n"), std::string::npos);
    EXPECT_NE(bdf.find("FONT_DESCENT " + descent + "\n"), std::string::npos);
    EXPECT_NE(bdf.find("CHARS 96\n"), std::string::npos);
    EXPECT_NE(bdf.find("STARTCHAR uni0041\nENCODING 65\n"), std::string::npos);
    EXPECT_NE(bdf.find("DEFAULT_CHAR 32\n"), std::string::npos);
}

TEST(ExportFont, GlyphSheetShowsEveryCodeInItsCell)
{
    for (const FontCase& c : fonts()) {
        const t_Font font = t_DecompressFont(c.Font);
        const g_Graphic sheet = g_NSImageToGraphic(platformdecodepicture(g_FontToGlyphSheet(c.Font)));
        ASSERT_EQ(sheet.Width, 16 * font.Width) << c.Name;
        ASSERT_EQ(sheet.Height, 16 * font.Height) << c.Name;
        for (int64_t code = 0; code < 256; ++code) {
            for (int64_t y = 0; y < font.Height; ++y)
                for (int64_t x = 0; x < font.Width; ++x) {
                    const int64_t px = (code % 16) * font.Width + x, py = (code / 16) * font.Height + y;
                    const uint8_t* p = sheet.Data.data() + 4 * (py * sheet.Width + px);
                    uint8_t expected = 255;  // white outside Start..End
                    if (code >= font.Start && code <= font.End) {
                        expected =
                            font.Format == 0
                                ? (fontBits(font, code)[static_cast<size_t>(y * font.Width + x)] ? 0 : 255)
                                : static_cast<uint8_t>(
                                      255 - font.Data[static_cast<size_t>((code * font.Height + y) * font.Width + x)]);
                    }
                    ASSERT_EQ(p[1], expected) << c.Name << ", code " << code << " at " << x << ", " << y;
                    ASSERT_EQ(p[0], 255);
                }
        }
    }
}

TEST(ExportFont, FontsThatCannotBeExportedGiveOneLine)
{
    LogCapture quiet;
    const t_Font wide = g_Generate96CharFont(noise(16 * 33, 6, false, 4));  // 33 pixels wide
    ASSERT_EQ(wide.Width, 33);
    t_Font shortData = g_ConvertApple2Font(readTestData("external/apple2/COLOSSAL.SET"));
    shortData.Data.pop_back();
    t_Font format1 = shortData;
    format1.Format = 1;
    t_Font noGlyphs = g_ConvertApple2Font(readTestData("external/apple2/COLOSSAL.SET"));
    noGlyphs.Start = 200;
    noGlyphs.End = 100;
    const struct {
        t_Font Font;
        std::string Bdf, Psf2;
    } cases[] = {
        {t_EmptyFont(), "g_FontToBDF: No font to export.", "g_FontToPSF2: No font to export."},
        {shortData, "g_FontToBDF: Font data shorter than its glyphs.",
         "g_FontToPSF2: Font data shorter than its glyphs."},
        {format1, "g_FontToBDF: Illegal font format.", "g_FontToPSF2: Illegal font format."},
        {noGlyphs, "g_FontToBDF: Font without glyphs.", "g_FontToPSF2: Font without glyphs."},
        {wide, "", "g_FontToPSF2: Glyphs wider than 32 pixels."},
    };
    for (const auto& c : cases) {
        {
            LogCapture log;
            const ByteArray bdf = g_FontToBDF(c.Font, "x");
            EXPECT_EQ(bdf.empty(), !c.Bdf.empty()) << c.Bdf;
            EXPECT_EQ(log.lines(), c.Bdf.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Bdf});
        }
        LogCapture log;
        EXPECT_TRUE(g_FontToPSF2(c.Font).empty());
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.Psf2});
    }
    // A font 33 pixels wide still goes to BDF, with five bytes a row.
    expectSameGlyphs(readBdf(g_FontToBDF(wide, "wide")), wide, "BDF of a 33-pixel font");
}

}  // namespace

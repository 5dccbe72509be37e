// The save path of every writer of the program, in memory, on fuzzed
// graphics and fonts: the bytes each save and export command would write
// (graphic file with and without its layers, PNG, BMP, TIFF, the two Apple II
// screens for both monitors, font file, BDF, PSF2 and the PNG glyph sheet)
// are made as the commands make them, without a save panel and without a
// file, and each is read back where the program has a reader for it.
//
// The first byte chooses: bit 0 a font file (set) or a graphic file
// (clear); for graphics bit 1 the composite monitor for the Apple II
// screens, bits 2..4 the layers added before the graphic file is written
// again (pack, run-length, LZW). The rest is the file.
//
// A writer that fails where it must not, or bytes that do not read back as
// what was written, end the run (abort), so that libFuzzer keeps the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/rasterbench.h"
#include "codecs/picture_decode.h"
#include "graphics/compression.h"
#include "graphics/graphic_file.h"
#include "graphics/import_apple2.h"
#include "text/font_file.h"
#include "tools/log.h"

namespace {

// Every run stays short: graphics of at most 2^16 pixels, pictures of at
// most 2^20 pixels once scaled (larger ones, up to the writers' limit of
// 2^28, are legitimate and only slow; the tests write those), fonts of at
// most 1 MiB of glyphs.
constexpr int64_t kMostPixels = int64_t{1} << 16;
constexpr int64_t kMostScaledPixels = int64_t{1} << 20;
constexpr size_t kMostFontBytes = size_t{1} << 20;

void check(bool condition)
{
    if (!condition) std::abort();
}

int64_t factor(int64_t scale)
{
    const int64_t s = scale & 15;
    return s == 0 ? 16 : s;
}

// The record a graphic file of the graphic reads back as: the same, but a
// header size below 16 (a file whose Data begin inside the fixed fields) or
// above 255 is written as the nearest one a file holds, with the same Data.
g_Graphic writtenAs(g_Graphic graphic)
{
    graphic.HeaderSize = std::clamp<int64_t>(graphic.HeaderSize, 16, 255);
    return graphic;
}

// The pixels as far as they mean anything: a monochrome pixel is its bit 0
// and a 16-colour pixel its low four bits (what the windows show and every
// writer writes); packing keeps only those bits, so a hostile file's higher
// bits do not come back through it.
ByteArray shownBits(const g_Graphic& graphic)
{
    ByteArray data = graphic.Data;
    const int mask = graphic.Format == g_FormatMonochrome ? 1 : graphic.Format == g_Format16Color ? 15 : 255;
    for (uint8_t& b : data) b = static_cast<uint8_t>(b & mask);
    return data;
}

// The graphic file again, and with the layers the choice names: each reads
// back as the record written.
void graphicFiles(const g_Graphic& graphic, uint8_t choice)
{
    const ByteArray file = GraphicFileBytes(graphic);
    check(!file.empty());
    check(!g_GraphicsDiffer(g_GraphicFromFileBytes(file), writtenAs(graphic)));
    const g_Graphic base = g_RemoveCompressions(graphic);
    if (base.Data.empty()) return;
    g_Graphic layered = base;
    if ((choice & 4) != 0) layered = g_Pack(layered);
    if ((choice & 8) != 0) layered = g_CompressRLE(layered);
    if ((choice & 16) != 0) layered = g_CompressLZW(layered);
    const g_Graphic back = g_GraphicFromFileBytes(GraphicFileBytes(layered));
    check(!g_GraphicsDiffer(back, writtenAs(layered)));
    const g_Graphic unlayered = g_RemoveCompressions(back);
    check(unlayered.Format == base.Format && shownBits(unlayered) == shownBits(base));
}

// PNG, BMP and TIFF: all three written or none; each reads back through the
// picture import at the scaled size, and all three as the same pixels.
void pictures(const g_Graphic& graphic)
{
    std::optional<PlatformPicture> first;
    bool written = false, refused = false;
    for (const char* extension : {"png", "bmp", "tif"}) {
        std::string kind;
        const ByteArray file = PictureFileBytes(graphic, extension, kind);
        (file.empty() ? refused : written) = true;
        if (file.empty()) continue;
        const std::optional<PlatformPicture> picture = platformdecodepicture(file);
        check(picture.has_value());
        check(picture->Width == graphic.Width * factor(graphic.ScaleWidth));
        check(picture->Height == graphic.Height * factor(graphic.ScaleHeight));
        if (first) {
            check(picture->Pixels == first->Pixels);
        } else {
            first = picture;
        }
    }
    check(!(written && refused));
}

// The Apple II screens: always a whole screen; on the RGB monitor the screen
// reads back as the 16-colour graphic the save describes.
void apple2Screens(const g_Graphic& graphic, bool composite)
{
    for (const bool doubleHires : {false, true}) {
        g_Graphic shown;
        const ByteArray screen = Apple2ScreenBytes(graphic, doubleHires, composite, shown);
        check(screen.size() == (doubleHires ? 16384u : 8192u));
        check(shown.Width == 140 && shown.Height == 192);
        if (!composite) check(g_ConvertApple2Data(screen).Color.Data == shown.Data);
    }
}

void graphics(const ByteArray& file, uint8_t choice)
{
    const g_Graphic graphic = g_GraphicFromFileBytes(file);
    if (graphic.Data.empty()) return;
    // The layers are undone on every path; their claimed size bounds what
    // that costs (as in the graphic file harness).
    if (graphic.Size > kMostPixels || graphic.Width * graphic.Height > kMostPixels) return;
    graphicFiles(graphic, choice);
    const int64_t scaled = graphic.Width * graphic.Height * factor(graphic.ScaleWidth) * factor(graphic.ScaleHeight);
    if (scaled <= kMostScaledPixels) pictures(graphic);
    apple2Screens(graphic, (choice & 2) != 0);
}

uint32_t bigEndian32(const ByteArray& b, size_t at)
{
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}
uint32_t littleEndian32(const ByteArray& b, size_t at)
{
    return uint32_t{b[at + 3]} << 24 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 1]} << 8 | b[at];
}

void fonts(const ByteArray& file)
{
    const t_Font font = t_DecompressFont(t_FontFromFileBytes(file));
    if (font.Data.empty() || font.Data.size() > kMostFontBytes) return;
    if (font.Format != 0 && font.Format != 2) return;
    // The font file reads back as the font.
    const ByteArray saved = FontFileBytes(font);
    check(!saved.empty());
    const t_Font back = t_DecompressFont(t_FontFromFileBytes(saved));
    check(back.Format == font.Format && back.Start == font.Start && back.End == font.End && back.Width == font.Width &&
          back.Height == font.Height && back.Data == font.Data);
    std::string kind;
    const ByteArray bdf = FontExportBytes(font, "bdf", "Fuzz", kind);
    if (!bdf.empty()) {
        const std::string text(bdf.begin(), bdf.end());
        check(text.starts_with("STARTFONT 2.1\n") && text.ends_with("ENDFONT\n"));
    }
    const ByteArray psf = FontExportBytes(font, "psf", "", kind);
    if (!psf.empty()) {
        // Magic, 256 glyphs of the header's size each, then the table.
        check(psf.size() >= 32 && bigEndian32(psf, 0) == 0x72b54a86u);
        check(littleEndian32(psf, 16) == 256u);
        check(psf.size() >= 32 + 256 * size_t{littleEndian32(psf, 20)});
    }
    if (font.Width > 32) check(psf.empty());
    const ByteArray sheet = FontExportBytes(font, "png", "", kind);
    if (!sheet.empty()) {
        const std::optional<PlatformPicture> picture = platformdecodepicture(sheet);
        check(picture && picture->Width == 16 * font.Width && picture->Height == 16 * font.Height);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    LogCapture quiet;
    const ByteArray file(data + 1, data + size);
    if ((data[0] & 1) != 0) {
        fonts(file);
    } else {
        graphics(file, data[0]);
    }
    return 0;
}

// Every writer of the program through convert, on a table of graphics and
// fonts written as the program's own files: each base format with and without
// layers, at several scales, and the largest sizes each writer takes (kept
// small in pixels by the scale factors), with the first size beyond them.
// Every file written is read back: graphic and font files as the bytes that
// were opened, pictures by the sizes in their headers and, where they are
// small, through the picture import, the three kinds as the same pixels;
// Apple II screens through the screen reader, fonts by their headers. These
// run in the sanitizer build too, so every writer runs there at its limits.

#include <algorithm>
#include <filesystem>
#include <optional>

#include "entry/cli.h"
#include "app_fixture.h"
#include "codecs/picture_decode.h"
#include "graphics/compression.h"
#include "graphics/import_apple2.h"
#include "text/font_file.h"
#include "tools/files.h"
#include "tools/log.h"

using namespace apptest;

namespace {

// Pixels of a base format, different from their neighbours; the colour of
// the alpha formats premultiplied (never above its alpha), as imported
// pictures are.
ByteArray patternPixels(int64_t base, int64_t count)
{
    const int64_t perPixel = g_BytesPerPixel(base);
    ByteArray data(static_cast<size_t>(count * perPixel));
    for (int64_t i = 0; i < count; ++i) {
        uint8_t* p = data.data() + i * perPixel;
        for (int64_t k = 0; k < perPixel; ++k) p[k] = static_cast<uint8_t>(i * 37 + k * 91 + i / 7);
        if (base == g_FormatMonochrome) p[0] &= 1;
        if (base == g_Format16Color) p[0] &= 15;
        if (base == g_FormatAGrey || base == g_FormatARGBColor) {
            for (int64_t k = 1; k < perPixel; ++k) p[k] = static_cast<uint8_t>(p[k] % (p[0] + 1));
        }
    }
    return data;
}

// A graphic of the base format and size, shown at the scale (1..16), with
// the layers of layers ("p" pack, "r" run-length, "l" LZW) applied.
g_Graphic graphicOf(int64_t base, int64_t width, int64_t height, int64_t scaleX, int64_t scaleY,
                    const std::string& layers)
{
    g_Graphic g = MakeGraphic(base, width, height, patternPixels(base, width * height));
    g.ScaleWidth = scaleX & 15;
    g.ScaleHeight = scaleY & 15;
    if (layers.find('p') != std::string::npos) g = g_Pack(g);
    if (layers.find('r') != std::string::npos) g = g_CompressRLE(g);
    if (layers.find('l') != std::string::npos) g = g_CompressLZW(g);
    return g;
}

uint32_t bigEndian(const ByteArray& b, size_t at)
{
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

uint32_t littleEndian(const ByteArray& b, size_t at, int bytes = 4)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
}

// Width and height in the header of a file of the kind (png, bmp or tif, as
// written on this machine: little-endian); 0 x 0 when the file does not
// begin as that kind does.
std::pair<uint32_t, uint32_t> headerSize(const ByteArray& file, const std::string& kind)
{
    if (kind == "png") {
        if (file.size() < 24 || file[0] != 0x89 || file[1] != 'P') return {0, 0};
        return {bigEndian(file, 16), bigEndian(file, 20)};
    }
    if (kind == "bmp") {
        if (file.size() < 26 || file[0] != 'B' || file[1] != 'M') return {0, 0};
        return {littleEndian(file, 18), littleEndian(file, 22)};
    }
    if (file.size() < 8 || file[0] != 'I' || file[1] != 'I') return {0, 0};
    const size_t ifd = littleEndian(file, 4);
    if (ifd + 2 > file.size()) return {0, 0};
    std::pair<uint32_t, uint32_t> size{0, 0};
    const uint32_t entries = littleEndian(file, ifd, 2);
    for (uint32_t i = 0; i < entries && ifd + 2 + 12 * (i + 1) <= file.size(); ++i) {
        const size_t e = ifd + 2 + 12 * i;
        const uint32_t tag = littleEndian(file, e, 2), type = littleEndian(file, e + 2, 2);
        const uint32_t value = littleEndian(file, e + 8, type == 3 ? 2 : 4);
        if (tag == 256) size.first = value;
        if (tag == 257) size.second = value;
    }
    return size;
}

class CliWriters : public ::testing::Test {
protected:
    void SetUp() override
    {
        quiet = std::make_unique<LogCapture>();
        folder = makeTempFolder();
    }

    // The program is left empty and idle: no drawing of the last graphic is
    // still under way on its threads when the process ends.
    void TearDown() override { Fresh(); }

    // Runs convert IN OUT [options] in this process; its result, with the
    // bytes of OUT in written.
    CliResult convert(const std::string& in, const std::string& out, ByteArray& written,
                      const std::vector<std::string>& options = {})
    {
        std::vector<std::string> arguments = {"convert", in, folder + "/" + out};
        arguments.insert(arguments.end(), options.begin(), options.end());
        CliRequest request;
        std::string error;
        EXPECT_TRUE(ParseCliArguments(arguments, request, error)) << error;
        Fresh();
        const CliResult result = RunCliRequest(request);
        written = getbinaryfromfile(folder + "/" + out);
        std::filesystem::remove(folder + "/" + out);
        return result;
    }

    // Writes the graphic as IN; its path.
    std::string in(const g_Graphic& graphic) { return WriteGraphic(folder, "in.gr", graphic); }

    // The graphic file: the bytes that were opened.
    void graphicFile(const std::string& label, const std::string& in)
    {
        ByteArray written;
        EXPECT_EQ(convert(in, "out.gr", written).Status, 0) << label;
        EXPECT_TRUE(written == getbinaryfromfile(in)) << label << ": the graphic file differs from the one opened";
    }

    // PNG, BMP and TIFF, of the scaled size in their headers; refused when
    // refused is set (the scaled size is beyond the writers' limit), and
    // read back through the picture import, the three as the same pixels,
    // when decode is set.
    void pictures(const std::string& label, const std::string& in, const g_Graphic& graphic, bool refused, bool decode)
    {
        std::optional<PlatformPicture> first;
        const int64_t sx = graphic.ScaleWidth == 0 ? 16 : graphic.ScaleWidth;
        const int64_t sy = graphic.ScaleHeight == 0 ? 16 : graphic.ScaleHeight;
        for (const std::string kind : {"png", "bmp", "tif"}) {
            const std::string what = label + ", " + kind;
            ByteArray written;
            const CliResult result = convert(in, "out." + kind, written);
            if (refused) {
                EXPECT_EQ(result.Status, 1) << what;
                EXPECT_EQ(result.Message, "out." + kind + " konnte nicht gespeichert werden.\n") << what;
                EXPECT_TRUE(written.empty()) << what;
                continue;
            }
            EXPECT_EQ(result.Status, 0) << what << ": " << result.Message;
            EXPECT_EQ(headerSize(written, kind), std::make_pair(static_cast<uint32_t>(graphic.Width * sx),
                                                                static_cast<uint32_t>(graphic.Height * sy)))
                << what;
            if (!decode) continue;
            const std::optional<PlatformPicture> picture = platformdecodepicture(written);
            ASSERT_TRUE(picture.has_value()) << what;
            if (first) {
                EXPECT_TRUE(picture->Pixels == first->Pixels) << what << ": other pixels than the PNG";
            } else {
                first = picture;
            }
        }
    }

    // The two Apple II screens for both monitors: whole screens that the
    // screen reader reads.
    void screens(const std::string& label, const std::string& in)
    {
        for (const std::string display : {"rgb", "composite"}) {
            for (const std::string kind : {"hgr", "dhr"}) {
                const std::string what = label + ", " + kind + " for " + display;
                ByteArray written;
                EXPECT_EQ(convert(in, "out." + kind, written, {"--display", display}).Status, 0) << what;
                EXPECT_EQ(written.size(), kind == "hgr" ? 8192u : 16384u) << what;
                const g_Apple2Pictures screen = g_ConvertApple2Data(written);
                EXPECT_EQ(screen.Color.Width, 140) << what;
                EXPECT_EQ(screen.Color.Height, 192) << what;
            }
        }
    }

    std::string folder;
    std::unique_ptr<LogCapture> quiet;  // the program's log is no part of these tests
};

TEST_F(CliWriters, EveryKindOfOutFromEveryBaseFormatAndLayer)
{
    const struct {
        const char* label;
        g_Graphic graphic;
    } cases[] = {
        {"monochrome, packed, run-length and LZW", graphicOf(g_FormatMonochrome, 37, 11, 1, 1, "prl")},
        {"16 colours packed at 3 x 2", graphicOf(g_Format16Color, 13, 9, 3, 2, "p")},
        {"grey run-length at 2 x 5", graphicOf(g_FormatGrey, 20, 7, 2, 5, "r")},
        {"RGB under LZW at 16 x 16", graphicOf(g_FormatRGBColor, 9, 5, 16, 16, "l")},
        {"aGrey packed and run-length", graphicOf(g_FormatAGrey, 17, 3, 1, 1, "pr")},
        {"aRGB at 1 x 16", graphicOf(g_FormatARGBColor, 31, 2, 1, 16, "")},
    };
    for (const auto& c : cases) {
        const std::string path = in(c.graphic);
        graphicFile(c.label, path);
        pictures(c.label, path, c.graphic, false, true);
        screens(c.label, path);
    }
}

// The picture writers take up to 2^28 pixels once scaled (16384 x 16384, the
// most the picture import reads); the graphic file takes 65535 pixels a side.
// A 1024 x 1024 graphic at 16 x 16 is written at exactly the limit, one row
// more is refused before anything is written; the widest and highest
// graphic files are written at the largest scale.
TEST_F(CliWriters, TheLargestSizesEachWriterTakesAndOneRowMore)
{
    const g_Graphic limit = graphicOf(g_FormatMonochrome, 1024, 1024, 16, 16, "");
    pictures("1024 x 1024 at 16 x 16", in(limit), limit, false, false);
    const g_Graphic beyond = graphicOf(g_FormatMonochrome, 1024, 1025, 16, 16, "");
    pictures("1024 x 1025 at 16 x 16", in(beyond), beyond, true, false);
    const struct {
        const char* label;
        g_Graphic graphic;
    } sides[] = {
        {"65535 x 1 at 16 x 16", graphicOf(g_FormatRGBColor, 65535, 1, 16, 16, "l")},
        {"1 x 65535 at 16 x 16", graphicOf(g_FormatARGBColor, 1, 65535, 16, 16, "r")},
    };
    for (const auto& c : sides) {
        const std::string path = in(c.graphic);
        graphicFile(c.label, path);
        pictures(c.label, path, c.graphic, false, false);
        screens(c.label, path);
    }
}

// A font of Width x Height pixels, codes start..end, monochrome (format 0)
// or grey (2), with a pattern of ink in every glyph.
t_Font fontOf(int64_t format, int64_t width, int64_t height, uint8_t start, uint8_t end)
{
    t_Font f = t_EmptyFont();
    f.Format = format;
    f.Width = width;
    f.Height = height;
    f.Start = start;
    f.End = end;
    const int64_t glyphs = format == 0 ? end - start + 1 : end + 1;
    const int64_t perGlyph = format == 0 ? height * ((width + 7) / 8) : width * height;
    f.Data.resize(static_cast<size_t>(glyphs * perGlyph));
    for (size_t i = 0; i < f.Data.size(); ++i) f.Data[i] = static_cast<uint8_t>(i * 53 + i / 11);
    f.Size = static_cast<int64_t>(f.Data.size());
    return f;
}

// Every font kind of OUT: the font file is the file opened; BDF holds one
// character a code in the font's cell; PSF2 holds 256 glyphs of the cell's
// size and takes fonts up to 32 pixels wide, a wider one is refused.
TEST_F(CliWriters, FontsUpToTheLargestCellEachFormatHolds)
{
    const struct {
        const char* label;
        t_Font font;
    } cases[] = {
        {"monochrome 8 x 8, codes 32 to 127", fontOf(0, 8, 8, 32, 127)},
        {"grey 16 x 32, codes 32 to 255", fontOf(2, 16, 32, 32, 255)},
        {"monochrome 32 x 255, every code", fontOf(0, 32, 255, 0, 255)},
        {"monochrome 33 x 8, one code", fontOf(0, 33, 8, 65, 65)},
        {"monochrome 255 x 255, every code", fontOf(0, 255, 255, 0, 255)},
        {"grey 255 x 255, codes 2 to 5", fontOf(2, 255, 255, 2, 5)},
    };
    for (const auto& c : cases) {
        const t_Font& f = c.font;
        const std::string in = folder + "/in.font";
        t_SaveFont(in, f);
        const ByteArray opened = getbinaryfromfile(in);
        ASSERT_FALSE(opened.empty()) << c.label;
        ByteArray written;
        EXPECT_EQ(convert(in, "out.font", written).Status, 0) << c.label;
        EXPECT_TRUE(written == opened) << c.label << ": the font file differs from the one opened";

        EXPECT_EQ(convert(in, "out.bdf", written).Status, 0) << c.label;
        const std::string bdf(written.begin(), written.end());
        EXPECT_EQ(bdf.rfind("STARTFONT 2.1\n", 0), 0u) << c.label;
        EXPECT_NE(bdf.find("\nFONTBOUNDINGBOX " + std::to_string(f.Width) + " " + std::to_string(f.Height) + " "),
                  std::string::npos)
            << c.label;
        int64_t characters = 0;
        for (size_t at = bdf.find("\nSTARTCHAR "); at != std::string::npos; at = bdf.find("\nSTARTCHAR ", at + 1))
            ++characters;
        EXPECT_EQ(characters, f.End - f.Start + 1) << c.label;
        EXPECT_TRUE(bdf.ends_with("ENDFONT\n")) << c.label;

        const CliResult psf = convert(in, "out.psf", written);
        if (f.Width > 32) {
            EXPECT_EQ(psf.Status, 1) << c.label;
            EXPECT_TRUE(written.empty()) << c.label;
            continue;
        }
        EXPECT_EQ(psf.Status, 0) << c.label << ": " << psf.Message;
        ASSERT_GE(written.size(), 32u) << c.label;
        const uint32_t glyphBytes = littleEndian(written, 20);
        EXPECT_EQ(bigEndian(written, 0), 0x72b54a86u) << c.label;
        EXPECT_EQ(littleEndian(written, 16), 256u) << c.label;
        EXPECT_EQ(glyphBytes, static_cast<uint32_t>(f.Height * ((f.Width + 7) / 8))) << c.label;
        EXPECT_EQ(littleEndian(written, 24), static_cast<uint32_t>(f.Height)) << c.label;
        EXPECT_EQ(littleEndian(written, 28), static_cast<uint32_t>(f.Width)) << c.label;
        EXPECT_GE(written.size(), 32u + 256u * glyphBytes) << c.label;
    }
}

}  // namespace

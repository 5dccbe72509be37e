// The export commands end to end through the batch mode: the kind of file
// by the extension, the lines on the screen, the files read back through
// "Bild konvertieren…", failures that keep the file that was there, and the
// font formats.

#include <algorithm>
#include <filesystem>

#include "app_fixture.h"
#include "graphics/convert.h"
#include "graphics/export_png.h"
#include "text/font_file.h"
#include "tools/files.h"
#include "tools/log.h"

using namespace apptest;

namespace {

// Drives the graphic, monochrome and font export commands of the running batch program and checks
// the screen text, the save panel requests and the bytes on disk. Each test puts its input into
// the fixture's folder, opens it, then queues the panel's answer ahead of the menu command that
// asks for it. The program lives as long as the process, so its data, screen and list of panel
// requests carry over from step to step. Expected texts are built from the written file itself,
// which ties the printed size to what is really on disk.
class AppExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Data left by an earlier test in the same process would otherwise still be loaded, and
        // the test that expects no graphic or font would fail.
        Fresh();
        folder = makeTempFolder();
    }
    std::string folder;
};

// A length as the program prints it, thousands separated by ".".
std::string Grouped(size_t n)
{
    std::string digits = std::to_string(n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ".");
    return digits;
}

// A file shorter than n comes back whole, so comparing it with a longer signature fails instead of
// reading past its end.
ByteArray Head(const std::string& path, size_t n)
{
    ByteArray b = getbinaryfromfile(path);
    if (b.size() > n) b.resize(n);
    return b;
}

const ByteArray kPngMagic = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
const ByteArray kBmpMagic = {'B', 'M'};
// Little-endian byte order mark, then 42 as a 16-bit number.
const ByteArray kTiffMagic = {'I', 'I', 42, 0};

TEST_F(AppExport, GraphicByExtensionAndBackThroughTheImport)
{
    const std::string png = WritePicture(folder, "bild.png", false);
    Batch({Open(png), Menu("Transformieren/Vergrößern")});  // scale 2 x 2
    // Taken before the exports, because the imports further down replace the program's graphic.
    // Width and Height stay 4 and 2; the enlargement is only in the scale, so the files must
    // measure 8 x 4.
    const g_Graphic kept = State().colorGraphic;
    // Covers an upper-case extension, both TIFF spellings, and a name without extension, which
    // becomes a PNG under exactly that name.
    const struct {
        std::string Name;
        ByteArray Magic;
        std::string Kind;
    } cases[] = {
        {"a.png", kPngMagic, "PNG"},    {"b.BMP", kBmpMagic, "BMP"}, {"c.tif", kTiffMagic, "TIFF"},
        {"d.tiff", kTiffMagic, "TIFF"}, {"ohne", kPngMagic, "PNG"},
    };
    for (const auto& c : cases) {
        const std::string path = folder + "/" + c.Name;
        const std::string screen = Batch({Answer(path), Menu("Ablage/Grafik exportieren…")});
        const size_t length = getbinaryfromfile(path).size();
        // The whole screen is compared, so a leftover line from an earlier command would fail here
        // too.
        EXPECT_EQ(screen, c.Name + " wurde erfolgreich gespeichert.\n" + c.Kind + "-Datei, " +
                              std::to_string(kept.Width * kept.ScaleWidth) + " x " +
                              std::to_string(kept.Height * kept.ScaleHeight) + " Pixel, Größe = " + Grouped(length) +
                              " Bytes.\n")
            << c.Name;
        EXPECT_EQ(Head(path, c.Magic.size()), c.Magic) << c.Name;
    }
    // The last export went to "ohne", yet the panel still offered the name of the opened picture.
    const auto request = BatchHeadlessPlatform().savePanelRequests().back();
    EXPECT_EQ(request.NameField, "bild.png");
    EXPECT_EQ(request.Title, "Grafik exportieren");
    // The export is a copy: the titles and the name offered stay.
    EXPECT_EQ(State().currentFileName, "bild.png");
    EXPECT_EQ(Title(2), "Monochromgrafik: bild.png");
    EXPECT_FALSE(g_GraphicsDiffer(State().colorGraphic, kept));

    // Each file, opened with "Bild konvertieren…", shows the pixels of the
    // window: the 4 x 2 picture at twice its size.
    const g_Graphic shown = g_Convert(kept, g_DestinationARGBColor);
    for (const std::string name : {"a.png", "b.BMP", "c.tif"}) {
        Batch({Answer(folder + "/" + name), Menu("Ablage/Bild konvertieren…")});
        const g_Graphic back = State().colorGraphic;
        // The loops below index 8 x 4 pixels of 4 bytes, so another size has to end the test
        // first.
        ASSERT_EQ(back.Width, 8) << name;
        ASSERT_EQ(back.Height, 4) << name;
        // Each source pixel covers a 2 x 2 block. At x = 5, y = 3 byte 4 * (3 * 8 + 5) = 116 is
        // compared with byte 4 * (1 * 4 + 2) = 24, the yellow pixel.
        for (int64_t y = 0; y < 4; ++y)
            for (int64_t x = 0; x < 8; ++x)
                for (int64_t k = 0; k < 4; ++k)
                    EXPECT_EQ(back.Data[static_cast<size_t>(4 * (y * 8 + x) + k)],
                              shown.Data[static_cast<size_t>(4 * ((y / 2) * 4 + x / 2) + k)])
                        << name << " at " << x << ", " << y;
    }
}

TEST_F(AppExport, FailuresSayItAndKeepTheFileThatWasThere)
{
    Batch({Open(WritePicture(folder, "bild.png", false))});
    const ByteArray old = bytesof("nicht ersetzen");
    ASSERT_EQ(setbinarytofile(folder + "/alt.jpg", old), 0);
    {
        // No picture kind for ".jpg": nothing is written.
        LogCapture log;
        EXPECT_EQ(Batch({Answer(folder + "/alt.jpg"), Menu("Ablage/Grafik exportieren…")}),
                  "alt.jpg konnte nicht gespeichert werden.\n");
        EXPECT_TRUE(containsLine(log.lines(), "ExportGraphic: Unknown file type .jpg"));
    }
    EXPECT_EQ(getbinaryfromfile(folder + "/alt.jpg"), old);
    // A folder where the file should be, and a folder that does not exist.
    std::filesystem::create_directory(folder + "/ordner.png");
    EXPECT_EQ(Batch({Answer(folder + "/ordner.png"), Menu("Ablage/Monochromgrafik exportieren…")}),
              "ordner.png (Monochrome) konnte nicht gespeichert werden.\n");
    // 2 is the result for a folder, so the failed export left it in place.
    EXPECT_EQ(fileexists(folder + "/ordner.png"), 2);
    EXPECT_EQ(Batch({Answer(folder + "/fehlt/x.png"), Menu("Ablage/Grafik exportieren…")}),
              "x.png konnte nicht gespeichert werden.\n");
    // The font command does nothing without a font, so one is loaded before its refusal can be
    // tested.
    Batch({Open(CopyAs("external/apple2/COLOSSAL.SET", folder, "colossal.fnt"))});
    EXPECT_EQ(Batch({Answer(folder + "/alt.jpg"), Menu("Ablage/Font exportieren…")}),
              "alt.jpg konnte nicht gespeichert werden.\n");
    EXPECT_EQ(getbinaryfromfile(folder + "/alt.jpg"), old);
}

TEST_F(AppExport, WithoutDataOrAnswerNothingHappens)
{
    const std::string before = Batch({});
    // The request list also holds panels from earlier tests, so only its growth counts.
    const size_t requests = BatchHeadlessPlatform().savePanelRequests().size();
    EXPECT_EQ(Batch({Menu("Ablage/Grafik exportieren…"), Menu("Ablage/Monochromgrafik exportieren…"),
                     Menu("Ablage/Font exportieren…")}),
              before);
    EXPECT_EQ(BatchHeadlessPlatform().savePanelRequests().size(), requests);
    const std::string loaded = Batch({Open(WritePicture(folder, "bild.png", false))});
    EXPECT_EQ(Batch({Answer(""), Menu("Ablage/Grafik exportieren…")}), loaded);
    EXPECT_EQ(fileexists(folder + "/bild.bmp"), 0);
}

// The monochrome graphic of a colour picture is written by threshold as a
// 1-bit PNG; the program's graphic stays in colour.
TEST_F(AppExport, MonochromeGraphicAsOneBitPicture)
{
    Batch({Open(WritePicture(folder, "bild.png", false))});
    const std::string path = folder + "/mono.png";
    const std::string screen = Batch({Answer(path), Menu("Ablage/Monochromgrafik exportieren…")});
    const ByteArray file = getbinaryfromfile(path);
    EXPECT_EQ(screen, "mono.png (Monochrome) wurde erfolgreich gespeichert.\nPNG-Datei, 4 x 2 Pixel, Größe = " +
                          Grouped(file.size()) + " Bytes.\n");
    EXPECT_EQ(BatchHeadlessPlatform().savePanelRequests().back().Title, "Monochromgrafik exportieren");
    // Guards the reads at offsets 24 and 25. The PNG signature takes 8 bytes, the chunk's length
    // and type 8, width and height 8, which puts the bit depth at 24 and the colour type at 25.
    ASSERT_GT(file.size(), 26u);
    EXPECT_EQ(file[24], 1);  // bit depth
    EXPECT_EQ(file[25], 0);  // grey
    EXPECT_EQ(State().monochromeGraphic->Format, g_FormatARGBColor);
    LogCapture quiet;
    const g_Graphic threshold = g_Convert(State().monochromeGraphic, g_DestinationMonochromeThreshold);
    // Encoding is expected to be repeatable: the same threshold conversion done here must give the
    // identical file.
    EXPECT_EQ(file, g_GraphicToPNG(threshold));
}

TEST_F(AppExport, FontAsBdfPsf2AndGlyphSheet)
{
    Batch({Open(CopyAs("external/apple2/COLOSSAL.SET", folder, "colossal.fnt"))});
    // Without an extension the font becomes BDF, where a graphic becomes PNG. The BDF font name is
    // taken from the chosen file name, not from the font that was opened.
    const struct {
        std::string Name;
        std::string Kind;
        std::string Head;
    } cases[] = {
        {"zeichen.bdf", "BDF", "STARTFONT 2.1\nFONT -Pictoframe-zeichen-"},
        {"zeichen.psf", "PSF2", "\x72\xB5\x4A\x86"},
        {"zeichen.png", "PNG", "\x89PNG"},
        {"zeichen", "BDF", "STARTFONT 2.1\nFONT -Pictoframe-zeichen-"},
    };
    for (const auto& c : cases) {
        const std::string path = folder + "/" + c.Name;
        const std::string screen = Batch({Answer(path), Menu("Ablage/Font exportieren…")});
        const size_t length = getbinaryfromfile(path).size();
        EXPECT_EQ(screen, c.Name + " wurde erfolgreich gespeichert.\n" + c.Kind +
                              "-Datei, 96 Zeichen zu 7 x 8 Pixel, Größe = " + Grouped(length) + " Bytes.\n");
        EXPECT_EQ(stringof(Head(path, c.Head.size())), c.Head) << c.Name;
    }
    const auto request = BatchHeadlessPlatform().savePanelRequests().back();
    // The offered name keeps the opened file's stem but swaps .fnt for .bdf.
    EXPECT_EQ(request.NameField, "colossal.bdf");
    EXPECT_EQ(request.Title, "Font exportieren");

    // A font 40 pixels wide (from a 640 x 400 graphic) has no PSF2 file.
    const std::string big = WriteGraphic(folder, "gross.gr", MakeGraphic(0, 640, 400, ByteArray(640 * 400, 1)));
    Batch({Open(big), Menu("Ablage/7 Bit x 96 Font aus Grafik erzeugen")});
    // The refusal below depends on a width above 32, so a narrower font would make the rest
    // meaningless.
    ASSERT_EQ(State().currentFont.Width, 40);
    LogCapture log;
    EXPECT_EQ(Batch({Answer(folder + "/breit.psf"), Menu("Ablage/Font exportieren…")}),
              "breit.psf konnte nicht gespeichert werden.\n");
    EXPECT_TRUE(containsLine(log.lines(), "g_FontToPSF2: Glyphs wider than 32 pixels."));
}

}  // namespace

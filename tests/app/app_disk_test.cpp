// Apple II disk images in the workbench: the listing with what each file
// can become, a file chosen by number opening as the loose file does, the
// save onto a new and an existing disk, and the command line's DISK::NAME.

#include <filesystem>

#include "entry/cli.h"
#include "app_fixture.h"
#include "codecs/apple2_volume.h"
#include "codecs/printshop.h"
#include "codecs/quickdraw_font.h"
#include "graphics/import_apple2.h"
#include "graphics/platform_image.h"
#include "support/prodos_files.h"
#include "text/font_quickdraw.h"
#include "tools/files.h"

using namespace apptest;

class AppDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        Fresh();
        folder = makeTempFolder();
    }
    std::string folder;
};

namespace {

// A ProDOS disk with a hi-res picture, a double hi-res picture as .AUX/.BIN
// banks and as .S1/.S2 halves, a character set and a text file.
std::string MakeDisk(const std::string& folder)
{
    const ByteArray bars = readTestData("external/apple2/BARS.HR");
    const ByteArray monarch = readTestData("external/apple2/MONARCH");
    const ByteArray set = readTestData("external/apple2/COLOSSAL.SET");
    ByteArray image = volumeblank(VolumeBlank::Prodos800, "d.po", "PICS", 0).File;
    const auto add = [&](const std::string& name, const ByteArray& bytes) {
        const ProdosWrite w = prodosaddfile(image, name, kProdosTypeBinary, 0x2000, bytes, 0);
        EXPECT_EQ(w.Error, "");
        image = w.Image;
    };
    const ByteArray aux(monarch.begin(), monarch.begin() + 8192), main(monarch.begin() + 8192, monarch.end());
    add("BARS.HR", bars);
    add("MON.AUX", aux);
    add("MON.BIN", main);
    add("HALF.S1", aux);
    add("HALF.S2", main);
    add("COLOSSAL.SET", set);
    add("README", bytesof("HELLO"));
    const std::string path = folder + "/pics.po";
    EXPECT_EQ(setbinarytofile(path, image), 0);
    return path;
}

// Apple's PackBytes as the simplest packer writes it: runs of four or more
// equal bytes as repeats (flag $40), everything else as literals (flag
// $00), at most 64 bytes a flag.
ByteArray PackBytes(const ByteArray& in)
{
    ByteArray out;
    size_t at = 0, literal = 0;  // literal: where the pending literal bytes start
    auto flushLiteral = [&](size_t end) {
        for (size_t from = literal; from < end; from += 64) {
            const size_t n = std::min<size_t>(64, end - from);
            out.push_back(static_cast<uint8_t>(n - 1));
            out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(from),
                       in.begin() + static_cast<std::ptrdiff_t>(from + n));
        }
    };
    while (at < in.size()) {
        size_t run = 1;
        while (at + run < in.size() && run < 64 && in[at + run] == in[at]) ++run;
        if (run < 4) {
            ++at;
            continue;
        }
        flushLiteral(at);
        out.push_back(static_cast<uint8_t>(0x40 | (run - 1)));
        out.push_back(in[at]);
        at += run;
        literal = at;
    }
    flushLiteral(in.size());
    return out;
}

}  // namespace

TEST_F(AppDisk, ListsFilesWithWhatTheyCanBecome)
{
    const std::string screen = Batch({Keys("\\e"), Open(MakeDisk(folder))});
    for (const char* line : {"   1  BARS.HR       BIN  $2000  8.192    HGR-Grafik",
                             "   2  MON.AUX       BIN  $2000  8.192    Double-HGR mit Hauptbank",
                             "   4  HALF.S1       BIN  $2000  8.192    Double-HGR mit .S2",
                             "   6  COLOSSAL.SET  BIN  $2000  768      Zeichensatz (96 Zeichen)",
                             "   7  README        BIN  $2000  5\n", "Keine Datei geöffnet."}) {
        EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
    }
}

// Each file chosen by number opens as its loose file opens: the same
// graphic or font, its name in the titles.
TEST_F(AppDisk, ChosenFilesOpenAsLooseFilesDo)
{
    const std::string disk = MakeDisk(folder);
    const ByteArray bars = readTestData("external/apple2/BARS.HR");
    const ByteArray monarch = readTestData("external/apple2/MONARCH");
    const struct {
        const char* keys;
        const char* title;
        ByteArray color;
    } cases[] = {
        {"1\\r", "BARS.HR", g_ConvertApple2Data(bars).Color.Data},
        {"2\\r", "MON", g_ConvertApple2DoubleHires(monarch, true).Color.Data},
        {"4\\r", "HALF", g_ConvertApple2DoubleHires(monarch, true).Color.Data},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Fresh();
        const std::string screen = Batch({Keys(c.keys), Open(disk)});
        EXPECT_EQ(State().colorGraphic->Data, c.color);
        EXPECT_NE(Title(1).find(c.title), std::string::npos) << Title(1);
        EXPECT_EQ(LastLine(screen), "Aus Diskette pics.po: " +
                                        std::string(c.title == std::string("MON")    ? "MON.AUX"
                                                    : c.title == std::string("HALF") ? "HALF.S1"
                                                                                     : c.title) +
                                        ".");
    }
    Fresh();
    Batch({Keys("6\\r"), Open(disk)});
    EXPECT_EQ(State().currentFont.Data, g_ConvertApple2Font(readTestData("external/apple2/COLOSSAL.SET")).Data);
    EXPECT_EQ(LastLine(Batch({Keys("9\\r"), Open(disk)})), "Diese Nummer gibt es auf der Diskette nicht.");
}

// The screen saved onto a disk is the one "Apple II HGR sichern unter…"
// writes; a name that exists leaves the image as it was.
TEST_F(AppDisk, SavesScreensOntoNewAndExistingDisks)
{
    const std::string bars = folder + "/BARS.HR";
    ASSERT_EQ(setbinarytofile(bars, readTestData("external/apple2/BARS.HR")), 0);
    Batch({Open(bars), Answer(folder + "/loose.hgr"), Menu("Ablage/Apple II HGR sichern unter…")});
    const ByteArray loose = getbinaryfromfile(folder + "/loose.hgr");
    const std::string disk = folder + "/neu.dsk";
    const std::string screen =
        Batch({Answer(disk), Keys("1\\r1\\r\\r"), Menu("Ablage/Apple II HGR/Double-HGR auf Diskette sichern…")});
    EXPECT_NE(screen.find("LOOSE (Apple II HGR auf neu.dsk) wurde erfolgreich gespeichert."), std::string::npos)
        << screen;
    const ByteArray image = getbinaryfromfile(disk);
    const Volume v = volumeopen(image, disk);
    ASSERT_EQ(v.Error, "");
    EXPECT_TRUE(v.HasDos);
    ASSERT_EQ(v.Entries.size(), 1u);
    EXPECT_EQ(v.Entries[0].Name, "LOOSE");
    EXPECT_EQ(volumeread(v, 0).Bytes, loose);
    const std::string again =
        Batch({Answer(disk), Keys("1\\r\\r"), Menu("Ablage/Apple II HGR/Double-HGR auf Diskette sichern…")});
    EXPECT_NE(again.find("DOS 3.3: Eine Datei LOOSE gibt es auf der Diskette schon."), std::string::npos) << again;
    EXPECT_EQ(getbinaryfromfile(disk), image);
}

TEST_F(AppDisk, CommandLineReadsAndWritesFilesOnDisks)
{
    const std::string disk = MakeDisk(folder);
    const auto run = [](const std::vector<std::string>& arguments) {
        CliRequest request;
        std::string error;
        EXPECT_TRUE(ParseCliArguments(arguments, request, error)) << error;
        return RunCliRequest(request);
    };
    CliResult info = run({"info", disk});
    EXPECT_EQ(info.Status, 0);
    EXPECT_NE(info.Screen.find("HGR-Grafik"), std::string::npos);
    CliResult convert = run({"convert", disk + "::bars.hr", folder + "/out.po::COPY.hgr"});
    EXPECT_EQ(convert.Status, 0) << convert.Message;
    const Volume copy = volumeopen(getbinaryfromfile(folder + "/out.po"), "out.po");
    ASSERT_EQ(copy.Entries.size(), 1u);
    EXPECT_EQ(copy.Entries[0].TypeName, "BIN");
    EXPECT_EQ(volumeread(copy, 0).Bytes.size(), 8192u);
    CliResult missing = run({"convert", disk + "::NONE", folder + "/x.png"});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_EQ(missing.Message, disk + "::NONE: Auf pics.po gibt es keine Datei NONE.\n");
    CliRequest request;
    std::string error;
    EXPECT_FALSE(ParseCliArguments({"convert", "a.png", "d.po::PIC"}, request, error));
    EXPECT_EQ(error, "OUT \"d.po::PIC\": a file on a disk image is written as DISK::NAME.hgr or DISK::NAME.dhr");
}

// Files that only the catalog tells: a hi-res screen packed with PackBytes
// (FOT $4000) and a damaged one, a IIgs font ($C8) and Print Shop GS clip
// art in black and white and in colour ($F8), the real files of the shared
// test data. Each is listed with what it is and opens as that; the packed
// screen also opens loose, by its content.
TEST_F(AppDisk, PackedScreensIigsFontsAndPrintShopOpenFromADisk)
{
    const ByteArray& shared = sharedtestvolume();
    if (shared.empty()) GTEST_SKIP() << "shared test data missing";
    const ByteArray bars = readTestData("external/apple2/BARS.HR");
    const ByteArray courier = prodostestfile(shared, "GRAPHICS/GSFONT/COURIER.09");
    const ByteArray boris = prodostestfile(shared, "GRAPHICS/PRINTSHOP/BORIS");
    const ByteArray bat = prodostestfile(shared, "GRAPHICS/PRINTSHOP/BAT");
    ByteArray image = volumeblank(VolumeBlank::Prodos800, "d.po", "MORE", 0).File;
    const auto add = [&](const std::string& name, uint8_t type, uint16_t aux, const ByteArray& bytes) {
        const ProdosWrite w = prodosaddfile(image, name, type, aux, bytes, 0);
        ASSERT_EQ(w.Error, "");
        image = w.Image;
    };
    const ByteArray packed = PackBytes(bars);
    ASSERT_LT(packed.size(), bars.size());
    add("BARS.PACKED", kProdosTypeFoto, 0x4000, packed);
    add("CUT.PACKED", kProdosTypeFoto, 0x4000, ByteArray(packed.begin(), packed.end() - 40));
    add("COURIER.09", kProdosTypeFont, 0x0000, courier);
    add("BORIS", 0xF8, 0xC313, boris);
    add("BAT", 0xF8, 0xC323, bat);
    const std::string disk = folder + "/more.po";
    ASSERT_EQ(setbinarytofile(disk, image), 0);
    const std::string listing = Batch({Keys("\\e"), Open(disk)});
    // Each file's line of the listing ends with what it can become.
    for (const auto& [name, use] : {std::pair{"BARS.PACKED  FOT  $4000", "gepackte HGR-Grafik"},
                                    std::pair{"CUT.PACKED   FOT  $4000", "beschädigt"},
                                    std::pair{"COURIER.09   $C8  $0000  2.158", "Apple IIgs Font"},
                                    std::pair{"BORIS        $F8  $C313  572", "Print-Shop-Grafik"},
                                    std::pair{"BAT          $F8  $C323  1.716", "Print-Shop-Grafik (farbig)"}}) {
        const size_t at = listing.find(name);
        ASSERT_NE(at, std::string::npos) << name << "\n" << listing;
        const std::string line = listing.substr(at, listing.find('\n', at) - at);
        EXPECT_TRUE(line.ends_with(std::string("  ") + use)) << line;
    }
    const ByteArray barsColour = g_ConvertApple2Data(bars).Color.Data;
    Fresh();
    EXPECT_NE(Batch({Keys("1\\r"), Open(disk)}).find("BARS.PACKED (gepackte HGR Datei) wurde erfolgreich geladen."),
              std::string::npos);
    EXPECT_EQ(State().colorGraphic->Data, barsColour);
    Fresh();
    const std::string loose = folder + "/BARS.PACKED";
    ASSERT_EQ(setbinarytofile(loose, packed), 0);
    Batch({Open(loose)});
    EXPECT_EQ(State().colorGraphic->Data, barsColour);

    Fresh();
    const std::string font = Batch({Keys("3\\r"), Open(disk)});
    EXPECT_NE(font.find("Apple IIgs Font Courier, 9 Punkt: "), std::string::npos) << font;
    EXPECT_EQ(State().currentFont.Data, fontfromquickdraw(quickdrawfont(courier)).Data);

    for (const auto& [keys, bytes, kind] :
         {std::tuple{"4\\r", boris, PrintShopKind::Monochrome}, std::tuple{"5\\r", bat, PrintShopKind::Colour}}) {
        SCOPED_TRACE(keys);
        Fresh();
        Batch({Keys(keys), Open(disk)});
        const g_Graphic shown = State().colorGraphic;
        EXPECT_EQ(shown.Data, g_NSImageToGraphic(printshoppicture(bytes, kind)).Data);
        EXPECT_EQ(shown.ScaleWidth, 2);
        EXPECT_EQ(shown.ScaleHeight, 3);
    }
}

// Pictures show with the shape their pixels had: super hi-res at 4 x 5
// (320 mode) and 2 x 5 (640 mode), an IFF picture as its header's aspect
// says (5 : 11, the Amiga's high resolution, at 1 x 2), MacPaint's square
// pixels at 1 x 1.
TEST_F(AppDisk, PicturesShowWithTheShapeOfTheirPixels)
{
    const ByteArray& shared = sharedtestvolume();
    if (shared.empty()) GTEST_SKIP() << "shared test data missing";
    const ByteArray bmhd = {0, 2, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 5, 11, 0, 2, 0, 1};
    ByteArray iff = {'F', 'O', 'R', 'M', 0, 0, 0, 42, 'I', 'L', 'B', 'M', 'B', 'M', 'H', 'D', 0, 0, 0, 20};
    iff.insert(iff.end(), bmhd.begin(), bmhd.end());
    iff.insert(iff.end(), {'B', 'O', 'D', 'Y', 0, 0, 0, 2, 0x40, 0});
    const struct {
        const char* Name;
        ByteArray Bytes;
        int64_t Width, Height, ScaleWidth, ScaleHeight;
    } cases[] = {
        {"MODULAE.PIC", prodostestfile(shared, "GRAPHICS/SHR/MODULAE.PIC"), 320, 200, 4, 5},
        {"GSFINDER.PIC", prodostestfile(shared, "GRAPHICS/SHR/GSFINDER.PIC"), 640, 200, 2, 5},
        {"ESCHERWATER.MAC", prodostestfile(shared, "GRAPHICS/ESCHERWATER.MAC"), 576, 720, 1, 1},
        {"HIRES.IFF", iff, 2, 1, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Fresh();
        const std::string path = folder + "/" + c.Name;
        ASSERT_EQ(setbinarytofile(path, c.Bytes), 0);
        Batch({Open(path)});
        const g_Graphic shown = State().colorGraphic;
        EXPECT_EQ(shown.Width, c.Width);
        EXPECT_EQ(shown.Height, c.Height);
        EXPECT_EQ(shown.ScaleWidth, c.ScaleWidth);
        EXPECT_EQ(shown.ScaleHeight, c.ScaleHeight);
    }
}

// The disk commands' panels offer the image files: one type each
// extension (a file-types text is split at commas only).
TEST_F(AppDisk, PanelsOfferTheDiskImageTypes)
{
    Batch({Answer(""), Menu("Ablage/Apple II Diskette öffnen…")});
    const auto opened = BatchHeadlessPlatform().openPanelRequests();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back().FileTypes,
              (std::vector<std::string>{"dsk", "do", "po", "2mg", "2img", "shk", "sdk", "bxy"}));
    const std::string bars = folder + "/BARS.HR";
    ASSERT_EQ(setbinarytofile(bars, readTestData("external/apple2/BARS.HR")), 0);
    Batch({Open(bars), Answer(""), Keys("1\\r"), Menu("Ablage/Apple II HGR/Double-HGR auf Diskette sichern…")});
    const auto saved = BatchHeadlessPlatform().savePanelRequests();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.back().FileTypes, (std::vector<std::string>{"dsk", "do", "po", "2mg"}));
}

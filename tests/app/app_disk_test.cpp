// Apple II disk images in the workbench: the listing with what each file
// can become, a file chosen by number opening as the loose file does, the
// save onto a new and an existing disk, and the command line's DISK::NAME.

#include <filesystem>

#include "app/cli.h"
#include "app_fixture.h"
#include "codecs/apple2_volume.h"
#include "graphics/import_apple2.h"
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
        EXPECT_EQ(State().colorGraphic.Data, c.color);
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

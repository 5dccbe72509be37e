// Apple II pictures in the converter: files with headers and short screens,
// the bank order line and the bank swap, the two Apple II save commands,
// and the dithered items of "Transformieren".

#include <filesystem>

#include "app_fixture.h"
#include "graphics/apple2_composite.h"
#include "graphics/export_apple2_composite.h"
#include "graphics/import_apple2.h"
#include "seam/platform.h"
#include "tools/files.h"

using namespace apptest;

// The fixture has external linkage: the test classes derived from it do,
// and a base in an anonymous namespace would make them differ between the
// units of a batch.
class AppApple2 : public ::testing::Test {
protected:
    void SetUp() override
    {
        Fresh();
        folder = makeTempFolder();
    }
    std::string folder;
};

namespace {

std::string Write(const std::string& folder, const std::string& name, const ByteArray& bytes)
{
    const std::string path = folder + "/" + name;
    EXPECT_EQ(setbinarytofile(path, bytes), 0);
    return path;
}

std::string Convert(const std::string& path)
{
    return Batch({Answer(path), Menu("Ablage/Apple II Grafik konvertieren…")});
}

}  // namespace

TEST_F(AppApple2, FilesWithHeadersAndShortScreensAreRead)
{
    const ByteArray bars = readTestData("external/apple2/BARS.HR");
    const ByteArray monarch = readTestData("external/apple2/MONARCH");
    ASSERT_EQ(monarch.size(), 16384u);
    const ByteArray header2000 = {0x00, 0x20, 0xF8, 0x1F};  // $2000, 8184 bytes
    ByteArray shortWithHeader = header2000;
    shortWithHeader.insert(shortWithHeader.end(), bars.begin(), bars.begin() + 8184);
    ByteArray dhrWithHeader = {0x00, 0x40, 0x00, 0x40};  // $4000, 16384 bytes
    dhrWithHeader.insert(dhrWithHeader.end(), monarch.begin(), monarch.end());
    ByteArray mainFirst(monarch.begin() + 8192, monarch.end());
    mainFirst.insert(mainFirst.end(), monarch.begin(), monarch.begin() + 8192);
    const struct {
        std::string path;
        std::string last;
    } cases[] = {
        {Write(folder, "KURZ.PIC", ByteArray(bars.begin(), bars.begin() + 8184)),
         "KURZ.PIC (HGR Datei) wurde erfolgreich geladen."},
        {Write(folder, "DOS.PIC", shortWithHeader), "DOS.PIC (HGR Datei) wurde erfolgreich geladen."},
        {Write(folder, "DOS.DHR", dhrWithHeader), "Bankfolge: AUX zuerst (am Bildinhalt erkannt)."},
        {Write(folder, "MAIN.DHR", mainFirst), "Bankfolge: MAIN zuerst (am Bildinhalt erkannt)."},
        {Write(folder, "LEER.DHR", ByteArray(16384, 0)),
         "Bankfolge: MAIN zuerst (Standard, der Bildinhalt entscheidet nicht)."},
        {Write(folder, "FALSCH.PIC", ByteArray(8188, 0)), "Datei ist keine Apple II Grafik."},
    };
    for (const auto& c : cases) EXPECT_EQ(LastLine(Convert(c.path)), c.last) << c.path;
    // Both orders of the real picture show the same picture.
    Convert(folder + "/DOS.DHR");
    const g_Graphic fromHeader = State().colorGraphic;
    Convert(folder + "/MAIN.DHR");
    EXPECT_EQ(State().colorGraphic->Data, fromHeader.Data);
    EXPECT_EQ(State().colorGraphic->Data, g_ConvertApple2DoubleHires(monarch, true).Color.Data);
}

TEST_F(AppApple2, ScreensOpenFromTheDesktopByTheirExtension)
{
    // The extensions the save commands offer lead back to the picture
    // command, in any case of letters.
    const struct {
        std::string name;
        const char* file;
        std::string last;
    } cases[] = {
        {"welt.hgr", "external/apple2/WORLD.MAP.PIC", "welt.hgr (HGR Datei) wurde erfolgreich geladen."},
        {"MONARCH.DHR", "external/apple2/MONARCH", "Bankfolge: AUX zuerst (am Bildinhalt erkannt)."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LastLine(Batch({Open(CopyAs(c.file, folder, c.name))})), c.last) << c.name;
        EXPECT_EQ(Title(1), "16 Farben Farbgrafik: " + c.name);
    }
}

TEST_F(AppApple2, FilesWithoutAKnownExtensionOpenByTheirContent)
{
    // Apple II files keep the names they had on their disks, and a picture
    // may have lost its extension: the desktop, the batch mode and the
    // command line read them by their bytes. Anything else is refused with
    // the line that names the file.
    ASSERT_EQ(setbinarytofile(folder + "/notes.txt", bytesof("no picture at all")), 0);
    const struct {
        std::string path;
        std::string last;
    } cases[] = {
        {CopyAs("external/apple2/WORLD.MAP.PIC", folder, "WORLD.MAP.PIC"),
         "WORLD.MAP.PIC (HGR Datei) wurde erfolgreich geladen."},
        {CopyAs("external/apple2/BARS.HR", folder, "BARS.HR"), "BARS.HR (HGR Datei) wurde erfolgreich geladen."},
        {CopyAs("external/apple2/MONARCH", folder, "MONARCH"), "Bankfolge: AUX zuerst (am Bildinhalt erkannt)."},
        {CopyAs("readers/bmp_rgb565.png", folder, "BILD"), "BILD (140 Bytes) wurde erfolgreich geladen."},
        {folder + "/notes.txt", "notes.txt kann nicht geöffnet werden: kein Befehl liest diesen Dateityp."},
        {folder + "/missing", "missing kann nicht geöffnet werden: Datei nicht gefunden."},
    };
    for (const auto& c : cases) {
        Fresh();
        EXPECT_EQ(LastLine(Batch({Open(c.path)})), c.last) << c.path;
    }
}

TEST_F(AppApple2, BanksSwapBackAndForth)
{
    EXPECT_EQ(Batch({Menu("Transformieren/Double-HGR Bänke tauschen")}),
              "Es wurde noch keine Double-HGR Grafik geladen.\n");
    const ByteArray monarch = readTestData("external/apple2/MONARCH");
    Convert(testDataPath("external/apple2/MONARCH"));
    const RasterbenchState before = State();
    const auto lines = Lines(Batch({Menu("Transformieren/Double-HGR Bänke tauschen")}));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Operation = Double-HGR Bänke tauschen");
    EXPECT_EQ(lines.back(), "Bankfolge: MAIN zuerst (Bänke getauscht).");
    const g_Apple2Pictures other = g_ConvertApple2DoubleHires(monarch, false);
    EXPECT_EQ(State().colorGraphic->Data, other.Color.Data);
    EXPECT_EQ(State().monochromeGraphic->Data, other.Monochrome.Data);
    EXPECT_EQ(LastLine(Batch({Menu("Transformieren/Double-HGR Bänke tauschen")})),
              "Bankfolge: AUX zuerst (Bänke getauscht).");
    EXPECT_EQ(State().colorGraphic->Data, before.colorGraphic->Data);
    EXPECT_EQ(State().monochromeGraphic->Data, before.monochromeGraphic->Data);
}

TEST_F(AppApple2, SaveCommandsWriteScreensThatReadBack)
{
    const struct {
        const char* item;
        const char* file;
        const char* kind;
        size_t bytes;
        const char* title;
        const char* offered;
    } cases[] = {
        {"Ablage/Apple II HGR sichern unter…", "bild.hgr", " (Apple II HGR)", 8192, "Apple II HGR sichern unter",
         "bild.hgr"},
        {"Ablage/Apple II Double-HGR sichern unter…", "bild.dhr", " (Apple II Double-HGR)", 16384,
         "Apple II Double-HGR sichern unter", "bild.dhr"},
    };
    for (const auto& c : cases) {
        Fresh();
        Batch({Open(WritePicture(folder, "bild.png", false))});
        const std::string path = folder + "/" + c.file;
        EXPECT_EQ(Batch({Answer(path), Menu(c.item)}), std::string(c.file) + c.kind +
                                                           " wurde erfolgreich gespeichert.\n"
                                                           "Größe = 26.896 Bytes, 16 Farben (unkomprimiert).\n"
                                                           "140 x 192 Pixel (Vergrößerungsfaktor 4 x 2), "
                                                           "Bildschirmaufbau = 0 ms.\n");
        EXPECT_EQ(BatchHeadlessPlatform().savePanelRequests().back().Title, c.title);
        EXPECT_EQ(BatchHeadlessPlatform().savePanelRequests().back().NameField, c.offered);
        EXPECT_EQ(getbinaryfromfile(path).size(), c.bytes);
        EXPECT_EQ(Title(2), std::string("Monochromgrafik: ") + c.file);
        // The 4 x 2 picture fills the screen's width and 280 of its 384
        // shown rows, centred: rows 0 to 25 and 166 to 191 stay black.
        Convert(path);
        const g_Graphic back = State().colorGraphic;
        ASSERT_EQ(back.Data.size(), 140u * 192u);
        for (int64_t y : {0, 25, 166, 191}) {
            EXPECT_EQ(ByteArray(back.Data.begin() + y * 140, back.Data.begin() + y * 140 + 140), ByteArray(140, 0))
                << y;
        }
        EXPECT_NE(ByteArray(back.Data.begin() + 26 * 140, back.Data.begin() + 27 * 140), ByteArray(140, 0));
        // A failed write names the file and keeps what was there.
        std::filesystem::create_directory(folder + "/ordner");
        EXPECT_EQ(Batch({Answer(folder + "/ordner"), Menu(c.item)}),
                  std::string("ordner") + c.kind + " konnte nicht gespeichert werden.\n");
        EXPECT_EQ(fileexists(folder + "/ordner"), 2);
    }
    // A double hi-res picture written and read again is the picture.
    Fresh();
    Convert(testDataPath("external/apple2/MONARCH"));
    const g_Graphic shown = State().colorGraphic;
    Batch({Answer(folder + "/monarch.dhr"), Menu("Ablage/Apple II Double-HGR sichern unter…")});
    EXPECT_EQ(LastLine(Convert(folder + "/monarch.dhr")), "Bankfolge: AUX zuerst (Markierung der Datei).");
    EXPECT_EQ(State().colorGraphic->Data, shown.Data);
    // A hi-res picture too.
    Convert(testDataPath("external/apple2/WORLD.MAP.PIC"));
    const RasterbenchState hires = State();
    Batch({Answer(folder + "/world.hgr"), Menu("Ablage/Apple II HGR sichern unter…")});
    Convert(folder + "/world.hgr");
    EXPECT_EQ(State().colorGraphic->Data, hires.colorGraphic->Data);
    EXPECT_EQ(State().monochromeGraphic->Data, hires.monochromeGraphic->Data);
    // Nothing to save, or a cancelled panel: nothing happens.
    Fresh();
    const std::string before = Batch({});
    EXPECT_EQ(Batch({Menu("Ablage/Apple II HGR sichern unter…"), Menu("Ablage/Apple II Double-HGR sichern unter…")}),
              before);
}

TEST_F(AppApple2, DitheredItemsBehaveLikeThePlainOnes)
{
    const std::string png = WritePicture(folder, "bild.png", false);
    const struct {
        const char* item;
        const char* plain;
        int64_t format;
    } cases[] = {
        {"Monochrom (Floyd-Steinberg)", "Monochrom (Schwellwert)", 0},
        {"Monochrom (Atkinson)", "Monochrom (Schwellwert)", 0},
        {"Monochrom (geordnet)", "Monochrom (Schwellwert)", 0},
        {"16 Farben (Floyd-Steinberg)", "16 Farben", 1},
        {"16 Farben (Atkinson)", "16 Farben", 1},
        {"16 Farben (geordnet)", "16 Farben", 1},
    };
    for (const auto& c : cases) {
        Fresh();
        const std::string plain = Batch({Open(png), Menu(std::string("Transformieren/") + c.plain)});
        const std::string plainTitle = Title(1);
        Fresh();
        const std::string dithered = Batch({Open(png), Menu(std::string("Transformieren/") + c.item)});
        EXPECT_EQ(dithered, plain) << c.item;
        EXPECT_EQ(Title(1), plainTitle) << c.item;
        const RasterbenchState s = State();
        for (const g_Graphic* g : {&*s.monochromeGraphic, &*s.colorGraphic, &*s.argbGraphic}) {
            EXPECT_EQ(g->Format, c.format) << c.item;
            EXPECT_EQ(g->Data.size(), 8u) << c.item;
        }
    }
}

namespace {

// The check marks of the "Monitor" menu, in item order.
std::vector<bool> MonitorChecks()
{
    const std::vector<PlatformMenuItem> items = onmainsync([] { return platform().menuItems("Monitor"); });
    std::vector<bool> checks;
    for (const PlatformMenuItem& item : items) checks.push_back(item.Checked);
    return checks;
}

// Chooses the RGB monitor again when a test ends, however it ends: the
// choice lasts the session, which the tests share.
struct BackToRgb {
    ~BackToRgb() { Batch({Menu("Monitor/RGB-Monitor")}); }
};

}  // namespace

TEST_F(AppApple2, TheMonitorChoiceIsKeptForTheNextLaunch)
{
    BackToRgb rgbAfterwards;
    Platform& p = BatchHeadlessPlatform();
    Batch({Menu("Monitor/Composite-Monitor (NTSC)")});
    EXPECT_EQ(p.preference("apple2/display"), "composite");
    Batch({Menu("Monitor/RGB-Monitor")});
    EXPECT_EQ(p.preference("apple2/display"), "rgb");
    // At start-up the kept choice is taken up, check mark and all, without
    // a line in the text window; a value that names neither monitor (a
    // file edited by hand) keeps RGB.
    const struct {
        const char* Kept;
        bool Composite;
    } cases[] = {{"composite", true}, {"rgb", false}, {"Composite", false}, {"ntsc", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kept);
        Batch({Menu("Monitor/RGB-Monitor")});
        p.setPreference("apple2/display", c.Kept);
        const std::string screen = BatchScreenText();
        OnProgramThread(RestoreApple2Display);
        EXPECT_EQ(State().apple2Composite, c.Composite);
        EXPECT_EQ(MonitorChecks(), (std::vector<bool>{!c.Composite, c.Composite}));
        EXPECT_EQ(BatchScreenText(), screen);
    }
}

TEST_F(AppApple2, MonitorChoiceShowsAndWritesScreensForIt)
{
    BackToRgb rgbAfterwards;
    EXPECT_EQ(MonitorChecks(), (std::vector<bool>{true, false}));
    EXPECT_EQ(Batch({Menu("Monitor/Composite-Monitor (NTSC)")}),
              "Apple II Grafiken werden für den Composite-Monitor (NTSC) gezeigt und gesichert.\n");
    EXPECT_EQ(MonitorChecks(), (std::vector<bool>{false, true}));
    // An opened screen keeps its 16-colour and monochrome readings; the aRGB
    // graphic is the composite picture, and follows a bank swap. "Neu"
    // keeps the choice.
    Fresh();
    const ByteArray monarch = readTestData("external/apple2/MONARCH");
    EXPECT_EQ(LastLine(Convert(testDataPath("external/apple2/MONARCH"))),
              "Bankfolge: AUX zuerst (am Bildinhalt erkannt).");
    EXPECT_EQ(State().colorGraphic->Data, g_ConvertApple2DoubleHires(monarch, true).Color.Data);
    EXPECT_EQ(State().argbGraphic->Width, 560);
    EXPECT_EQ(State().argbGraphic->Data, g_Apple2CompositeDoubleHires(monarch, true).Data);
    Batch({Menu("Transformieren/Double-HGR Bänke tauschen")});
    EXPECT_EQ(State().argbGraphic->Data, g_Apple2CompositeDoubleHires(monarch, false).Data);
    Convert(testDataPath("external/apple2/WORLD.MAP.PIC"));
    EXPECT_EQ(State().argbGraphic->Data, g_Apple2CompositeFromFile(readTestData("external/apple2/WORLD.MAP.PIC")).Data);
    // The writers choose every dot for the composite monitor: what they
    // write is what the composite writer makes of the colour graphic, and
    // the double hi-res screen carries our order mark.
    for (const char* item : {"Ablage/Apple II HGR sichern unter…", "Ablage/Apple II Double-HGR sichern unter…"}) {
        SCOPED_TRACE(item);
        Fresh();
        Batch({Open(WritePicture(folder, "bild.png", false))});
        const g_Graphic colour = State().colorGraphic;
        const bool doubleHires = std::string(item).find("Double") != std::string::npos;
        const std::string path = folder + (doubleHires ? "/bild.dhr" : "/bild.hgr");
        EXPECT_EQ(Lines(Batch({Answer(path), Menu(item)})).size(), 3u);
        const ByteArray written = getbinaryfromfile(path);
        EXPECT_EQ(written,
                  doubleHires ? g_Apple2DoubleHiresCompositeBytes(colour) : g_Apple2HiresCompositeBytes(colour));
        if (doubleHires) {
            EXPECT_EQ(LastLine(Convert(path)), "Bankfolge: AUX zuerst (Markierung der Datei).");
        }
    }
    // Back to RGB: the mark moves back, and the aRGB graphic of an opened
    // screen stays what it was.
    EXPECT_EQ(Batch({Menu("Monitor/RGB-Monitor")}),
              "Apple II Grafiken werden für den RGB-Monitor gezeigt und gesichert.\n");
    EXPECT_EQ(MonitorChecks(), (std::vector<bool>{true, false}));
    const g_Graphic before = State().argbGraphic;
    Convert(testDataPath("external/apple2/MONARCH"));
    EXPECT_EQ(State().argbGraphic->Data, before.Data);
}

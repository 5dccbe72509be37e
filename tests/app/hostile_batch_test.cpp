// Hostile files opened in the converter: each kind of file the program
// reads, broken in the ways that break naive readers, is opened as the
// desktop opens it, then every command of the menus runs on what is left.
// The opening line on window 0 is compared exactly; afterwards the program
// must still answer.

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "app_fixture.h"
#include "support/testing.h"
#include "text/font_file.h"
#include "tools/budget.h"
#include "tools/files.h"
#include "tools/log.h"
#include "tools/lzw.h"

using namespace apptest;

namespace {

ByteArray grBytes(uint8_t format, uint32_t size, uint16_t width, uint16_t height, const ByteArray& data,
                  uint8_t headerSize = 16)
{
    ByteArray b = graphicFileHeader(headerSize, format, size, width, height);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

ByteArray fontBytes(uint8_t format, uint8_t start, uint8_t end, uint8_t width, uint8_t height, const ByteArray& data)
{
    const auto size = static_cast<uint32_t>(data.size());
    ByteArray b = {16,
                   'k',
                   'p',
                   'f',
                   'n',
                   format,
                   static_cast<uint8_t>(size >> 24),
                   static_cast<uint8_t>(size >> 16),
                   static_cast<uint8_t>(size >> 8),
                   static_cast<uint8_t>(size),
                   start,
                   end,
                   width,
                   height,
                   0,
                   0};
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

ByteArray cut(const ByteArray& bytes, size_t length)
{
    return ByteArray(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

// Every command of the menus, in an order that meets each with data in
// several states; panels get no answer and line inputs get Escape.
const char* const kCommands[] = {
    "Transformieren/Vergrößern",
    "Transformieren/Verkleinern",
    "Transformieren/Horizontal spiegeln",
    "Transformieren/Vertikal spiegeln",
    "Transformieren/Invertieren",
    "Informationen/Grafik Analysieren",
    "Informationen/Bildschirm aktualisieren",
    "Komprimieren/Grafik Packen",
    "Komprimieren/Grafik RLE komprimieren",
    "Komprimieren/Grafik LZW komprimieren",
    "Komprimieren/Grafik LZW dekomprimieren",
    "Komprimieren/Grafik RLE dekomprimieren",
    "Komprimieren/Grafik Entpacken",
    "Komprimieren/Font LZW komprimieren",
    "Komprimieren/Font LZW dekomprimieren",
    "Komprimieren/Alle entfernen",
    "Komprimieren/Optimieren",
    "Ablage/7 Bit x 96 Font aus Grafik erzeugen",
    "Ablage/7 Bit x 128 Font aus Grafik erzeugen",
    "Ablage/8 Bit x 256 Font aus Grafik erzeugen",
    "Bearbeiten/Kopieren",
    "Bearbeiten/Einsetzen",
    "Transformieren/Bildausschnitt freistellen",
    "Transformieren/Monochrom (weiß)",
    "Transformieren/Monochrom (schwarz)",
    "Transformieren/Monochrom (Schwellwert)",
    "Transformieren/16 Farben",
    "Transformieren/Graustufen",
    "Transformieren/aGraustufen",
    "Transformieren/RGB Farben",
    "Transformieren/Grün/Grau --> aGraustufen",
    "Transformieren/aRGB Farben",
    "Ablage/Grafik sichern unter…",
    "Ablage/Monochromgrafik sichern unter…",
    "Ablage/Font sichern unter…",
};

class HostileBatch : public ::testing::Test {
protected:
    // A budget of 1 GiB whatever the machine has, so that the lines of the
    // files whose layers claim more than any budget are the same everywhere.
    void SetUp() override
    {
        Fresh();
        folder = makeTempFolder();
        setmemorybudget(int64_t{1} << 30);
    }
    void TearDown() override { setmemorybudget(defaultmemorybudget()); }
    std::string File(const std::string& name, const ByteArray& bytes)
    {
        const std::string path = folder + "/" + name;
        EXPECT_EQ(setbinarytofile(path, bytes), 0);
        return path;
    }
    // Opens the file (as a file event, or through the open panel of the
    // given command), returns the last line of window 0, then runs every
    // command and checks that the program still answers.
    std::string OpenAndRunEverything(const std::string& path, const std::string& openItem = "")
    {
        const std::string screen = openItem.empty() ? Batch({Open(path)}) : Batch({Answer(path), Menu(openItem)});
        // A file that was refused leaves no data; the commands on an empty
        // program are the batch tests' business.
        if (screen.find("erfolgreich") != std::string::npos) {
            // On the program thread in one go, as its loop dispatches menu
            // events, with one wait for all of them.
            LogCapture quiet;
            OnProgramThread([] {
                for (const std::string command : kCommands) {
                    const size_t slash = command.find('/');
                    RasterbenchDispatchMenu(command.substr(0, slash), command.substr(slash + 1));
                }
            });
        }
        EXPECT_EQ(LastLine(Batch({Menu("Ablage/Neu")})), "Operation = Neue Grafik") << path;
        return LastLine(screen);
    }
    std::string folder;
};

TEST_F(HostileBatch, GraphicFiles)
{
    // 1 MiB of one byte value under LZW: 1992 bytes.
    const ByteArray bomb = lzwcompress(ByteArray(1 << 20, 1));
    ASSERT_EQ(bomb.size(), 1992u);
    const struct {
        const char* what;
        ByteArray bytes;
        std::string line;
    } cases[] = {
        {"empty", {}, "Grafik konnte nicht geladen werden."},
        {"one byte", {16}, "Grafik konnte nicht geladen werden."},
        {"header cut", cut(grBytes(0, 4, 2, 2, {}), 9), "Grafik konnte nicht geladen werden."},
        {"a font file", fontBytes(0, 0, 0, 1, 1, {1}), "Grafik konnte nicht geladen werden."},
        {"header 255, no data", grBytes(0, 4, 2, 2, {}, 255), "Grafik konnte nicht geladen werden."},
        {"65535 x 65535 monochrome of 3 bytes", grBytes(0, 0xFFFE0001u, 65535, 65535, {1, 0, 1}),
         "h.gr (19 Bytes) wurde erfolgreich geladen."},
        {"65535 x 65535 aRGB under LZW", grBytes(105, 0xFFFE0001u, 65535, 65535, {9, 1, 2}),
         "Die Grafik braucht etwa 16.384 MB Speicher, erlaubt sind 1.024 MB."},
        {"LZW bomb in 4 x 4", grBytes(100, 16, 4, 4, bomb), "h.gr (2.008 Bytes) wurde erfolgreich geladen."},
        {"run of 2^32 - 1", grBytes(20, 16, 4, 4, {0, 0, 0xF1, 0xFF, 0xFF, 0xFF, 0xFF, 1}),
         "h.gr (24 Bytes) wurde erfolgreich geladen."},
        {"LZW width 0", grBytes(100, 16, 4, 4, {0, 1, 2, 3}), "h.gr (20 Bytes) wurde erfolgreich geladen."},
        {"LZW width 64, all ones", grBytes(103, 16, 4, 4, {64, 255, 255, 255, 255, 255, 255, 255, 255}),
         "h.gr (25 Bytes) wurde erfolgreich geladen."},
        {"unknown format 99", grBytes(99, 16, 4, 4, ByteArray(16, 1)), "h.gr (32 Bytes) wurde erfolgreich geladen."},
        {"unknown format 255", grBytes(255, 16, 4, 4, ByteArray(16, 1)), "h.gr (32 Bytes) wurde erfolgreich geladen."},
        {"Size and Width disagree", grBytes(5, 1000, 3, 1, ByteArray(7, 9)),
         "h.gr (23 Bytes) wurde erfolgreich geladen."},
        {"Width 0 with data", grBytes(1, 16, 0, 16, ByteArray(16, 3)), "h.gr (32 Bytes) wurde erfolgreich geladen."},
    };
    for (const auto& c : cases) {
        Fresh();
        EXPECT_EQ(OpenAndRunEverything(File("h.gr", c.bytes)), c.line) << c.what;
    }
}

TEST_F(HostileBatch, FontFiles)
{
    const struct {
        const char* what;
        ByteArray bytes;
        std::string line;
    } cases[] = {
        {"empty", {}, "Font konnte nicht geladen werden."},
        {"header cut", cut(fontBytes(0, 0, 255, 8, 8, {}), 12), "Font konnte nicht geladen werden."},
        {"LZW width 255", fontBytes(100, 0, 255, 8, 8, {255, 1, 2, 3}), "Font konnte nicht geladen werden."},
        {"255 x 255 cells, 4 bytes of glyphs", fontBytes(2, 0, 255, 255, 255, {1, 2, 3, 4}),
         "h.font (20 Bytes) wurde erfolgreich geladen."},
        {"End before Start", fontBytes(0, 200, 10, 8, 8, ByteArray(64, 0xAA)),
         "h.font (80 Bytes) wurde erfolgreich geladen."},
        {"cells of 0 x 0", fontBytes(2, 0, 255, 0, 0, {1}), "h.font (17 Bytes) wurde erfolgreich geladen."},
        {"unknown format 7", fontBytes(7, 0, 255, 8, 8, ByteArray(8, 1)),
         "h.font (24 Bytes) wurde erfolgreich geladen."},
    };
    for (const auto& c : cases) {
        Fresh();
        EXPECT_EQ(OpenAndRunEverything(File("h.font", c.bytes)), c.line) << c.what;
    }
}

TEST_F(HostileBatch, ForeignFiles)
{
    ByteArray bmpLie = readTestData("import/mono_win_5x3.bmp");
    ASSERT_GT(bmpLie.size(), 30u);
    bmpLie[18] = 0xFF;  // width 65535
    bmpLie[19] = 0xFF;
    const ByteArray png = readTestData("import/semi_transparent_2x1.png");
    const struct {
        const char* what;
        std::string name;
        ByteArray bytes;
        std::string openItem;
        std::string line;
    } cases[] = {
        {"empty BMP", "h.bmp", {}, "", "BitMap Graphic konnte nicht geladen werden."},
        {"BMP that lies about its width", "h.bmp", bmpLie, "", "BitMap Graphic hat eine falsche Daten-Länge."},
        {"PNG cut in half", "h.png", ByteArray(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2)),
         "", "Als PNG erkannt, aber nicht lesbar."},
        {"a graphic file named .png", "h.png", grBytes(0, 4, 2, 2, {1, 0, 1, 0}), "",
         "Das Bildformat der Datei wurde nicht erkannt."},
        {"empty JPEG", "h.jpg", {}, "", "Das Bildformat der Datei wurde nicht erkannt."},
        {"Apple II font of 767 bytes", "h.fnt", ByteArray(767, 1), "", "Datei ist kein Apple II Font."},
        {"Apple II picture of 8191 bytes", "h.hr", ByteArray(8191, 1), "Ablage/Apple II Grafik konvertieren…",
         "Datei ist keine Apple II Grafik."},
        {"Apple II split of one half", "H.S1", ByteArray(8192, 1), "Ablage/Apple II Grafik konvertieren…",
         "Split-Datei ist keine Apple II Grafik."},
        {"PSD signature alone",
         "h.psd",
         {'8', 'B', 'P', 'S'},
         "Ablage/Bild konvertieren…",
         "Als Photoshop (PSD) erkannt, aber nicht lesbar."},
    };
    for (const auto& c : cases) {
        Fresh();
        EXPECT_EQ(OpenAndRunEverything(File(c.name, c.bytes), c.openItem), c.line) << c.what;
    }
}

// A picture wider than a graphic file can describe (its Width field has 16
// bits) is not written: the file would read back as another graphic.
TEST_F(HostileBatch, AGraphicTooWideForTheFileIsNotSaved)
{
    PlatformPicture wide;
    wide.Width = 70000;
    wide.Height = 1;
    wide.Pixels.assign(70000, 0xFF336699u);
    BatchHeadlessPlatform().setPasteboardPicture(wide);
    EXPECT_EQ(LastLine(Batch({Menu("Bearbeiten/Einsetzen")})),
              "Zwischenablage (280.016 Bytes) wurde erfolgreich geladen.");
    const std::string path = File("breit.gr", {1, 2, 3});
    EXPECT_EQ(Batch({Answer(path), Menu("Ablage/Grafik sichern unter…")}),
              "breit.gr konnte nicht gespeichert werden.\n");
    EXPECT_EQ(Batch({Answer(path), Menu("Ablage/Monochromgrafik sichern unter…")}),
              "breit.gr (Monochrome) konnte nicht gespeichert werden.\n");
    EXPECT_EQ(getbinaryfromfile(path), (ByteArray{1, 2, 3}));
    // 65535 pixels still fit.
    wide.Width = 65535;
    wide.Pixels.resize(65535);
    BatchHeadlessPlatform().setPasteboardPicture(wide);
    Batch({Menu("Bearbeiten/Einsetzen")});
    EXPECT_EQ(LastLine(Batch({Answer(path), Menu("Ablage/Grafik sichern unter…")})),
              "65.535 x 1 Pixel (Vergrößerungsfaktor 1 x 1), Bildschirmaufbau = 0 ms.");
    EXPECT_EQ(g_LoadGraphic(path).Width, 65535);
}

// A disk that fills up during a save (here: the process's file size limit)
// leaves the old file whole, and the command says the save failed.
TEST_F(HostileBatch, AFullDiskKeepsTheOldFile)
{
    ByteArray big(200 * 200, 0);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>((i * 7919) % 251);
    PlatformPicture p;
    p.Width = 200;
    p.Height = 200;
    for (uint8_t v : big) p.Pixels.push_back(0xFF000000u | (uint32_t{v} << 16) | (uint32_t{v} << 8));
    BatchHeadlessPlatform().setPasteboardPicture(p);
    Batch({Menu("Bearbeiten/Einsetzen")});
    const std::string path = File("alt.gr", {7, 7, 7, 7});

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = 4096;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string screen;
    std::vector<std::string> lines;
    {
        LogCapture capture;
        screen = Batch({Answer(path), Menu("Ablage/Grafik sichern unter…")});
        lines = capture.lines();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(screen, "alt.gr konnte nicht gespeichert werden.\n");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "setbinarytofile: Error #27 File too large"), lines.end());
    EXPECT_EQ(getbinaryfromfile(path), (ByteArray{7, 7, 7, 7}));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"alt.gr"});
}

}  // namespace

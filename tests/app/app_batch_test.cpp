// The converter end to end through its batch mode: files of every kind,
// every menu item, the benchmark table, the analysis, cropping by typed
// coordinates, the save commands and window sizes. Window 0's text is
// compared exactly; the program runs with a clock that stands still, so
// every printed duration is 0.

#include <filesystem>

#include "app_fixture.h"
#include "events/queues.h"
#include "graphics/graphic_file.h"
#include "codecs/picture_decode.h"
#include "text/font_file.h"
#include "tools/files.h"
#include "tools/log.h"
#include "windows/window.h"

using namespace apptest;

namespace {

// Runs the converter from scripted steps and checks what a user would see in its windows or find
// on disk. A test writes its input files into a temporary folder of its own, hands Batch a list of
// steps (Open a file, Answer a file panel, type Keys, choose a Menu item) and compares the text of
// window 0 that comes back. State, Title and the window records then show what the command left
// behind the text. Answers and keys are listed before the Menu step that uses them up. Tests share
// one running program, so each starts from Fresh, and window sizes and the clipboard carry over
// between them.
const char* const kMonoGr =
    "Monochromgrafik:\n"
    "Größe = 144 Bytes, Monochrom (unkomprimiert).\n"
    "16 x 8 Pixel (Vergrößerungsfaktor 1 x 1), Bildschirmaufbau = 0 ms.\n"
    "\n"
    "16 Farben Farbgrafik:\n"
    "Größe = 144 Bytes, Monochrom (unkomprimiert).\n"
    "16 x 8 Pixel (Vergrößerungsfaktor 1 x 1), Bildschirmaufbau = 0 ms.\n"
    "\n"
    "aRGB Farbgrafik:\n"
    "Größe = 144 Bytes, Monochrom (unkomprimiert).\n"
    "16 x 8 Pixel (Vergrößerungsfaktor 1 x 1), Bildschirmaufbau = 0 ms.\n"
    "\n";

// A monochrome graphic of 16 x 8 pixels in stripes three pixels wide.
std::string MonoGr(const std::string& folder)
{
    // 16 x 8 pixels at one byte each make 128 data bytes; with the 16-byte header of a .gr file
    // that gives the 144 bytes in kMonoGr.
    ByteArray data(16 * 8);
    // The index runs on through the rows instead of starting again at each one. As 16 is no
    // multiple of 3, the stripes shift from row to row: row 0 starts with 0, row 1 starts at i =
    // 16 with (16 / 3) % 2 = 1. The crop and snapshot tests work out their expected pixels from
    // this formula, so a change here has to be made there too.
    for (size_t i = 0; i < data.size(); ++i) data[i] = (i / 3) % 2;
    return WriteGraphic(folder, "mono.gr", MakeGraphic(0, 16, 8, data));
}

// Writes literal text as a file and returns its path, so that a table row can create its own
// input. A failed write is reported with EXPECT, not ASSERT, because GoogleTest's ASSERT macros
// return without a value and cannot stand in a function that returns a string.
std::string Bytes(const std::string& folder, const std::string& name, const std::string& content)
{
    const std::string path = folder + "/" + name;
    EXPECT_EQ(setbinarytofile(path, bytesof(content)), 0);
    return path;
}

// The lines without those of the runtime's window and printer update
// processes: the program starts them on threads of their own, and on a
// loaded machine their start lines may come at any moment of a test.
std::vector<std::string> ProgramLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    // rfind with position 0 can only match at the very start, so a result of 0 means the line
    // begins with the prefix. A line that merely mentions one of the processes further on is kept.
    for (const std::string& l : lines)
        if (l.rfind("t_WindowAutoUpdateProcess:", 0) != 0 && l.rfind("p_PrinterAutoUpdateProcess:", 0) != 0)
            out.push_back(l);
    return out;
}

// Gives each test an emptied program and a folder of its own. The program itself is not started
// anew: what Fresh does not reset, such as window sizes, is whatever the test before left.
class AppBatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // After this the screen holds the single line "Operation = Neue Grafik", which several
        // tests below rely on when they compare with the text of an empty batch.
        Fresh();
        folder = makeTempFolder();
    }
    std::string folder;
};

// Compares the start screen and titles, then the live window records. The size checks hold only
// while the windows still have their first sizes, so a test that resizes a window has to put the
// size back before it ends.
TEST_F(AppBatch, StartUpShowsTheBannerAndSetsUpFourWindows)
{
    EXPECT_EQ(StartScreen(),
              "********************************************************************************\n"
              "**********                                                            **********\n"
              "**********                P i c t o f r a m e   1.13                  **********\n"
              "**********                                                            **********\n"
              "**********   Rasterbench (c) 2026 Konverter für Grafiken und Fonts    **********\n"
              "**********                                                            **********\n"
              "********************************************************************************\n");
    EXPECT_EQ(StartTitles()[0], std::string("Pictoframe ") + kRasterbenchNotice);
    EXPECT_EQ(StartTitles()[1], "16 Farben Farbgrafik");
    EXPECT_EQ(StartTitles()[2], "Monochromgrafik");
    EXPECT_EQ(StartTitles()[3], "aRGB Farbgrafik");
    // The text columns follow from the pixel width at 16 pixels a character: 1280 / 16 = 80 for
    // the text window, 640 / 16 = 40 for the three graphic windows.
    const struct {
        uint8_t n;
        int64_t depth, width, height, columns;
    } windows[] = {{0, 24, 1280, 800, 80}, {1, 4, 640, 400, 40}, {2, 1, 640, 400, 40}, {3, 32, 640, 400, 40}};
    for (const auto& w : windows) {
        const t_Window& r = t_WindowRecord(w.n);
        EXPECT_TRUE(t_Load(r.Initialized)) << int(w.n);
        EXPECT_EQ(t_Load(r.BitDepth), w.depth) << int(w.n);
        EXPECT_EQ(t_Load(r.Width), w.width) << int(w.n);
        EXPECT_EQ(t_Load(r.Height), w.height) << int(w.n);
        EXPECT_EQ(t_Load(r.TextWidth), w.columns) << int(w.n);
        EXPECT_TRUE(BatchHeadlessPlatform().windowStateOf(w.n).Visible) << int(w.n);
    }
    // Windows 2 and 3 hang below window 1, window 0 stands right of it.
    const auto frame = [](int n) { return BatchHeadlessPlatform().windowStateOf(n).Frame; };
    // Y grows upwards and marks a frame's lower edge. Taking window 2's own height from window 1's
    // Y therefore puts its upper edge right against the lower edge of window 1, and window 3 hangs
    // on window 2 in the same way.
    EXPECT_EQ(frame(2).Y, frame(1).Y - frame(2).Height);
    EXPECT_EQ(frame(3).Y, frame(2).Y - frame(3).Height);
    // Window 1's width serves as the X position of window 0, which puts the two side by side when
    // window 1 starts at X = 0.
    EXPECT_EQ(frame(0).X, frame(1).Width);
    // Window 0's lower edge lies one height of window 1 below that window's own lower edge. With
    // graphic windows of equal height this is level with the lower edge of window 2, so window 0
    // spans windows 1 and 2.
    EXPECT_EQ(frame(0).Y, frame(1).Y - frame(1).Height);
}

// Two tables: files opened directly, where the extension picks the command, and Apple II pictures
// chosen through the menu. The cases run one after another without Fresh, so each one also shows
// that a load replaces what the one before it left.
TEST_F(AppBatch, OpensEveryFileKindByItsExtension)
{
    const std::string gr = MonoGr(folder);
    // Has to be read before the file is opened, as the check below asks whether opening changed
    // it.
    const std::string argbTitle = Title(3);
    EXPECT_EQ(Batch({Open(gr)}), std::string(kMonoGr) +
                                     "Operation = Grafik öffnen\n"
                                     "mono.gr (144 Bytes) wurde erfolgreich geladen.\n");
    EXPECT_EQ(Title(2), "Monochromgrafik: mono.gr");
    EXPECT_EQ(Title(1), "16 Farben Farbgrafik: mono.gr");
    // The loaders name the file in the titles of windows 2 and 1 only; the
    // aRGB window keeps the title it had ("aRGB Farbgrafik" in a fresh
    // program; an earlier test in the process may have resized it, which
    // gives it the runtime's plain title).
    EXPECT_EQ(Title(3), argbTitle);

    // Cuts one double hi-res file of 16384 bytes into two halves of 8192. Only PIC.S1 is named in
    // the second table; the command has to find PIC.S2 beside it by itself.
    WritePart("external/apple2/TEST.DHR", 0, 8192, folder, "PIC.S1");
    WritePart("external/apple2/TEST.DHR", 8192, 8192, folder, "PIC.S2");
    // The byte count in the success line depends on the way in. The BMP converter for 1 and 4 bits
    // reports the size of the file, while the picture import reports the decoded pixels at four
    // bytes each, without the header: bild.png has 4 x 2 pixels, so 32 bytes. That is how
    // zwoelf.bmp and voll.BMP, both 127 x 64 pixels, come to the same 32.512 whatever their depth.
    const struct {
        std::string path;
        std::string operation;
        std::string last;
        std::string title2;
    } cases[] = {
        {CopyAs("external/bmpsuite/g/pal1.bmp", folder, "eins.bmp"), "BitMap Graphic laden",
         "eins.bmp (1.086 Bytes) wurde erfolgreich geladen.", "Monochromgrafik: eins.bmp"},
        {WriteBmp4(folder, "VIER.BMP"), "BitMap Graphic laden", "VIER.BMP (126 Bytes) wurde erfolgreich geladen.",
         "Monochromgrafik: VIER.BMP"},
        {WritePicture(folder, "bild.png", false), "BitMap Graphic laden",
         "bild.png (32 Bytes) wurde erfolgreich geladen.", "Monochromgrafik: bild.png"},
        {WritePicture(folder, "bild.tif", true), "BitMap Graphic laden",
         "bild.tif (32 Bytes) wurde erfolgreich geladen.", "Monochromgrafik: bild.tif"},
        {WritePicture(folder, "bild.Tiff", true), "BitMap Graphic laden",
         "bild.Tiff (32 Bytes) wurde erfolgreich geladen.", "Monochromgrafik: bild.Tiff"},
        {CopyAs("app/tiny.jpg", folder, "klein.jpg"), "BitMap Graphic laden",
         "klein.jpg (192 Bytes) wurde erfolgreich geladen.", "Monochromgrafik: klein.jpg"},
        // A BMP the 1 and 4-bit converter refuses (12 colours, 24 bits)
        // goes to the picture import, which reads it; so do a PSD and a PAM.
        {CopyAs("external/bmpsuite/g/pal4.bmp", folder, "zwoelf.bmp"), "BitMap Graphic laden",
         "zwoelf.bmp (32.512 Bytes) wurde erfolgreich geladen.", "Monochromgrafik: zwoelf.bmp"},
        {CopyAs("external/bmpsuite/g/rgb24.bmp", folder, "voll.BMP"), "BitMap Graphic laden",
         "voll.BMP (32.512 Bytes) wurde erfolgreich geladen.", "Monochromgrafik: voll.BMP"},
        {CopyAs("readers/psd_rgb8_rle.psd", folder, "ebene.psd"), "BitMap Graphic laden",
         "ebene.psd (140 Bytes) wurde erfolgreich geladen.", "Monochromgrafik: ebene.psd"},
        {CopyAs("readers/pam_rgb8.pam", folder, "netz.pam"), "BitMap Graphic laden",
         "netz.pam (140 Bytes) wurde erfolgreich geladen.", "Monochromgrafik: netz.pam"},
        {CopyAs("app/tiny.jpg", folder, "KLEIN.JPEG"), "BitMap Graphic laden",
         "KLEIN.JPEG (192 Bytes) wurde erfolgreich geladen.", "Monochromgrafik: KLEIN.JPEG"},
        {CopyAs("app/tiny.gif", folder, "klein.GIF"), "BitMap Graphic laden",
         "klein.GIF (192 Bytes) wurde erfolgreich geladen.", "Monochromgrafik: klein.GIF"},
        {CopyAs("external/apple2/COLOSSAL.SET", folder, "colossal.fnt"), "Apple II Font konvertieren",
         "Font Größe = 768 Bytes.", "Monochromgrafik: colossal.fnt"},
        {CopyAs("../../resources/MenloRegular 16x32.font", folder, "menlo.font"), "Pictoframe-Font laden",
         "menlo.font (131.088 Bytes) wurde erfolgreich geladen.", "Monochrom-Font: menlo.font"},
    };
    for (const auto& c : cases) {
        const auto lines = Lines(Batch({Open(c.path)}));
        // Guards the index size() - 2 below: with fewer than two lines the unsigned subtraction
        // would wrap round. Only the last two lines are compared, as the descriptions above them
        // differ with each picture.
        ASSERT_GE(lines.size(), 2u) << c.path;
        EXPECT_EQ(lines[lines.size() - 2], "Operation = " + c.operation) << c.path;
        EXPECT_EQ(lines.back(), c.last) << c.path;
        EXPECT_EQ(Title(2), c.title2) << c.path;
    }
    // Apple II pictures come through the menu: a hi-res picture, a double
    // hi-res picture and a split pair named by its .S1 half. A double hi-res
    // picture adds the line of its bank order.
    const struct {
        std::string path;
        std::string success;
        std::string order;  // empty for hi-res
        std::string title2;
    } apple[] = {
        {testDataPath("external/apple2/BARS.HR"), "BARS.HR (HGR Datei) wurde erfolgreich geladen.", "",
         "Monochromgrafik: BARS.HR"},
        {testDataPath("external/apple2/MONARCH"), "MONARCH (Double-HGR Datei) wurde erfolgreich geladen.",
         "Bankfolge: AUX zuerst (am Bildinhalt erkannt).", "Monochromgrafik: MONARCH"},
        {folder + "/PIC.S1", "PIC (Double-HGR Split-Datei) wurde erfolgreich geladen.",
         "Bankfolge: AUX zuerst (am Bildinhalt erkannt).", "Monochromgrafik: PIC"},
    };
    for (const auto& c : apple) {
        const auto lines = Lines(Batch({Answer(c.path), Menu("Ablage/Apple II Grafik konvertieren…")}));
        ASSERT_GE(lines.size(), 2u);
        // With an order line the success line is the last but one, without it the last, so the
        // index steps back by 2 or by 1.
        EXPECT_EQ(lines[lines.size() - (c.order.empty() ? 1 : 2)], c.success) << c.path;
        if (!c.order.empty()) {
            EXPECT_EQ(lines.back(), c.order) << c.path;
        }
        EXPECT_EQ(Title(2), c.title2) << c.path;
    }
    // These checks describe the last row of the table, so the split pair has to stay last. Four
    // dots of the monochrome reading make one colour pixel, hence 560 against 140, and the current
    // name has lost its .S1.
    const RasterbenchState s = State();
    EXPECT_EQ(s.monochromeGraphic->Width, 560);
    EXPECT_EQ(s.colorGraphic->Width, 140);
    EXPECT_EQ(s.currentFileName, "PIC");
}

// Opens files whose names change under compatibility composition and compares the line with the
// title. Canonical composition would be enough for the umlaut but would leave the ligature and the
// full-width letter as they are, so the last two rows tell the two forms apart.
TEST_F(AppBatch, SuccessLinesShowNamesComposed)
{
    // The success lines show the compatibility composition of the name; the
    // title keeps the name as it came.
    const struct {
        // The names are written as UTF-8 bytes so that no editor can recompose them unnoticed. A
        // hexadecimal escape in C++ takes in all hex digits that follow it, so a new name must not
        // have a letter from a to f or a digit right after an escape, unless the literal is split
        // there.
        std::string name, shown;
    } cases[] = {
        // The umlaut as a plus combining diaeresis, as some file systems
        // hand names over.
        {"Bla\xCC\x88tter.png", "Bl\xC3\xA4tter.png"},
        {"\xEF\xAC\x81le.png", "file.png"},   // the ligature fi
        {"\xEF\xBC\xA2ild.png", "Bild.png"},  // a full-width B
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LastLine(Batch({Open(WritePicture(folder, c.name, false))})),
                  c.shown + " (32 Bytes) wurde erfolgreich geladen.");
        EXPECT_EQ(Title(2), "Monochromgrafik: " + c.name);
    }
    // A BMP goes the same way.
    EXPECT_EQ(LastLine(Batch({Open(WriteBmp4(folder, "\xEF\xAC\x81le.bmp"))})),
              "file.bmp (126 Bytes) wurde erfolgreich geladen.");
}

// Compares the complete screen, not just its last line, so a refused file may add nothing beyond
// the message listed for it.
TEST_F(AppBatch, FilesThatCannotBeReadGiveTheCommandsOwnMessages)
{
    // Prepares three kinds of split pair: A has no second half, C has one of 8000 bytes instead of
    // 8192, and B is complete but has its extensions in lower case. As nothing else is wrong with
    // B, its result can only come from the case of the letters.
    WritePart("external/apple2/BARS.HR", 0, 8192, folder, "A.S1");
    WritePart("external/apple2/BARS.HR", 0, 8192, folder, "C.S1");
    WritePart("external/apple2/BARS.HR", 0, 8000, folder, "C.S2");
    WritePart("external/apple2/BARS.HR", 0, 8192, folder, "B.s1");
    WritePart("external/apple2/BARS.HR", 0, 8192, folder, "B.s2");
    // Where the picture import finds a file but cannot read it, a second line gives the reason,
    // and the two broken files separate the reasons. "kein Bild" matches no format, while "GIF89a"
    // is a valid signature with nothing behind it. A missing file gets the first line alone.
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {folder + "/fehlt.gr", "Grafik konnte nicht geladen werden."},
        {folder + "/fehlt.bmp", "BitMap Graphic konnte nicht geladen werden."},
        // A BMP neither the 1 and 4-bit converter nor the picture import reads.
        {CopyAs("external/bmpsuite/b/badbitcount.bmp", folder, "zwoelf.bmp"),
         "BitMap Graphic hat keine indizierten Farben."},
        {folder + "/fehlt.png", "Graphic konnte nicht konvertiert werden."},
        {Bytes(folder, "kaputt.jpg", "kein Bild"),
         "Graphic konnte nicht konvertiert werden.\nDas Bildformat der Datei wurde nicht erkannt."},
        {Bytes(folder, "kaputt.gif", "GIF89a"),
         "Graphic konnte nicht konvertiert werden.\nAls GIF erkannt, aber nicht lesbar."},
        {folder + "/fehlt.font", "Font konnte nicht geladen werden."},
        {folder + "/fehlt.fnt", "Font konnte nicht geladen werden."},
        {CopyAs("external/apple2/STANDARD", folder, "standard.fnt"), "Datei ist kein Apple II Font."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Batch({Open(c.path)}), c.message + "\n") << c.path;
    }
    const struct {
        std::string path;
        std::string message;
    } apple[] = {
        {folder + "/A.S1", "Split-Datei ist keine Apple II Grafik."},  // no A.S2
        {folder + "/C.S1", "Split-Datei ist keine Apple II Grafik."},  // a half that is too short
        {testDataPath("external/apple2/COLOSSAL.SET"), "Datei ist keine Apple II Grafik."},
    };
    for (const auto& c : apple) {
        EXPECT_EQ(Batch({Answer(c.path), Menu("Ablage/Apple II Grafik konvertieren…")}), c.message + "\n") << c.path;
    }
    // A lower-case .s1 is an ordinary file: 8192 bytes make a hi-res picture
    // of its own name, whatever lies beside it.
    EXPECT_EQ(LastLine(Batch({Answer(folder + "/B.s1"), Menu("Ablage/Apple II Grafik konvertieren…")})),
              "B.s1 (HGR Datei) wurde erfolgreich geladen.");
    // An image that cannot be decoded leaves nothing behind: the command
    // empties everything before it reads.
    Batch({Open(MonoGr(folder)), Open(folder + "/fehlt.png")});
    // The graphic opened first gives the failed import something to remove; without it the data
    // would be empty after Fresh in any case.
    EXPECT_TRUE(State().monochromeGraphic->Data.empty());
}

TEST_F(AppBatch, OtherFilesAreRefusedWithTheDesktopsLine)
{
    // A file that no command reads, by its extension or its content, leaves
    // the program as it was and gets the line the desktop shows for it.
    const std::string before = Batch({});
    EXPECT_EQ(before, "Operation = Neue Grafik\n");
    const std::string text = folder + "/notiz.txt";
    ASSERT_EQ(setbinarytofile(text, bytesof("x")), 0);
    // The expected text starts with the old screen because these messages are added below it
    // instead of clearing it. The second file is not written at all: its extension is unknown as
    // well, yet the line says that it was not found, so a missing file is reported before its type
    // matters.
    EXPECT_EQ(Batch({Open(text), Open(folder + "/bild.gr.bak")}),
              before +
                  "notiz.txt kann nicht geöffnet werden: kein Befehl liest diesen Dateityp.\n"
                  "bild.gr.bak kann nicht geöffnet werden: Datei nicht gefunden.\n");
}

// Queues a menu event first and a file event second and checks that the file is handled first.
// Were the order kept, the analysis would run on the empty program and the file's description
// would be what remains on the screen.
TEST_F(AppBatch, AFileEventGoesBeforeAPendingMenuEvent)
{
    const std::string gr = MonoGr(folder);
    // Both events are appended within one call on the program's own thread, so the program cannot
    // take the first before the second is there. From the test thread this would be a race. The
    // lambda holds its own copy of the path.
    OnProgramThread([gr] {
        t_MenuEvent menu;
        menu.Kind = t_MenuEventKind;
        menu.MenuTitle = "Informationen";
        menu.ItemTitle = "Grafik Analysieren";
        t_QueueAppend(t_MenuEventQueue, menu);
        t_Event file;
        file.Kind = t_FileEventKind;
        file.Description = gr;
        t_QueueAppend(t_FileEventQueue, file);
    });
    // Appending returns before the events are handled, so the screen may only be read after the
    // program has come to rest.
    WaitForBatchProgram();
    // The analysis ran on the opened graphic.
    const auto lines = Lines(BatchScreenText());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Monochromgrafik:");
    // This is the line that proves the order: "Monochromgrafik:" also heads the screen after a
    // plain open, whereas the split into 128 data and 16 header bytes is printed by the analysis
    // alone.
    EXPECT_TRUE(containsLine(lines, "Datengröße = 128 Bytes, Headergröße = 16 Bytes."));
}

// A broad check that each item reaches its command, judged by the last line of the screen. What
// the commands do to the data is left to the more detailed tests, apart from the two font items at
// the end.
TEST_F(AppBatch, EveryMenuItemRunsItsCommand)
{
    const std::string gr = MonoGr(folder);
    const std::string png = WritePicture(folder, "bild.png", false);
    const std::string font = CopyAs("../../resources/MenloBold 16x32.font", folder, "fett.font");
    const std::string fnt = CopyAs("external/apple2/COLOSSAL.SET", folder, "colossal.fnt");
    const std::string bmp = WriteBmp4(folder, "vier.bmp");
    const std::string big = WriteGraphic(folder, "gross.gr", MakeGraphic(0, 64, 32, ByteArray(64 * 32, 1)));
    // The item under test is the last step of its row, since the failure message takes its text.
    // Rows are mostly independent, but "Einsetzen" pastes what the "Kopieren" row before it left
    // in the clipboard, so these two must keep their order. Its 48 bytes are the 4 x 2 aRGB
    // picture, 32 bytes of pixels and 16 of header. The four typed returns in the crop row accept
    // the four default coordinates.
    const struct {
        std::vector<BatchStep> steps;
        std::string last;
    } cases[] = {
        {{Open(gr), Menu("Ablage/Neu")}, "Operation = Neue Grafik"},
        {{Answer(gr), Menu("Ablage/Grafik öffnen…")}, "mono.gr (144 Bytes) wurde erfolgreich geladen."},
        {{Answer(bmp), Menu("Ablage/Bitmap 1 und 4 Bit konvertieren…")},
         "vier.bmp (126 Bytes) wurde erfolgreich geladen."},
        {{Answer(png), Menu("Ablage/Bild konvertieren…")}, "bild.png (32 Bytes) wurde erfolgreich geladen."},
        {{Answer(testDataPath("external/apple2/BARS.HR")), Menu("Ablage/Apple II Grafik konvertieren…")},
         "BARS.HR (HGR Datei) wurde erfolgreich geladen."},
        {{Answer(font), Menu("Ablage/Font öffnen…")}, "fett.font (131.088 Bytes) wurde erfolgreich geladen."},
        {{Answer(fnt), Menu("Ablage/Apple II Font konvertieren…")}, "Font Größe = 768 Bytes."},
        {{Open(gr), Menu("Ablage/7 Bit x 96 Font aus Grafik erzeugen")}, "Operation = Font aus Grafik erzeugen"},
        {{Open(big), Menu("Ablage/7 Bit x 128 Font aus Grafik erzeugen")}, "Operation = Font aus Grafik erzeugen"},
        {{Open(big), Menu("Ablage/8 Bit x 256 Font aus Grafik erzeugen")}, "Operation = Font aus Grafik erzeugen"},
        {{Open(gr), Answer(folder + "/a.gr"), Menu("Ablage/Grafik sichern unter…")},
         "16 x 8 Pixel (Vergrößerungsfaktor 1 x 1), Bildschirmaufbau = 0 ms."},
        {{Open(gr), Answer(folder + "/b.gr"), Menu("Ablage/Monochromgrafik sichern unter…")},
         "16 x 8 Pixel (Vergrößerungsfaktor 1 x 1), Bildschirmaufbau = 0 ms."},
        {{Open(font), Answer(folder + "/c.font"), Menu("Ablage/Font sichern unter…")},
         "c.font wurde erfolgreich gespeichert."},
        {{Open(png), Menu("Bearbeiten/Kopieren")}, "Operation = Grafik in die Zwischenablage kopieren"},
        {{Menu("Bearbeiten/Einsetzen")}, "Zwischenablage (48 Bytes) wurde erfolgreich geladen."},
        {{Open(gr), Menu("Transformieren/Vergrößern")}, "Operation = Vergrößerung"},
        {{Open(gr), Menu("Transformieren/Verkleinern")}, "Operation = Verkleinerung"},
        {{Open(gr), Menu("Transformieren/Horizontal spiegeln")}, "Operation = Horizontal spiegeln"},
        {{Open(gr), Menu("Transformieren/Vertikal spiegeln")}, "Operation = Vertikal spiegeln"},
        {{Open(gr), Menu("Transformieren/Invertieren")}, "Operation = Invertieren"},
        {{Open(png), Menu("Transformieren/Monochrom (weiß)")}, "Operation = Grafikformat ändern"},
        {{Open(png), Menu("Transformieren/Monochrom (schwarz)")}, "Operation = Grafikformat ändern"},
        {{Open(png), Menu("Transformieren/Monochrom (Schwellwert)")}, "Operation = Grafikformat ändern"},
        {{Open(png), Menu("Transformieren/16 Farben")}, "Operation = Grafikformat ändern"},
        {{Open(png), Menu("Transformieren/Graustufen")}, "Operation = Grafikformat ändern"},
        {{Open(png), Menu("Transformieren/aGraustufen")}, "Operation = Grafikformat ändern"},
        {{Open(png), Menu("Transformieren/RGB Farben")}, "Operation = Grafikformat ändern"},
        {{Open(gr), Menu("Transformieren/aRGB Farben")}, "Operation = Grafikformat ändern"},
        {{Open(png), Menu("Transformieren/Grün/Grau --> aGraustufen")}, "Operation = Grafikformat ändern"},
        {{Open(gr), Keys("\\r\\r\\r\\r"), Menu("Transformieren/Bildausschnitt freistellen")},
         "Operation = Bildausschnitt freistellen"},
        {{Open(gr), Menu("Komprimieren/Grafik LZW komprimieren"), Menu("Komprimieren/Alle entfernen")},
         "Operation = Alle Kompressionen entfernen"},
        {{Open(gr), Menu("Komprimieren/Grafik Packen")}, "Operation = Grafik Bits Packen"},
        {{Open(gr), Menu("Komprimieren/Grafik Packen"), Menu("Komprimieren/Grafik Entpacken")},
         "Operation = Grafik Bits Entpacken"},
        {{Open(gr), Menu("Komprimieren/Grafik RLE komprimieren")}, "Operation = Grafik RLE Komprimierung"},
        {{Open(gr), Menu("Komprimieren/Grafik RLE dekomprimieren")}, "Operation = Grafik RLE Dekomprimierung"},
        {{Open(gr), Menu("Komprimieren/Grafik LZW komprimieren")}, "Operation = Grafik LZW Komprimierung"},
        {{Open(gr), Menu("Komprimieren/Grafik LZW dekomprimieren")}, "Operation = Grafik LZW Dekomprimierung"},
        {{Open(fnt), Menu("Komprimieren/Font LZW komprimieren")},
         "Operation = Font LZW Komprimierung, benötigte Zeit = 0 ms."},
        {{Open(fnt), Menu("Komprimieren/Font LZW dekomprimieren")},
         "Operation = Font LZW Dekomprimierung, benötigte Zeit = 0 ms."},
        {{Open(fnt), Menu("Komprimieren/Alle entfernen")},
         "Operation = Alle Kompressionen entfernen, benötigte Zeit = 0 ms."},
        {{Open(gr), Menu("Komprimieren/Optimieren")}, "Der Font ist leer."},
        {{Open(gr), Menu("Informationen/Grafik Analysieren")}, "$02-$FF"},
        {{Open(gr), Menu("Informationen/Bildschirm aktualisieren")}, "Operation = Grafik neu zeichnen"},
    };
    for (const auto& c : cases) {
        // Empties the program between rows so that no command can succeed on a graphic or font
        // left by the row before. The clipboard is not emptied by this.
        Fresh();
        EXPECT_EQ(LastLine(Batch(c.steps)), c.last) << c.steps.back().Text;
    }
    // The font items of "Komprimieren" change the font's format.
    Fresh();
    Batch({Open(fnt), Menu("Komprimieren/Font LZW komprimieren")});
    // The LZW layer adds 100 to the format number: the monochrome font goes from 0 to 100 and back
    // to 0 when the layer is taken off.
    EXPECT_EQ(State().currentFont.Format, 100);
    Batch({Menu("Komprimieren/Font LZW dekomprimieren")});
    EXPECT_EQ(State().currentFont.Format, 0);
}

// Sets each graphic window to four sizes and checks the message, the window record and that the
// window is shown again. The graphic is opened once; its description comes back on each screen
// because a size change redraws it.
TEST_F(AppBatch, WindowSizeItemsSetTheWindowsUpAgain)
{
    // The last row for each window returns it to 640 x 400. Other tests expect that size of the
    // same running program, so new sizes belong before that row. The name has its own column
    // because the item says "aRGB Fenster" while the message says "aRGB Farben".
    const struct {
        const char* item;
        uint8_t window;
        int64_t width, height;
        const char* name;
    } cases[] = {
        {"Monochrom Fenster 560 x 384", 2, 560, 384, "Monochrom"},
        {"Monochrom Fenster 1280 x 800", 2, 1280, 800, "Monochrom"},
        {"Monochrom Fenster 1280 x 1280", 2, 1280, 1280, "Monochrom"},
        {"Monochrom Fenster 640 x 400", 2, 640, 400, "Monochrom"},
        {"16 Farben Fenster 560 x 384", 1, 560, 384, "16 Farben"},
        {"16 Farben Fenster 1280 x 800", 1, 1280, 800, "16 Farben"},
        {"16 Farben Fenster 1280 x 1280", 1, 1280, 1280, "16 Farben"},
        {"16 Farben Fenster 640 x 400", 1, 640, 400, "16 Farben"},
        {"aRGB Fenster 560 x 384", 3, 560, 384, "aRGB Farben"},
        {"aRGB Fenster 1280 x 800", 3, 1280, 800, "aRGB Farben"},
        {"aRGB Fenster 1280 x 1280", 3, 1280, 1280, "aRGB Farben"},
        {"aRGB Fenster 640 x 400", 3, 640, 400, "aRGB Farben"},
    };
    Batch({Open(MonoGr(folder))});
    for (const auto& c : cases) {
        const std::string screen = Batch({Menu(std::string("Fenstergröße/") + c.item)});
        EXPECT_EQ(screen, std::string(kMonoGr) + "Operation = Fenstergröße verändern\n" + "Die Größe des " + c.name +
                              " Fensters wurde erfolgreich geändert.\n")
            << c.item;
        const t_Window& r = t_WindowRecord(c.window);
        EXPECT_TRUE(t_Load(r.Initialized)) << c.item;
        EXPECT_EQ(t_Load(r.Width), c.width) << c.item;
        EXPECT_EQ(t_Load(r.Height), c.height) << c.item;
        EXPECT_TRUE(BatchHeadlessPlatform().windowStateOf(c.window).Visible) << c.item;
    }
}

// Asks for more window memory than there is and checks that the old window is still usable. The
// call goes straight to ChangeWindowSize, as no menu item offers such a size.
TEST_F(AppBatch, AWindowThatCannotBeSetUpIsReportedAndKeepsItsSize)
{
    Batch({Open(MonoGr(folder))});
    // 8192 x 8192 pixels of 32 bits need 256 MiB, far beyond the memory.
    OnProgramThread([] { ChangeWindowSize(3, 8192, 8192); });
    EXPECT_EQ(LastLine(BatchScreenText()), "Die Größe des aRGB Farben Fensters konnte nicht geändert werden.");
    const t_Window& r = t_WindowRecord(3);
    EXPECT_TRUE(t_Load(r.Initialized));
    // The size from before the call, not one this test has set, so it relies on the other tests
    // leaving window 3 at 640 x 400.
    EXPECT_EQ(t_Load(r.Width), 640);
    EXPECT_EQ(t_Load(r.Height), 400);
}

// Tries an item name without its ellipsis on two levels: the batch looks the item up first and
// skips the step, while a direct call to the dispatcher gets past that lookup.
TEST_F(AppBatch, MenuItemsAreMatchedExactly)
{
    // Created before the first batch so that the messages of both steps are caught. The batch goes
    // on after the unknown item, which is why "Neu" is logged as well.
    LogCapture log;
    // Without its "…" the item does not exist, so the batch cannot choose it.
    EXPECT_EQ(Batch({Menu("Ablage/Grafik öffnen"), Menu("Ablage/Neu")}), "Operation = Neue Grafik\n");
    const auto lines = log.lines();
    EXPECT_TRUE(containsLine(lines, "RasterbenchBatchMain: There is no menu item \"Ablage/Grafik öffnen\"."));
    EXPECT_TRUE(containsLine(lines, "PictoframeMenu: Ablage-Menü, Menübefehl = Neu"));
    // A menu event for an unknown item is logged and does nothing more.
    log.clear();
    OnProgramThread([] { RasterbenchDispatchMenu("Ablage", "Grafik öffnen"); });
    // The whole list is compared here, not searched for one line, so the start lines of the update
    // processes have to be filtered out or the test would fail now and then.
    EXPECT_EQ(ProgramLines(log.lines()),
              std::vector<std::string>{"PictoframeMenu: Ablage-Menü, Menübefehl = Grafik öffnen"});
    EXPECT_EQ(BatchScreenText(), "Operation = Neue Grafik\n");
}

// Covers both ways to cancel: no answer queued, which is logged, and an empty answer, which stands
// for the user's cancel. Either way the screen must stay exactly as it was.
TEST_F(AppBatch, APanelWithoutAnAnswerIsCancelled)
{
    LogCapture log;
    const std::string before = Batch({});
    EXPECT_EQ(Batch({Menu("Ablage/Grafik öffnen…")}), before);
    EXPECT_TRUE(containsLine(log.lines(),
                             "RasterbenchBatchMain: No answer left for the open panel \"Grafik öffnen\"; cancelled."));
    EXPECT_EQ(Batch({Answer(""), Menu("Ablage/Bild konvertieren…")}), before);
    // A panel is recorded even when it is cancelled, so its title and types can be checked without
    // loading a file. The types are compared in order, so a new format has to be put into this
    // list at the place where the program offers it.
    const auto requests = BatchHeadlessPlatform().openPanelRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().Title, "Graphic (png,tif,jpg,gif,bmp,psd) konvertieren");
    // The six types of the first import, then every other format read.
    EXPECT_EQ(requests.back().FileTypes,
              (std::vector<std::string>{"PNG",  "TIF",  "JPG",  "GIF",  "BMP",  "PSD", "TIFF", "JPEG", "JPE",
                                        "WEBP", "HEIC", "HEIF", "AVIF", "JXL",  "PSB", "PAM",  "TGA",  "PCX",
                                        "ICO",  "CUR",  "QOI",  "RAS",  "SUN",  "SGI", "RGB",  "RGBA", "BW",
                                        "IFF",  "ILBM", "LBM",  "MAC",  "PNTG", "SHR", "APF",  "3200"}));
}

// Compares the full table of eight variants. The sizes include the header: packing puts eight
// pixels into a byte, so 128 data bytes become 16 and the file 32, while RLE makes this small
// picture one byte larger than it was.
TEST_F(AppBatch, BenchmarkOfAMonochromeGraphic)
{
    Batch({Open(MonoGr(folder))});
    EXPECT_EQ(Batch({Menu("Komprimieren/Optimieren")}),
              "Komprimierung Monochromgrafik (0 ms.)               Länge (Bytes)   Dauer (ms.)\n"
              "Monochrom (unkomprimiert)                                     144             0\n"
              "Monochrom gepackt                                              32             0\n"
              "Monochrom RLE komprimiert                                     145             0\n"
              "Monochrom RLE komprimiert & gepackt                            33             0\n"
              "Monochrom LZW komprimiert                                      56             0\n"
              "Monochrom LZW komprimiert & gepackt                            26             0\n"
              "Monochrom LZW & RLE komprimiert                                57             0\n"
              "Monochrom LZW & RLE komprimiert & gepackt                      28             0\n"
              "\n"
              "Die 16 Farben Farbgrafik ist identisch zur Monochromgrafik.\n"
              "\n"
              "Die aRGB Farben Farbgrafik ist identisch zur Monochromgrafik.\n"
              "\n"
              "Der Font ist leer.\n");
    // The smallest variant is kept, and the identical graphics follow it.
    const RasterbenchState s = State();
    // 26 bytes is the smallest size in the table, in the row "LZW komprimiert & gepackt". Its
    // number is made up of 0 for monochrome, 10 for packed and 100 for LZW.
    EXPECT_EQ(s.monochromeGraphic->Format, 110);
    EXPECT_FALSE(g_GraphicsDiffer(s.monochromeGraphic, s.colorGraphic));
    EXPECT_FALSE(g_GraphicsDiffer(s.monochromeGraphic, s.argbGraphic));
}

// An empty graphic gets one line and no table, and the identity check against the monochrome
// graphic does not hide the other two empty ones. The analysis of nothing clears the screen and
// prints no text at all.
TEST_F(AppBatch, BenchmarkWithNothingLoaded)
{
    EXPECT_EQ(Batch({Menu("Komprimieren/Optimieren")}),
              "Die Monochromgrafik ist leer.\n"
              "\n"
              "Die 16 Farben Farbgrafik ist leer.\n"
              "\n"
              "Die aRGB Farben Farbgrafik ist leer.\n"
              "\n"
              "Der Font ist leer.\n");
    EXPECT_EQ(Batch({Menu("Informationen/Grafik Analysieren")}), "");
}

// Gets three different graphics into the program at once, so that none of them is reported as
// identical to the monochrome one. This needs the RGB monitor choice: with the composite monitor
// the Apple II picture would replace the aRGB graphic too.
TEST_F(AppBatch, BenchmarkOfA16ColourAndAnARGBGraphic)
{
    // An Apple II picture replaces the monochrome and the 16-colour graphic
    // and leaves the aRGB graphic of the picture before it.
    Batch({Open(WritePicture(folder, "bild.png", false)), Answer(testDataPath("external/apple2/BARS.HR")),
           Menu("Ablage/Apple II Grafik konvertieren…")});
    // The 16-colour sizes follow from 140 x 192 = 26.880 pixels at one byte each plus 16 header
    // bytes, and half of that data when two pixels are packed into a byte: 13.440 + 16 = 13.456.
    // The aRGB block still shows the 48 bytes of the small PNG.
    EXPECT_EQ(Batch({Menu("Komprimieren/Optimieren")}),
              // The monochrome block scrolled out of the 25 lines but for its last rows.
              "Monochrom LZW & RLE komprimiert                               441             0\n"
              "Monochrom LZW & RLE komprimiert & gepackt                     156             0\n"
              "\n"
              "Komprimierung Farbgrafik (0 ms.)                            Länge\n"
              "16 Farben (unkomprimiert)                                  26.896\n"
              "16 Farben gepackt                                          13.456\n"
              "16 Farben RLE komprimiert                                     475\n"
              "16 Farben RLE komprimiert & gepackt                           412\n"
              "16 Farben LZW komprimiert                                     755\n"
              "16 Farben LZW komprimiert & gepackt                           569\n"
              "16 Farben LZW & RLE komprimiert                               210\n"
              "16 Farben LZW & RLE komprimiert & gepackt                     201\n"
              "\n"
              "Komprimierung Farbgrafik (0 ms.)                            Länge\n"
              "aRGB Farben (unkomprimiert)                                    48\n"
              "aRGB Farben gepackt                                            41\n"
              "aRGB Farben RLE komprimiert                                    52\n"
              "aRGB Farben RLE komprimiert & gepackt                          44\n"
              "aRGB Farben LZW komprimiert                                    37\n"
              "aRGB Farben LZW komprimiert & gepackt                          32\n"
              "aRGB Farben LZW & RLE komprimiert                              41\n"
              "aRGB Farben LZW & RLE komprimiert & gepackt                    37\n"
              "\n"
              "Der Font ist leer.\n");
    const RasterbenchState s = State();
    // Each graphic keeps its own smallest variant. 130 and 131 are LZW, RLE and packed on top of
    // monochrome (0) and 16 colours (1); 115 is LZW and packed on top of aRGB (5), the row with 32
    // bytes.
    EXPECT_EQ(s.monochromeGraphic->Format, 130);
    EXPECT_EQ(s.colorGraphic->Format, 131);
    EXPECT_EQ(s.argbGraphic->Format, 115);
}

// The picture has 4 x 2 pixels of three bytes, so 24 + 16 = 40 bytes uncompressed. Four of the
// eight rows are left out and the numbers in the rest stay comparable.
TEST_F(AppBatch, BenchmarkSkipsRowsThatRepeatAFormatAndKeepsTheFirstSmallest)
{
    // Packing leaves an RGB graphic as it is, so the packed variants carry
    // the names of the unpacked ones and get no rows.
    Batch({Open(WritePicture(folder, "bild.png", false)), Menu("Transformieren/RGB Farben")});
    EXPECT_EQ(Batch({Menu("Komprimieren/Optimieren")}),
              "Komprimierung Monochromgrafik (0 ms.)               Länge (Bytes)   Dauer (ms.)\n"
              "RGB Farben (unkomprimiert)                                     40             0\n"
              "RGB Farben RLE komprimiert                                     43             0\n"
              "RGB Farben LZW komprimiert                                     33             0\n"
              "RGB Farben LZW & RLE komprimiert                               37             0\n"
              "\n"
              "Die 16 Farben Farbgrafik ist identisch zur Monochromgrafik.\n"
              "\n"
              "Die aRGB Farben Farbgrafik ist identisch zur Monochromgrafik.\n"
              "\n"
              "Der Font ist leer.\n");
    // The LZW row with 33 bytes wins. The number is 100 for LZW plus 3 for RGB, with nothing added
    // for packing.
    EXPECT_EQ(State().monochromeGraphic->Format, 103);
}

// Runs the benchmark with only a font loaded and looks at its block alone, since the lines for the
// three graphics come first.
TEST_F(AppBatch, BenchmarkOfAFont)
{
    Batch({Open(CopyAs("external/apple2/COLOSSAL.SET", folder, "colossal.fnt"))});
    const auto lines = Lines(Batch({Menu("Komprimieren/Optimieren")}));
    // Takes the last three lines, so the screen must have at least three. 784 is the 768 bytes of
    // the Apple II font plus a header of 16.
    const std::vector<std::string> tail(lines.end() - 3, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "Komprimierung Font (0 ms.)                                  Länge",
                        "Monochrom (unkomprimiert)                                     784",
                        "Monochrom LZW komprimiert                                     541",
                    }));
    EXPECT_EQ(State().currentFont.Format, 100);
}

// The file opens normally; it is the benchmark that refuses it. The fixed bytes are a header of
// 16, with the format at index 5 where the save test reads it too, and four bytes of data.
TEST_F(AppBatch, BenchmarkOfAFontInAnUnknownFormat)
{
    // A font file whose format byte says 16 colours.
    ByteArray file = {16, 'k', 'p', 'f', 'n', 1, 0, 0, 0, 4, 32, 33, 1, 1, 0, 0, 1, 2, 3, 4};
    const std::string path = folder + "/bunt.font";
    ASSERT_EQ(setbinarytofile(path, file), 0);
    Batch({Open(path)});
    EXPECT_EQ(LastLine(Batch({Menu("Komprimieren/Optimieren")})),
              "Der Font hat ein umbekanntes Format und kann nicht komprimiert werden.");
}

// Looks first at a compressed graphic, then at grey ones built to lack a single value. The aRGB
// graphic has no block of its own in the analysis.
TEST_F(AppBatch, AnalysisListsTheByteValuesThatDoNotOccur)
{
    // Optimising first makes the analysis run on the compressed data, 26 - 16 = 10 bytes. The gaps
    // between the listed ranges are the nine values that do occur: $06 to $09, $0E, $14, $1C, $58
    // and $F0.
    Batch({Open(MonoGr(folder)), Menu("Komprimieren/Optimieren")});
    EXPECT_EQ(Batch({Menu("Informationen/Grafik Analysieren")}),
              "Monochromgrafik:\n"
              "Größe = 26 Bytes, Monochrom LZW komprimiert & gepackt.\n"
              "16 x 8 Pixel (Vergrößerungsfaktor 1 x 1).\n"
              "Datengröße = 10 Bytes, Headergröße = 16 Bytes.\n"
              "\n"
              "Datenwerte, die in der Grafik nicht vorkommen:\n"
              "$00-$05 $0A-$0D $0F-$13 $15-$1B $1D-$57 $59-$EF $F1-$FF\n"
              "\n"
              "Farbgrafik (identisch zur Monochromgrafik):\n"
              "Größe = 26 Bytes, Monochrom LZW komprimiert & gepackt.\n"
              "16 x 8 Pixel (Vergrößerungsfaktor 1 x 1).\n"
              "Datengröße = 10 Bytes, Headergröße = 16 Bytes.\n"
              "\n"
              "Datenwerte, die in der Grafik nicht vorkommen:\n"
              "$00-$05 $0A-$0D $0F-$13 $15-$1B $1D-$57 $59-$EF $F1-$FF\n");
    // Grey graphics of 16 x 16 pixels whose data lack one value or none.
    const struct {
        int missing;  // -1: none
        std::string line;
    } cases[] = {
        {-1, "Es kommen alle Werte von $00-$FF in der Grafik vor."},
        {0, "$00"},
        {255, "$FF-$FF"},
        {128, "$80"},
    };
    for (const auto& c : cases) {
        ByteArray data(256);
        // Puts each value from 0 to 255 into the data once and replaces the missing one by its
        // successor. The remainder brings 255 round to 0, so in each case exactly one value is
        // absent, and with -1 none is replaced.
        for (int i = 0; i < 256; ++i) data[i] = static_cast<uint8_t>(i == c.missing ? (i + 1) % 256 : i);
        Batch({Open(WriteGraphic(folder, "grau.gr", MakeGraphic(2, 16, 16, data)))});
        const auto lines = Lines(Batch({Menu("Informationen/Grafik Analysieren")}));
        ASSERT_GE(lines.size(), 7u);
        EXPECT_EQ(lines[6], c.line) << c.missing;
        EXPECT_EQ(lines[8], "Farbgrafik (identisch zur Monochromgrafik):");
    }
}

// Both ends of the crop are included: x from 2 to 9 gives 8 columns and y from 1 to 5 gives 5
// rows, so 40 pixels and, with the header, 56 bytes. The backslashes in the keys are doubled
// because the batch mode, not the compiler, turns the sequences into key codes.
TEST_F(AppBatch, CropWithTypedCoordinates)
{
    Batch({Open(MonoGr(folder))});
    // Ctrl-Z empties the default answer before the new number is typed.
    const std::string screen =
        Batch({Keys("\\x1a2\\r\\x1a1\\r\\x1a9\\r\\x1a5\\r"), Menu("Transformieren/Bildausschnitt freistellen")});
    EXPECT_EQ(screen,
              "Rechteckigen Bildausschnitt freistellen:\n"
              "\n"
              "Die Monochromgrafik hat folgende Koordinaten       : 0, 0 ... 15, 7\n"
              "Die 16 Farben Farbgrafik hat folgende Koordinaten  : 0, 0 ... 15, 7\n"
              "Die aRGB Farben Farbgrafik hat folgende Koordinaten: 0, 0 ... 15, 7\n"
              "\n"
              "Bitte den x-Startwert angeben: 2\n"
              "Bitte den y-Startwert angeben: 1\n"
              "Bitte den x-Endwert angeben  : 9\n"
              "Bitte den y-Endwert angeben  : 5\n"
              "\n"
              "Monochromgrafik:\n"
              "Größe = 56 Bytes, Monochrom (unkomprimiert).\n"
              "8 x 5 Pixel (Vergrößerungsfaktor 1 x 1), Bildschirmaufbau = 0 ms.\n"
              "\n"
              "16 Farben Farbgrafik:\n"
              "Größe = 56 Bytes, Monochrom (unkomprimiert).\n"
              "8 x 5 Pixel (Vergrößerungsfaktor 1 x 1), Bildschirmaufbau = 0 ms.\n"
              "\n"
              "aRGB Farbgrafik:\n"
              "Größe = 56 Bytes, Monochrom (unkomprimiert).\n"
              "8 x 5 Pixel (Vergrößerungsfaktor 1 x 1), Bildschirmaufbau = 0 ms.\n"
              "\n"
              "Operation = Bildausschnitt freistellen\n");
    // The pixel at (2, 1) of the old graphic is the first of the new one.
    const RasterbenchState s = State();
    ASSERT_EQ(s.monochromeGraphic->Data.size(), 40u);
    // Row 1 starts at index 16, so the pixel is number 18 of the stripes and (18 / 3) % 2 = 0. Its
    // left neighbour, number 17, is 1, so a crop that starts one column too far left would be
    // noticed.
    EXPECT_EQ(s.monochromeGraphic->Data[0], ((16 + 2) / 3) % 2);
}

// Two returns accept the default start values, then Escape at the third question ends the input.
// The fourth question is not asked, and the screen goes on with the description of the unchanged
// graphic.
TEST_F(AppBatch, CropWithEscapeChangesNothing)
{
    Batch({Open(MonoGr(folder))});
    EXPECT_EQ(Batch({Keys("\\r\\r\\e"), Menu("Transformieren/Bildausschnitt freistellen")}),
              "Rechteckigen Bildausschnitt freistellen:\n"
              "\n"
              "Die Monochromgrafik hat folgende Koordinaten       : 0, 0 ... 15, 7\n"
              "Die 16 Farben Farbgrafik hat folgende Koordinaten  : 0, 0 ... 15, 7\n"
              "Die aRGB Farben Farbgrafik hat folgende Koordinaten: 0, 0 ... 15, 7\n"
              "\n"
              "Bitte den x-Startwert angeben: 0\n"
              "Bitte den y-Startwert angeben: 0\n"
              "Bitte den x-Endwert angeben  :\n"
              "\n" +
                  std::string(kMonoGr) + "Operation = Bildausschnitt freistellen\n");
    EXPECT_EQ(State().monochromeGraphic->Width, 16);
}

// Without this rule of the batch mode a script that forgot its keys would wait for input that
// cannot come. The typed Escape takes the same way out as in the test before, and the log tells
// the two apart.
TEST_F(AppBatch, ALineInputWithoutKeysGetsEscape)
{
    LogCapture log;
    Batch({Open(MonoGr(folder))});
    EXPECT_EQ(LastLine(Batch({Menu("Transformieren/Bildausschnitt freistellen")})),
              "Operation = Bildausschnitt freistellen");
    EXPECT_TRUE(containsLine(log.lines(), "RasterbenchBatchMain: No keys left for the line input; Escape typed."));
    EXPECT_EQ(State().monochromeGraphic->Width, 16);
}

// One chain of saves in which later steps depend on earlier ones: the name of the last file saved
// becomes the name offered by the next panel, and the grey conversion works on the graphic the
// earlier saves left in place.
TEST_F(AppBatch, SaveCommandsWriteTheFilesTheyName)
{
    Batch({Open(WritePicture(folder, "bild.png", false))});
    // The graphic as it is, under the name offered.
    EXPECT_EQ(Batch({Answer(folder + "/farbe.gr"), Menu("Ablage/Grafik sichern unter…")}),
              "farbe.gr wurde erfolgreich gespeichert.\n"
              "Größe = 48 Bytes, aRGB Farben (unkomprimiert).\n"
              "4 x 2 Pixel (Vergrößerungsfaktor 1 x 1), Bildschirmaufbau = 0 ms.\n");
    // The offered name is that of the opened file with its extension replaced, here bild.png to
    // bild.gr.
    EXPECT_EQ(BatchHeadlessPlatform().savePanelRequests().back().NameField, "bild.gr");
    EXPECT_EQ(BatchHeadlessPlatform().savePanelRequests().back().Title, "Grafik sichern unter");
    EXPECT_FALSE(g_GraphicsDiffer(g_LoadGraphic(folder + "/farbe.gr"), State().colorGraphic));
    EXPECT_EQ(Title(2), "Monochromgrafik: farbe.gr");
    EXPECT_EQ(State().currentFileName, "farbe.gr");

    // An aRGB monochrome graphic is written as a monochrome graphic by
    // threshold, a grey one as it is; the description is of the graphic kept.
    EXPECT_EQ(Batch({Answer(folder + "/mono.gr"), Menu("Ablage/Monochromgrafik sichern unter…")}),
              "mono.gr (Monochrome) wurde erfolgreich gespeichert.\n"
              "Größe = 48 Bytes, aRGB Farben (unkomprimiert).\n"
              "4 x 2 Pixel (Vergrößerungsfaktor 1 x 1), Bildschirmaufbau = 0 ms.\n");
    EXPECT_EQ(BatchHeadlessPlatform().savePanelRequests().back().NameField, "farbe.gr");
    // Format 0 in the file and format 5 in the program: the threshold is applied to what is
    // written, and the graphic in memory keeps its colours. A command that stored the converted
    // graphic back would fail the second check.
    EXPECT_EQ(g_LoadGraphic(folder + "/mono.gr").Format, 0);
    EXPECT_EQ(State().monochromeGraphic->Format, 5);
    Batch({Menu("Transformieren/Graustufen"), Answer(folder + "/grau.gr"),
           Menu("Ablage/Monochromgrafik sichern unter…")});
    EXPECT_EQ(g_LoadGraphic(folder + "/grau.gr").Format, 2);

    // The font under its LZW layer; it reads back as the font kept.
    Batch({Open(CopyAs("external/apple2/COLOSSAL.SET", folder, "colossal.fnt"))});
    EXPECT_EQ(Batch({Answer(folder + "/zeichen.font"), Menu("Ablage/Font sichern unter…")}),
              "zeichen.font wurde erfolgreich gespeichert.\n");
    EXPECT_EQ(BatchHeadlessPlatform().savePanelRequests().back().NameField, "colossal.font");
    EXPECT_EQ(BatchHeadlessPlatform().savePanelRequests().back().Title, "Pictoframe-Font speichern");
    const ByteArray written = getbinaryfromfile(folder + "/zeichen.font");
    // More than 16 bytes means that data follows the header, and it also makes the access to byte
    // 5 below valid.
    ASSERT_GT(written.size(), 16u);
    // The format byte of the file includes the LZW layer, although the font was loaded
    // uncompressed. Loading takes the layer off again, so the data can be compared directly with
    // the font kept in the program.
    EXPECT_EQ(written[5], 100);
    const t_Font back = t_LoadFont(folder + "/zeichen.font");
    const t_Font kept = State().currentFont;
    EXPECT_EQ(back.Data, kept.Data);
    EXPECT_EQ(back.Width, 7);
    EXPECT_EQ(back.Start, 32);
}

// Makes the write fail in two ways, by a folder that does not exist and by a folder standing in
// the file's place. Title and current name must stay, because a program that took over the new
// name first would claim a file that is not there.
TEST_F(AppBatch, AFailedSaveSaysSoAndKeepsEverything)
{
    Batch({Open(MonoGr(folder))});
    const std::string screen = Batch({Answer(folder + "/fehlt/neu.gr"), Menu("Ablage/Grafik sichern unter…")});
    EXPECT_EQ(screen, "neu.gr konnte nicht gespeichert werden.\n");
    EXPECT_EQ(Title(2), "Monochromgrafik: mono.gr");
    EXPECT_EQ(State().currentFileName, "mono.gr");
    EXPECT_EQ(Batch({Answer(folder + "/fehlt/neu.gr"), Menu("Ablage/Monochromgrafik sichern unter…")}),
              "neu.gr (Monochrome) konnte nicht gespeichert werden.\n");
    // A folder where the file should be: the old folder stays.
    std::filesystem::create_directory(folder + "/ordner.font");
    Batch({Open(CopyAs("external/apple2/COLOSSAL.SET", folder, "colossal.fnt"))});
    EXPECT_EQ(Batch({Answer(folder + "/ordner.font"), Menu("Ablage/Font sichern unter…")}),
              "ordner.font konnte nicht gespeichert werden.\n");
    // fileexists gives 2 for a folder, 1 for a file and 0 for nothing, so this tells the untouched
    // folder from a file written over it.
    EXPECT_EQ(fileexists(folder + "/ordner.font"), 2);
}

// Separates two cases that look alike on the screen: with nothing to save no panel may open, while
// with a graphic loaded the panel opens and is cancelled.
TEST_F(AppBatch, SaveCommandsWithoutDataOrAnswerDoNothing)
{
    const std::string before = Batch({});
    // The count is taken first and compared afterwards, not checked against zero, so panels
    // recorded earlier do not matter.
    const size_t requests = BatchHeadlessPlatform().savePanelRequests().size();
    // Nothing to save: no panel at all.
    EXPECT_EQ(Batch({Menu("Ablage/Grafik sichern unter…"), Menu("Ablage/Monochromgrafik sichern unter…"),
                     Menu("Ablage/Font sichern unter…")}),
              before);
    EXPECT_EQ(BatchHeadlessPlatform().savePanelRequests().size(), requests);
    // Cancelled: the screen stays.
    const std::string loaded = Batch({Open(MonoGr(folder))});
    EXPECT_EQ(Batch({Answer(""), Menu("Ablage/Grafik sichern unter…")}), loaded);
    EXPECT_EQ(fileexists(folder + "/mono.gr"), 1);
}

// "Neu" between copying and pasting empties the program, so the name in the title can only come
// from the paste and not from bild.png. The save panel is cancelled, as only the offered name is
// of interest.
TEST_F(AppBatch, PastedGraphicIsOfferedUnderItsPlaceholderName)
{
    Batch({Open(WritePicture(folder, "bild.png", false)), Menu("Bearbeiten/Kopieren"), Menu("Ablage/Neu"),
           Menu("Bearbeiten/Einsetzen")});
    EXPECT_EQ(Title(2), "Monochromgrafik: (Zwischenablage)");
    Batch({Answer(""), Menu("Ablage/Grafik sichern unter…")});
    EXPECT_EQ(BatchHeadlessPlatform().savePanelRequests().back().NameField, "(Zwischenablage).gr");
    // Copying with nothing present says so.
    EXPECT_EQ(Batch({Menu("Ablage/Neu"), Menu("Bearbeiten/Kopieren")}),
              "Grafik konnte nicht in die Zwischenablage kopiert werden.\n");
}

// The 96 characters from $20 to $7F stand in 6 rows of 16. A sheet of 640 x 400 pixels therefore
// gives cells of 640 / 16 = 40 by 400 / 6 = 66 pixels, with 4 pixel rows left over. At one bit a
// pixel this is 5 x 66 x 96 = 31.680 bytes. The first call has no graphic and shows that the
// introduction is printed before the failure.
TEST_F(AppBatch, FontFromGraphicDescribesTheFont)
{
    EXPECT_EQ(Batch({Menu("Ablage/7 Bit x 96 Font aus Grafik erzeugen")}),
              "Font aus Grafik erzeugen:\n"
              "\n"
              "Die Grafik enthält den Font ohne Umrandung in 6 Zeilen zu je 16 Zeichen.\n"
              "\n"
              "Aus der vorhandenen Graphic konnte kein Font erzeugt werden.\n");
    // A 640 x 400 monochrome graphic gives cells of 40 x 66 pixels.
    Batch({Open(WriteGraphic(folder, "gross.gr", MakeGraphic(0, 640, 400, ByteArray(640 * 400, 1))))});
    // The sheet drawn in the aRGB window becomes the graphic of all three.
    EXPECT_EQ(Batch({Menu("Ablage/7 Bit x 96 Font aus Grafik erzeugen")}),
              "Font aus Grafik erzeugen:\n"
              "\n"
              "Die Grafik enthält den Font ohne Umrandung in 6 Zeilen zu je 16 Zeichen.\n"
              "\n"
              "Font Größe = 31.680 Bytes (40 x 66 Pixel pro Zeichen).\n"
              "\n"
              "Monochromgrafik:\n"
              "Größe = 1.024.016 Bytes, aRGB Farben (unkomprimiert).\n"
              "640 x 400 Pixel (Vergrößerungsfaktor 1 x 1), Bildschirmaufbau = 0 ms.\n"
              "\n"
              "16 Farben Farbgrafik:\n"
              "Größe = 1.024.016 Bytes, aRGB Farben (unkomprimiert).\n"
              "640 x 400 Pixel (Vergrößerungsfaktor 1 x 1), Bildschirmaufbau = 0 ms.\n"
              "\n"
              "aRGB Farbgrafik:\n"
              "Größe = 1.024.016 Bytes, aRGB Farben (unkomprimiert).\n"
              "640 x 400 Pixel (Vergrößerungsfaktor 1 x 1), Bildschirmaufbau = 0 ms.\n"
              "\n"
              "Font:\n"
              "Größe = 31.696 Bytes, Monochrom (unkomprimiert).\n"
              "40 x 66 Pixel, Verfügbare Zeichen = $20...7F.\n"
              "\n"
              "Operation = Font aus Grafik erzeugen\n");
    // The two titles differ in form: the aRGB window has a colon before the name and the 16-colour
    // window has none. The comparison is exact, so both must stay as the program writes them.
    EXPECT_EQ(Title(3), "aRGB-Font: gross.gr");
    EXPECT_EQ(Title(1), "Farb-Font gross.gr");
}

// Calls RunBatch directly because the two output paths are set in the options. The test does not
// create the snapshot folder, so the batch run has to do that itself.
TEST_F(AppBatch, ScreenAndSnapshotFiles)
{
    BatchOptions options;
    options.Steps = {Open(MonoGr(folder))};
    options.ScreenFile = folder + "/screen.txt";
    options.SnapshotDir = folder + "/bilder";
    ASSERT_EQ(RunBatch(options), 0);
    EXPECT_EQ(stringof(getbinaryfromfile(options.ScreenFile)),
              std::string(kMonoGr) + "Operation = Grafik öffnen\nmono.gr (144 Bytes) wurde erfolgreich geladen.\n");
    const struct {
        int n;
        int64_t width, height;
    } windows[] = {{0, 1280, 800}, {1, 640, 400}, {2, 640, 400}, {3, 640, 400}};
    for (const auto& w : windows) {
        const auto picture =
            platformdecodepicture(getbinaryfromfile(options.SnapshotDir + "/window-" + std::to_string(w.n) + ".png"));
        // The decoded picture is optional, so a missing or unreadable snapshot has to stop the
        // test here, before it is dereferenced.
        ASSERT_TRUE(picture.has_value()) << w.n;
        EXPECT_EQ(picture->Width, w.width) << w.n;
        EXPECT_EQ(picture->Height, w.height) << w.n;
    }
    // The monochrome window shows the stripes: pixel 0 black, pixel 3 white.
    const auto mono = platformdecodepicture(getbinaryfromfile(options.SnapshotDir + "/window-2.png"));
    ASSERT_TRUE(mono.has_value());
    // The mask drops the top byte and compares the three colour bytes alone. The factor of 1 x 1
    // puts the graphic's first row at the window's first pixels: index 0 gives (0 / 3) % 2 = 0,
    // black, and index 3 gives 1, white.
    EXPECT_EQ(mono->Pixels[0] & 0xFFFFFFu, 0u);
    EXPECT_EQ(mono->Pixels[3] & 0xFFFFFFu, 0xFFFFFFu);
    // Window numbers run from 0 to 3, so no fifth picture may appear.
    EXPECT_EQ(fileexists(options.SnapshotDir + "/window-4.png"), 0);
}

}  // namespace

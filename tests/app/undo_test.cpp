// Undo and redo through the batch mode: a chain of commands taken back and
// done again byte for byte, the reports, a new step that ends the redoing,
// files on disk that stay as they are, and the menu items greyed while they
// have nothing to act on.

#include <filesystem>

#include "app/history.h"
#include "app_fixture.h"
#include "seam/platform.h"
#include "tools/files.h"

using namespace apptest;

namespace {

// The report of the stripes graphic at factor 1 x 1, one block for each of the three graphics. It
// is compared as a whole, so the test also relies on the batch mode reporting 0 ms for the
// drawing.
const char* const kStripesText =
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
std::string StripesGr(const std::string& folder)
{
    // One byte for each pixel, row after row: 16 x 8 = 128 bytes.
    ByteArray data(16 * 8);
    // The stripes follow the running index, not the column: bytes 0 to 2 are 0, bytes 3 to 5 are
    // 1. As 16 is no multiple of 3, they shift from row to row; the second row starts at i = 16
    // with (16 / 3) % 2 = 1. The first byte is 0, which the inversion test relies on.
    for (size_t i = 0; i < data.size(); ++i) data[i] = (i / 3) % 2;
    return WriteGraphic(folder, "mono.gr", MakeGraphic(0, 16, 8, data));
}

// Drops every step of the history (program thread), keeping its budget.
void ForgetSteps()
{
    OnProgramThread([] {
        const int64_t budget = HistoryBudget();
        // A budget of 0 has no room for any step. The old value has to be read before this line,
        // as it is overwritten here.
        SetHistoryBudget(0);
        SetHistoryBudget(budget);
    });
}

// Whether the item "MENU/ITEM" of the batch program's menu bar is enabled.
bool Enabled(const std::string& command)
{
    // Splits at the first slash: "Bearbeiten/Widerrufen" gives the menu "Bearbeiten" and the item
    // "Widerrufen". Without a slash, npos + 1 wraps to 0 and both parts are the whole string.
    const size_t slash = command.find('/');
    const std::string menu = command.substr(0, slash);
    const std::string title = command.substr(slash + 1);
    // The items are fetched on the main thread at each call, so the answer reflects the commands
    // run so far. The menu name can be captured by reference because the call returns only with
    // the result.
    const std::vector<PlatformMenuItem> items = onmainsync([&menu] { return BatchHeadlessPlatform().menuItems(menu); });
    for (const PlatformMenuItem& item : items)
        if (item.Title == title) return item.Enabled;
    // An unknown item has to fail by itself: the false returned below would otherwise pass for a
    // greyed item, and a misspelt title in a list of greyed items would go unnoticed.
    ADD_FAILURE() << "no menu item " << command;
    return false;
}

// The program and its history outlive a single test, so each test starts by resetting both; the
// step counts in the expected reports are counted from an empty history.
class Undo : public ::testing::Test {
protected:
    void SetUp() override
    {
        Fresh();
        // Comes after Fresh, so that a step recorded during the reset would not remain in the
        // history either.
        ForgetSteps();
        folder = makeTempFolder();
    }
    std::string folder;
};

TEST_F(Undo, AChainOfCommandsIsUndoneAndRedoneByteForByte)
{
    const std::string png = WritePicture(folder, "bild.png", false);
    const std::string fnt = CopyAs("external/apple2/COLOSSAL.SET", folder, "colossal.fnt");
    // Nine entries, each of which must add exactly one step. Keys stand before the command that
    // reads them, so the menu command is the last step of its entry.
    const std::vector<std::vector<BatchStep>> chain = {
        {Open(png)},
        {Menu("Transformieren/Vergrößern")},
        {Menu("Transformieren/16 Farben (Floyd-Steinberg)")},
        {Menu("Transformieren/Horizontal spiegeln")},
        {Keys("\\x1a1\\r\\x1a1\\r\\r\\r"), Menu("Transformieren/Bildausschnitt freistellen")},
        {Menu("Komprimieren/Grafik LZW komprimieren")},
        {Open(fnt)},
        {Menu("Komprimieren/Font LZW komprimieren")},
        {Menu("Komprimieren/Alle entfernen")},
    };
    // states[k] is the program after k entries of the chain, states[0] the one before the first;
    // nine entries give ten states.
    std::vector<RasterbenchState> states = {State()};
    for (const std::vector<BatchStep>& steps : chain) {
        Batch(steps);
        states.push_back(State());
        // An entry that changed nothing would add no step, and all the counts below would be off
        // by one. The text of the last batch step names the culprit.
        ASSERT_FALSE(SameRasterbenchState(states[states.size() - 2], states.back())) << steps.back().Text;
    }
    // The decrement in the condition makes k run from 8 down to 0 without the unsigned value
    // wrapping inside the loop. After the first undo k is 8, and the report must say 8 to undo and
    // 9 - 8 = 1 to redo.
    for (size_t k = chain.size(); k-- > 0;) {
        const std::string screen = Batch({Menu("Bearbeiten/Widerrufen")});
        EXPECT_EQ(LastLine(screen), "Schritte: " + std::to_string(k) + " zu widerrufen, " +
                                        std::to_string(chain.size() - k) + " zu wiederholen.");
        EXPECT_TRUE(SameRasterbenchState(State(), states[k])) << "undone to " << k;
        // Windows count from 1 and titles from 0, so window 1 belongs to graphicTitles[0].
        EXPECT_EQ(Title(1), states[k].graphicTitles[0]) << k;
        EXPECT_EQ(Title(3), states[k].graphicTitles[2]) << k;
    }
    // One undo more than there are steps prints this line alone, without a report of the graphics.
    EXPECT_EQ(Batch({Menu("Bearbeiten/Widerrufen")}), "Es gibt nichts zu widerrufen.\n");
    // Starts at 1, because the undoing ended at states[0] and the first redo leads to states[1].
    for (size_t k = 1; k <= chain.size(); ++k) {
        Batch({Menu("Bearbeiten/Wiederholen")});
        EXPECT_TRUE(SameRasterbenchState(State(), states[k])) << "redone to " << k;
        // Window 2 is the one the undo loop left out.
        EXPECT_EQ(Title(2), states[k].graphicTitles[1]) << k;
    }
    EXPECT_EQ(Batch({Menu("Bearbeiten/Wiederholen")}), "Es gibt nichts zu wiederholen.\n");
}

TEST_F(Undo, TheReportShowsTheGraphicsAgainAndNamesTheStep)
{
    const std::string gr = StripesGr(folder);
    const std::string png = WritePicture(folder, "bild.png", false);
    // Two steps, the opening and the enlarging, so one undo leaves one on each side.
    Batch({Open(gr), Menu("Transformieren/Vergrößern")});
    EXPECT_EQ(Batch({Menu("Bearbeiten/Widerrufen")}), std::string(kStripesText) +
                                                          "Operation = Widerrufen: Vergrößern\n"
                                                          "Schritte: 1 zu widerrufen, 1 zu wiederholen.\n");
    const std::string redone = Batch({Menu("Bearbeiten/Wiederholen")});
    const std::vector<std::string> lines = Lines(redone);
    // Guards the indexing below, which takes the third line and the last but one.
    ASSERT_GE(lines.size(), 3u);
    // The third line describes the monochrome graphic. Enlarging doubles the factor and leaves the
    // 16 x 8 pixels as they are.
    EXPECT_EQ(lines[2], "16 x 8 Pixel (Vergrößerungsfaktor 2 x 2), Bildschirmaufbau = 0 ms.");
    EXPECT_EQ(lines[lines.size() - 2], "Operation = Wiederholen: Vergrößern");
    EXPECT_EQ(lines.back(), "Schritte: 2 zu widerrufen, 0 zu wiederholen.");

    // Opening a file is a step: undoing it shows the file before with its
    // name in the titles.
    Batch({Open(png)});
    EXPECT_EQ(Title(2), "Monochromgrafik: bild.png");
    const std::string back = Batch({Menu("Bearbeiten/Widerrufen")});
    EXPECT_EQ(Lines(back)[2], "16 x 8 Pixel (Vergrößerungsfaktor 2 x 2), Bildschirmaufbau = 0 ms.");
    EXPECT_EQ(LastLine(back), "Schritte: 2 zu widerrufen, 1 zu wiederholen.");
    EXPECT_EQ(Lines(back)[Lines(back).size() - 2], "Operation = Widerrufen: Öffnen von bild.png");
    EXPECT_EQ(Title(2), "Monochromgrafik: mono.gr");
    EXPECT_EQ(Title(1), "16 Farben Farbgrafik: mono.gr");
    // The current file name belongs to the state that is restored, not just the window titles.
    EXPECT_EQ(State().currentFileName, "mono.gr");
    // Undoing the first open leaves the windows empty, as at the start.
    Batch({Menu("Bearbeiten/Widerrufen")});
    // The undo before this one took back the enlarging, this one takes back the opening of
    // mono.gr. No graphic is left to describe, so the report has only its two closing lines; the
    // three steps to redo are both openings and the enlarging.
    EXPECT_EQ(Batch({Menu("Bearbeiten/Widerrufen")}),
              "Operation = Widerrufen: Öffnen von mono.gr\n"
              "Schritte: 0 zu widerrufen, 3 zu wiederholen.\n");
    EXPECT_EQ(Title(2), "Monochromgrafik");
}

TEST_F(Undo, ANewStepEndsTheRedoingAndACommandThatChangedNothingIsNoStep)
{
    const std::string gr = StripesGr(folder);
    // The inversion comes while the enlarging waits to be redone and takes its place.
    Batch({Open(gr), Menu("Transformieren/Vergrößern"), Menu("Bearbeiten/Widerrufen"),
           Menu("Transformieren/Invertieren")});
    EXPECT_EQ(Batch({Menu("Bearbeiten/Wiederholen")}), "Es gibt nichts zu wiederholen.\n");
    const RasterbenchState inverted = State();
    EXPECT_EQ(inverted.monochromeGraphic->Width, 16);
    // The first byte of the stripes is 0, so 1 here shows that the inversion took effect.
    EXPECT_EQ(inverted.monochromeGraphic->Data[0], 1);
    // A cancelled panel, a crop ended with Escape, a redraw, the analysis
    // and a save change no graphic: the next undo takes the inversion back.
    Batch({Menu("Ablage/Grafik öffnen…"), Keys("\\r\\r\\e"), Menu("Transformieren/Bildausschnitt freistellen"),
           Menu("Informationen/Bildschirm aktualisieren"), Menu("Informationen/Grafik Analysieren"),
           Answer(folder + "/kopie.gr"), Menu("Ablage/Grafik sichern unter…")});
    // A single undo must reach the inversion; a step recorded by any of the commands above would
    // be named here instead.
    const std::string undone = Batch({Menu("Bearbeiten/Widerrufen")});
    EXPECT_EQ(Lines(undone)[Lines(undone).size() - 2], "Operation = Widerrufen: Invertieren");
    EXPECT_EQ(State().monochromeGraphic->Data[0], 0);
}

TEST_F(Undo, UndoingLeavesTheFilesOnDiskAsTheyAre)
{
    const std::string gr = StripesGr(folder);
    const std::string saved = folder + "/gross.gr";
    Batch({Open(gr), Menu("Transformieren/Vergrößern"), Answer(saved), Menu("Ablage/Grafik sichern unter…")});
    // Both files are read after the save and before the first undo, so the comparison covers just
    // the undoing and redoing.
    const ByteArray original = getbinaryfromfile(gr);
    const ByteArray written = getbinaryfromfile(saved);
    // If the save had failed, an empty result before and after would agree and the check below
    // would prove nothing.
    ASSERT_FALSE(written.empty());
    // The second undo goes back past the opening of the file, and the redo opens it again out of
    // the history.
    Batch({Menu("Bearbeiten/Widerrufen"), Menu("Bearbeiten/Widerrufen"), Menu("Bearbeiten/Wiederholen")});
    EXPECT_EQ(getbinaryfromfile(gr), original);
    EXPECT_EQ(getbinaryfromfile(saved), written);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file() ? 1 : 0;
    // The stripes file and the saved one: undo and redo leave no further file in the folder.
    EXPECT_EQ(files, 2u);
}

TEST_F(Undo, TheProgramsBudgetIsTheEmulatedMemoryAndASmallOneKeepsFewerSteps)
{
    int64_t budget = 0;
    OnProgramThread([&budget] { budget = HistoryBudget(); });
    EXPECT_EQ(budget, 16777231);
    // A 64 x 32 monochrome graphic holds 2 KiB in each of the three
    // graphics; a budget of two such states keeps two steps of four.
    const std::string gr = WriteGraphic(folder, "klein.gr", MakeGraphic(0, 64, 32, ByteArray(64 * 32, 1)));
    Batch({Open(gr)});
    // Has to follow the opening, since the size of a state is measured on the graphics loaded at
    // that moment.
    OnProgramThread([] { SetHistoryBudget(2 * HistoryStateBytes(RasterbenchData())); });
    Batch({Menu("Transformieren/Invertieren"), Menu("Transformieren/Invertieren"), Menu("Transformieren/Invertieren"),
           Menu("Transformieren/Invertieren")});
    // The opening and four inversions make five steps, of which the last two survive. The first
    // undo therefore leaves one to undo and one to redo.
    EXPECT_EQ(LastLine(Batch({Menu("Bearbeiten/Widerrufen")})), "Schritte: 1 zu widerrufen, 1 zu wiederholen.");
    EXPECT_EQ(LastLine(Batch({Menu("Bearbeiten/Widerrufen")})), "Schritte: 0 zu widerrufen, 2 zu wiederholen.");
    EXPECT_EQ(Batch({Menu("Bearbeiten/Widerrufen")}), "Es gibt nichts zu widerrufen.\n");
    // Two of the four inversions remain applied and cancel out, so the byte is 1 again, as in the
    // file.
    EXPECT_EQ(State().monochromeGraphic->Data[0], 1);
    // ForgetSteps puts back whatever budget it finds, so the small one would otherwise carry over
    // into the tests that follow. The checks above are EXPECTs, so a failed one does not skip this
    // line.
    OnProgramThread([budget] { SetHistoryBudget(budget); });
}

TEST_F(Undo, MenuItemsAreGreyedWhileTheyHaveNothingToActOn)
{
    const std::string png = WritePicture(folder, "bild.png", false);
    const std::string fnt = CopyAs("external/apple2/COLOSSAL.SET", folder, "colossal.fnt");
    const std::string dhr = CopyAs("external/apple2/TEST.DHR", folder, "test.dhr");
    // Items that must be enabled in each of the cases below, with or without anything loaded.
    const std::vector<std::string> always = {"Ablage/Neu",
                                             "Ablage/Grafik öffnen…",
                                             "Bearbeiten/Einsetzen",
                                             "Informationen/Bildschirm aktualisieren",
                                             "Fenstergröße/aRGB Fenster 1280 x 800",
                                             "Bearbeiten/Fensterbild kopieren"};
    const struct {
        const char* name;
        std::vector<BatchStep> steps;
        // The two lists name samples; an item in neither of them is not checked. After
        // "Ablage/Neu" the undo item is enabled though the graphics are empty, because emptying
        // them is itself a step.
        std::vector<std::string> enabled;
        std::vector<std::string> greyed;
    } cases[] = {
        {"nothing loaded",
         {},
         {},
         {"Bearbeiten/Widerrufen", "Bearbeiten/Wiederholen", "Bearbeiten/Kopieren", "Transformieren/Vergrößern",
          "Transformieren/Bildausschnitt freistellen", "Transformieren/Double-HGR Bänke tauschen",
          "Komprimieren/Grafik Packen", "Komprimieren/Alle entfernen", "Komprimieren/Optimieren",
          "Komprimieren/Font LZW komprimieren", "Ablage/Grafik sichern unter…", "Ablage/Font sichern unter…",
          "Ablage/Monochromgrafik exportieren…", "Ablage/7 Bit x 96 Font aus Grafik erzeugen",
          "Informationen/Grafik Analysieren"}},
        {"a picture",
         {Open(png)},
         {"Bearbeiten/Widerrufen", "Bearbeiten/Kopieren", "Transformieren/Vergrößern", "Komprimieren/Grafik Packen",
          "Komprimieren/Alle entfernen", "Komprimieren/Optimieren", "Ablage/Grafik sichern unter…",
          "Ablage/Monochromgrafik exportieren…", "Ablage/7 Bit x 96 Font aus Grafik erzeugen",
          "Informationen/Grafik Analysieren"},
         {"Bearbeiten/Wiederholen", "Ablage/Font sichern unter…", "Ablage/Font exportieren…",
          "Komprimieren/Font LZW komprimieren", "Transformieren/Double-HGR Bänke tauschen"}},
        {"the picture's opening undone",
         {Open(png), Menu("Bearbeiten/Widerrufen")},
         {"Bearbeiten/Wiederholen"},
         {"Bearbeiten/Widerrufen", "Transformieren/Vergrößern", "Ablage/Grafik sichern unter…"}},
        {"a picture emptied by Neu",
         {Open(png), Menu("Ablage/Neu")},
         {"Bearbeiten/Widerrufen"},
         {"Bearbeiten/Wiederholen", "Transformieren/Vergrößern", "Komprimieren/Alle entfernen"}},
        {"a font",
         {Open(fnt)},
         {"Ablage/Font sichern unter…", "Ablage/Font exportieren…", "Komprimieren/Font LZW komprimieren",
          "Komprimieren/Font LZW dekomprimieren", "Komprimieren/Alle entfernen", "Transformieren/Vergrößern"},
         {"Transformieren/Double-HGR Bänke tauschen"}},
        {"a double hi-res picture",
         {Open(dhr)},
         {"Transformieren/Double-HGR Bänke tauschen", "Transformieren/Invertieren", "Ablage/Grafik sichern unter…"},
         {"Ablage/Font sichern unter…"}},
    };
    for (const auto& c : cases) {
        // SetUp runs once for the whole test, so each case resets the program itself. With steps
        // left over from the case before, "Bearbeiten/Widerrufen" would not be greyed.
        Fresh();
        ForgetSteps();
        Batch(c.steps);
        for (const std::string& item : always) EXPECT_TRUE(Enabled(item)) << c.name << ": " << item;
        for (const std::string& item : c.enabled) EXPECT_TRUE(Enabled(item)) << c.name << ": " << item;
        for (const std::string& item : c.greyed) EXPECT_FALSE(Enabled(item)) << c.name << ": " << item;
    }
}

TEST_F(Undo, TheBatchModeStillRunsGreyedItems)
{
    // Nothing is loaded after SetUp, which the expected messages below depend on.
    ASSERT_FALSE(Enabled("Transformieren/Vergrößern"));
    const struct {
        const char* item;
        // The start of the output; further lines may follow it.
        const char* screen;
    } cases[] = {
        {"Transformieren/Vergrößern", "Operation = Vergrößerung\n"},
        {"Transformieren/Double-HGR Bänke tauschen", "Es wurde noch keine Double-HGR Grafik geladen.\n"},
        {"Komprimieren/Optimieren", "Die Monochromgrafik ist leer.\n"},
        {"Bearbeiten/Widerrufen", "Es gibt nichts zu widerrufen.\n"},
        {"Bearbeiten/Wiederholen", "Es gibt nichts zu wiederholen.\n"},
    };
    for (const auto& c : cases) {
        // Checked again before each command, so an earlier one that left a step or a graphic
        // behind would show here: had the enlarging of nothing been recorded, the undo item would
        // be enabled.
        EXPECT_FALSE(Enabled(c.item)) << c.item;
        const std::string screen = Batch({Menu(c.item)});
        // Cuts the output to the length of the expected text. Shorter output is taken whole and
        // fails the comparison instead of throwing.
        EXPECT_EQ(screen.substr(0, std::string(c.screen).size()), c.screen) << c.item;
    }
}

}  // namespace

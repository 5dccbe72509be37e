// The command line's convert and info against the batch mode: for every
// kind of OUT, every --format, --dither, --compress and --glyphs value and
// every kind of IN, the file convert writes has the bytes of the file that
// the batch mode writes for the same steps, spelled out here as a batch
// user spells them (--open or --answer/--menu, the menu items, --answer OUT
// and the save command). info prints what --screen writes. Both run in this
// process against the one batch program, emptied with "Ablage/Neu" before
// each run. The exit status is tested on the request's result, the
// argument checks in tests/entry/cli_args_test.cpp, the executable's own
// status and streams in tests/cli/cli_test.sh.

#include <filesystem>

#include "entry/cli.h"
#include "app_fixture.h"
#include "tools/files.h"
#include "tools/log.h"

using namespace apptest;

namespace {

struct Case {
    const char* in;                    // file in the case folder
    const char* out;                   // file name of OUT (its extension chooses the command)
    std::vector<std::string> options;  // convert's options after IN OUT
    std::vector<std::string> menus;    // the batch's menu items between opening and saving
    const char* save;                  // the batch's save command
    bool byPanel = false;              // the batch opens IN through "Apple II Grafik konvertieren…"
};

const char* const kGr = "Ablage/Grafik sichern unter…";
const char* const kExport = "Ablage/Grafik exportieren…";
const char* const kFontSave = "Ablage/Font sichern unter…";
const char* const kFontExport = "Ablage/Font exportieren…";

class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        quiet = std::make_unique<LogCapture>();
        Fresh();
        folder = makeTempFolder();
        std::filesystem::create_directories(folder + "/cli");
        std::filesystem::create_directories(folder + "/batch");
        CopyAs("external/pngsuite/png/basn6a08.png", folder, "rgba.png");
        CopyAs("external/pngsuite/png/basn2c08.png", folder, "rgb.png");
        CopyAs("external/bmpsuite/g/pal1.bmp", folder, "eins.bmp");
        CopyAs("external/apple2/BARS.HR", folder, "BARS.HR");
        CopyAs("external/apple2/MONARCH", folder, "MONARCH");
        CopyAs("external/apple2/COLOSSAL.SET", folder, "colossal.fnt");
        CopyAs("../../resources/MenloRegular 16x32.font", folder, "menlo.font");
        WritePart("external/apple2/TEST.DHR", 0, 8192, folder, "PIC.S1");
        WritePart("external/apple2/TEST.DHR", 8192, 8192, folder, "PIC.S2");
        ByteArray data(16 * 8);
        for (size_t i = 0; i < data.size(); ++i) data[i] = (i / 3) % 2;
        WriteGraphic(folder, "mono.gr", MakeGraphic(0, 16, 8, data));
    }

    // Runs convert in this process; its status and the bytes of OUT.
    int Convert(const Case& c, ByteArray& written)
    {
        std::vector<std::string> arguments = {"convert", folder + "/" + c.in, folder + "/cli/" + c.out};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        CliRequest request;
        std::string error;
        EXPECT_TRUE(ParseCliArguments(arguments, request, error)) << error;
        Fresh();
        const CliResult result = RunCliRequest(request);
        written = getbinaryfromfile(request.Out);
        return result.Status;
    }

    // The batch mode's steps for the case; the bytes of its OUT.
    ByteArray ByBatch(const Case& c)
    {
        const std::string in = folder + "/" + c.in;
        std::vector<BatchStep> steps;
        if (c.byPanel) {
            steps = {Answer(in), Menu("Ablage/Apple II Grafik konvertieren…")};
        } else {
            steps = {Open(in)};
        }
        for (const std::string& m : c.menus) steps.push_back(Menu(m));
        steps.push_back(Answer(folder + "/batch/" + c.out));
        steps.push_back(Menu(c.save));
        Fresh();
        Batch(steps);
        return getbinaryfromfile(folder + "/batch/" + c.out);
    }

    std::string folder;
    std::unique_ptr<LogCapture> quiet;  // the program's log is no part of these tests
};

TEST_F(Cli, ConvertWritesTheBytesOfTheBatchModeForEveryKindAndChoice)
{
    const Case cases[] = {
        // Every --format, on a picture with transparency.
        {"rgba.png", "a.gr", {"--format", "mono-white"}, {"Transformieren/Monochrom (weiß)"}, kGr},
        {"rgba.png", "a.gr", {"--format", "mono-black"}, {"Transformieren/Monochrom (schwarz)"}, kGr},
        {"rgba.png", "a.gr", {"--format", "mono-threshold"}, {"Transformieren/Monochrom (Schwellwert)"}, kGr},
        {"rgba.png", "a.gr", {"--format", "16"}, {"Transformieren/16 Farben"}, kGr},
        {"rgba.png", "a.gr", {"--format", "grey"}, {"Transformieren/Graustufen"}, kGr},
        {"rgba.png", "a.gr", {"--format", "agrey"}, {"Transformieren/aGraustufen"}, kGr},
        {"rgba.png", "a.gr", {"--format", "rgb"}, {"Transformieren/RGB Farben"}, kGr},
        {"rgba.png", "a.gr", {"--format=argb"}, {"Transformieren/aRGB Farben"}, kGr},
        {"rgba.png", "a.gr", {"--format", "green-grey"}, {"Transformieren/Grün/Grau --> aGraustufen"}, kGr},
        // Every --dither of the two formats that have dithered items.
        {"rgb.png",
         "a.gr",
         {"--format", "mono-threshold", "--dither", "fs"},
         {"Transformieren/Monochrom (Floyd-Steinberg)"},
         kGr},
        {"rgb.png",
         "a.gr",
         {"--format", "mono-threshold", "--dither", "atkinson"},
         {"Transformieren/Monochrom (Atkinson)"},
         kGr},
        {"rgb.png",
         "a.gr",
         {"--dither", "ordered", "--format", "mono-threshold"},
         {"Transformieren/Monochrom (geordnet)"},
         kGr},
        {"rgb.png", "a.gr", {"--format", "16", "--dither", "fs"}, {"Transformieren/16 Farben (Floyd-Steinberg)"}, kGr},
        {"rgb.png", "a.gr", {"--format", "16", "--dither", "atkinson"}, {"Transformieren/16 Farben (Atkinson)"}, kGr},
        {"rgb.png", "a.gr", {"--format", "16", "--dither", "ordered"}, {"Transformieren/16 Farben (geordnet)"}, kGr},
        // Every --compress, after a format change that gives the layers
        // something to do, and on a graphic file that is opened.
        {"rgb.png",
         "a.gr",
         {"--format", "16", "--compress", "none"},
         {"Transformieren/16 Farben", "Komprimieren/Alle entfernen"},
         kGr},
        {"rgb.png",
         "a.gr",
         {"--format", "16", "--compress", "pack"},
         {"Transformieren/16 Farben", "Komprimieren/Grafik Packen"},
         kGr},
        {"rgb.png",
         "a.gr",
         {"--format", "16", "--compress", "rle"},
         {"Transformieren/16 Farben", "Komprimieren/Grafik RLE komprimieren"},
         kGr},
        {"rgb.png",
         "a.gr",
         {"--format", "16", "--compress", "lzw"},
         {"Transformieren/16 Farben", "Komprimieren/Grafik LZW komprimieren"},
         kGr},
        {"rgb.png",
         "a.gr",
         {"--format", "mono-threshold", "--compress", "best"},
         {"Transformieren/Monochrom (Schwellwert)", "Komprimieren/Optimieren"},
         kGr},
        {"mono.gr", "a.gr", {"--compress", "best"}, {"Komprimieren/Optimieren"}, kGr},
        // Every picture OUT.
        {"rgba.png", "a.png", {}, {}, kExport},
        {"rgba.png", "a.bmp", {}, {}, kExport},
        {"rgba.png", "a.tif", {}, {}, kExport},
        {"rgb.png", "a.TIFF", {"--format", "grey"}, {"Transformieren/Graustufen"}, kExport},
        {"mono.gr", "a.png", {}, {}, kExport},
        // Apple II screens out, from a picture and from an Apple II picture.
        {"rgb.png", "a.hgr", {}, {}, "Ablage/Apple II HGR sichern unter…"},
        {"rgb.png", "a.dhr", {}, {}, "Ablage/Apple II Double-HGR sichern unter…"},
        {"MONARCH", "a.dhr", {}, {}, "Ablage/Apple II Double-HGR sichern unter…", true},
        // The other kinds of IN: 1-bit BMP, Apple II pictures by content,
        // a split pair named by its first half.
        {"eins.bmp", "a.gr", {}, {}, kGr},
        {"BARS.HR", "a.gr", {}, {}, kGr, true},
        {"PIC.S1", "a.png", {}, {}, kExport, true},
        // Fonts out: opened, converted from an Apple II character set, made
        // of a graphic.
        {"menlo.font", "a.bdf", {}, {}, kFontExport},
        {"colossal.fnt", "a.font", {}, {}, kFontSave},
        {"colossal.fnt", "a.bdf", {}, {}, kFontExport},
        {"colossal.fnt", "a.psf", {}, {}, kFontExport},
        {"colossal.fnt", "a.gr", {}, {}, kGr},
        {"colossal.fnt", "b.font", {"--glyphs", "96"}, {"Ablage/7 Bit x 96 Font aus Grafik erzeugen"}, kFontSave},
        // Apple II screens for the chosen monitor; the choice lasts the
        // session, so the RGB monitor comes last and is chosen again.
        {"rgb.png",
         "a.dhr",
         {"--display", "composite"},
         {"Monitor/Composite-Monitor (NTSC)"},
         "Ablage/Apple II Double-HGR sichern unter…"},
        {"rgb.png",
         "a.hgr",
         {"--display=composite"},
         {"Monitor/Composite-Monitor (NTSC)"},
         "Ablage/Apple II HGR sichern unter…"},
        {"rgb.png",
         "a.dhr",
         {"--display", "rgb"},
         {"Monitor/RGB-Monitor"},
         "Ablage/Apple II Double-HGR sichern unter…"},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.in) + " -> " + c.out + " " +
                                  (c.options.empty() ? std::string() : c.options[0] + " " + c.options.back());
        ByteArray written;
        EXPECT_EQ(Convert(c, written), 0) << label;
        const ByteArray expected = ByBatch(c);
        EXPECT_FALSE(expected.empty()) << label;
        EXPECT_TRUE(written == expected) << label << ": " << written.size() << " bytes, batch " << expected.size();
    }
}

TEST_F(Cli, InfoPrintsWhatTheBatchModeScreenShows)
{
    const struct {
        const char* file;
        std::vector<std::string> options;
        std::vector<std::string> menus;
    } cases[] = {
        {"rgba.png", {}, {}},
        {"MONARCH", {}, {}},
        {"colossal.fnt", {}, {}},
        {"mono.gr", {"--analyse"}, {"Informationen/Grafik Analysieren"}},
        {"eins.bmp", {"--benchmark"}, {"Komprimieren/Optimieren"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"info", folder + "/" + c.file};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        CliRequest request;
        std::string error;
        ASSERT_TRUE(ParseCliArguments(arguments, request, error)) << error;
        Fresh();
        const CliResult result = RunCliRequest(request);
        EXPECT_EQ(result.Status, 0) << c.file;
        const std::string in = folder + "/" + c.file;
        std::vector<BatchStep> steps =
            std::string(c.file) == "MONARCH"
                ? std::vector<BatchStep>{Answer(in), Menu("Ablage/Apple II Grafik konvertieren…")}
                : std::vector<BatchStep>{Open(in)};
        for (const std::string& m : c.menus) steps.push_back(Menu(m));
        Fresh();
        EXPECT_EQ(result.Screen, Batch(steps)) << c.file;
        EXPECT_FALSE(result.Screen.empty()) << c.file;
    }
}

TEST_F(Cli, AFailureGivesStatusOneTheProgramsMessageAndNoFile)
{
    ByteArray junk = bytesof("no picture at all");
    ASSERT_EQ(setbinarytofile(folder + "/junk.png", junk), 0);
    ASSERT_EQ(setbinarytofile(folder + "/junk.gr", junk), 0);
    const struct {
        std::vector<std::string> arguments;  // paths in the case folder
        std::string message;                 // "%" stands for the case folder
    } cases[] = {
        {{"convert", "missing.png", "o.gr"}, "%/missing.png: no such file\n"},
        {{"convert", "junk.png", "o.gr"},
         "%/junk.png: Graphic konnte nicht konvertiert werden.\n%/junk.png: Das Bildformat der Datei wurde nicht "
         "erkannt.\n"},
        {{"convert", "junk.gr", "o.png"}, "%/junk.gr: Grafik konnte nicht geladen werden.\n"},
        {{"convert", "rgb.png", "o.font"},
         "%/o.font: %/rgb.png holds no font (--glyphs makes one of a graphic) to write\n"},
        {{"convert", "rgb.png", "no/such/folder/o.gr"}, "o.gr konnte nicht gespeichert werden.\n"},
        {{"info", "junk.png"},
         "%/junk.png: Graphic konnte nicht konvertiert werden.\n%/junk.png: Das Bildformat der Datei wurde nicht "
         "erkannt.\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        for (size_t i = 1; i < arguments.size(); ++i) arguments[i] = folder + "/" + arguments[i];
        CliRequest request;
        std::string error;
        ASSERT_TRUE(ParseCliArguments(arguments, request, error)) << error;
        Fresh();
        const CliResult result = RunCliRequest(request);
        EXPECT_EQ(result.Status, 1) << c.arguments[1];
        std::string message = c.message;
        for (size_t at = message.find('%'); at != std::string::npos; at = message.find('%', at + folder.size()))
            message.replace(at, 1, folder);
        EXPECT_EQ(result.Message, message) << c.arguments[1];
    }
    // Nothing was left in the folder: no OUT, no temporary file.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.rfind("o.", 0) != 0 && name.find(".tmp") == std::string::npos) << name;
    }
}

// The success line of a save names OUT and wraps in the 80 columns of the
// text window when the name is long; a command's status and message come
// from its outcome, so neither depends on how the window wraps. Every kind
// of OUT under a long name, a name with umlauts and a name with blanks.
TEST_F(Cli, LongUtf8AndSpacedNamesOfEveryKindAreWrittenWithStatusZero)
{
    const std::string stems[] = {
        "a-very-long-output-file-name-here-that-wraps-the-success-line-of-the-text-window",
        "Größenänderung für Übersicht",
        "name with  several blanks",
    };
    const char* const kinds[] = {"gr", "png", "bmp", "tif", "tiff", "hgr", "dhr", "font", "bdf", "psf", "psfu"};
    for (const std::string& stem : stems) {
        for (const char* kind : kinds) {
            const std::string extension = kind;
            const bool font = extension == "font" || extension == "bdf" || extension.rfind("psf", 0) == 0;
            const std::string out = folder + "/cli/" + stem + "." + extension;
            CliRequest request;
            std::string error;
            ASSERT_TRUE(
                ParseCliArguments({"convert", folder + (font ? "/colossal.fnt" : "/rgb.png"), out}, request, error))
                << error;
            Fresh();
            const CliResult result = RunCliRequest(request);
            EXPECT_EQ(result.Status, 0) << out << ": " << result.Message;
            EXPECT_EQ(result.Message, "") << out;
            EXPECT_EQ(result.Written, out);
            EXPECT_FALSE(getbinaryfromfile(out).empty()) << out;
        }
    }
}

// A file that no command reads, opened among other lines in the window:
// the message is the one line of the open step, without the banner or any
// other line the window still shows.
TEST_F(Cli, AFileNoCommandReadsGivesOneLineWithoutTheBanner)
{
    // A letter, no picture of any kind and no Apple II screen by its size.
    ASSERT_EQ(setbinarytofile(folder + "/Bild mit Länge.mac", bytesof("Rechnung Nr. 4711, kein Bild.\n")), 0);
    for (const char* command : {"convert", "info"}) {
        std::vector<std::string> arguments = {command, folder + "/Bild mit Länge.mac"};
        if (std::string(command) == "convert") arguments.push_back(folder + "/o.png");
        CliRequest request;
        std::string error;
        ASSERT_TRUE(ParseCliArguments(arguments, request, error)) << error;
        Batch({Open(folder + "/rgb.png")});
        const CliResult result = RunCliRequest(request);
        EXPECT_EQ(result.Status, 1) << command;
        EXPECT_EQ(result.Message, folder +
                                      "/Bild mit Länge.mac: Bild mit Länge.mac kann nicht geöffnet werden: "
                                      "kein Befehl liest diesen Dateityp.\n")
            << command;
    }
    EXPECT_FALSE(fileexists(folder + "/o.png") == 1);
}

// The batch mode's outcome of each --open and --menu step: what a save
// wrote, under a name long enough to wrap, and the lines of a failing step
// whole.
TEST_F(Cli, BatchStepsReportTheirOutcome)
{
    const std::string out = folder + "/batch/" + std::string(70, 'x') + " Übersicht.png";
    BatchOptions options;
    options.Steps = {Open(folder + "/rgb.png"), Answer(out), Menu(kExport), Open(folder + "/nothing.here"),
                     Menu("Ablage/Neu")};
    std::vector<CommandOutcome> outcomes;
    ASSERT_EQ(RunBatch(options, &outcomes), 0);
    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_TRUE(outcomes[0].Opened);
    EXPECT_EQ(outcomes[0].Written, "");
    EXPECT_EQ(outcomes[1].Written, out);
    ASSERT_FALSE(outcomes[1].Lines.empty());
    EXPECT_EQ(outcomes[1].Lines[0], std::string(70, 'x') + " Übersicht.png wurde erfolgreich gespeichert.");
    EXPECT_EQ(outcomes[2].Lines,
              std::vector<std::string>{"nothing.here kann nicht geöffnet werden: Datei nicht gefunden."});
    EXPECT_FALSE(outcomes[2].Opened);
    EXPECT_FALSE(outcomes[3].Opened);
    EXPECT_EQ(outcomes[3].Written, "");
}

}  // namespace

// The command line's convert and info against the batch mode: for every
// kind of OUT, every --format, --dither, --compress and --glyphs value and
// every kind of IN, the file convert writes has the bytes of the file that
// the batch mode writes for the same steps, spelled out here as a batch
// user spells them (--open or --answer/--menu, the menu items, --answer OUT
// and the save command). info prints what --screen writes. Both run in this
// process against the one batch program, emptied with "Ablage/Neu" before
// each run. The argument checks and the exit status are tested on the
// parsed request; the executable's own status and streams in cli_test.sh.

#include <filesystem>

#include "app/cli.h"
#include "app_fixture.h"
#include "tools/files.h"
#include "tools/log.h"

using namespace apptest;

namespace {

struct Case {
    const char* in;          // file in the case folder
    const char* out;         // file name of OUT (its extension chooses the command)
    std::vector<std::string> options;  // convert's options after IN OUT
    std::vector<std::string> menus;    // the batch's menu items between opening and saving
    const char* save;        // the batch's save command
    bool byPanel = false;    // the batch opens IN through "Apple II Grafik konvertieren…"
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
        {"rgb.png", "a.gr", {"--format", "mono-threshold", "--dither", "fs"},
         {"Transformieren/Monochrom (Floyd-Steinberg)"}, kGr},
        {"rgb.png", "a.gr", {"--format", "mono-threshold", "--dither", "atkinson"},
         {"Transformieren/Monochrom (Atkinson)"}, kGr},
        {"rgb.png", "a.gr", {"--dither", "ordered", "--format", "mono-threshold"},
         {"Transformieren/Monochrom (geordnet)"}, kGr},
        {"rgb.png", "a.gr", {"--format", "16", "--dither", "fs"}, {"Transformieren/16 Farben (Floyd-Steinberg)"}, kGr},
        {"rgb.png", "a.gr", {"--format", "16", "--dither", "atkinson"}, {"Transformieren/16 Farben (Atkinson)"}, kGr},
        {"rgb.png", "a.gr", {"--format", "16", "--dither", "ordered"}, {"Transformieren/16 Farben (geordnet)"}, kGr},
        // Every --compress, after a format change that gives the layers
        // something to do, and on a graphic file that is opened.
        {"rgb.png", "a.gr", {"--format", "16", "--compress", "none"},
         {"Transformieren/16 Farben", "Komprimieren/Alle entfernen"}, kGr},
        {"rgb.png", "a.gr", {"--format", "16", "--compress", "pack"},
         {"Transformieren/16 Farben", "Komprimieren/Grafik Packen"}, kGr},
        {"rgb.png", "a.gr", {"--format", "16", "--compress", "rle"},
         {"Transformieren/16 Farben", "Komprimieren/Grafik RLE komprimieren"}, kGr},
        {"rgb.png", "a.gr", {"--format", "16", "--compress", "lzw"},
         {"Transformieren/16 Farben", "Komprimieren/Grafik LZW komprimieren"}, kGr},
        {"rgb.png", "a.gr", {"--format", "mono-threshold", "--compress", "best"},
         {"Transformieren/Monochrom (Schwellwert)", "Komprimieren/Optimieren"}, kGr},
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
        std::vector<BatchStep> steps = std::string(c.file) == "MONARCH"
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
    ByteArray junk = bytesOf("no picture at all");
    ASSERT_EQ(setbinarytofile(folder + "/junk.png", junk), 0);
    ASSERT_EQ(setbinarytofile(folder + "/junk.gr", junk), 0);
    const struct {
        std::vector<std::string> arguments;  // paths in the case folder
        std::string message;                 // "%" stands for the case folder
    } cases[] = {
        {{"convert", "missing.png", "o.gr"}, "%/missing.png: no such file\n"},
        {{"convert", "junk.png", "o.gr"}, "%/junk.png: Graphic konnte nicht konvertiert werden.\n"},
        {{"convert", "junk.gr", "o.png"}, "%/junk.gr: Grafik konnte nicht geladen werden.\n"},
        {{"convert", "rgb.png", "o.font"},
         "%/o.font: %/rgb.png holds no font (--glyphs makes one of a graphic) to write\n"},
        {{"convert", "rgb.png", "no/such/folder/o.gr"}, "o.gr konnte nicht gespeichert werden.\n"},
        {{"info", "junk.png"}, "%/junk.png: Graphic konnte nicht konvertiert werden.\n"},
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

TEST(CliArguments, UsageErrorsAreRefusedWithTheirReason)
{
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{"convert", "a.png"}, "convert needs IN and OUT"},
        {{"convert", "a.png", "b.gr", "c.gr"}, "convert needs IN and OUT, not 3 names"},
        {{"info"}, "info needs one FILE"},
        {{"convert", "a.png", "b.jpg"},
         "OUT \"b.jpg\": no command writes this kind of file (.gr, .png, .bmp, .tif, .tiff, .hgr, .dhr, .font, .bdf, .psf)"},
        {{"convert", "a.png", "b.gr", "--format", "sepia"},
         "--format sepia: not one of mono-white, mono-black, mono-threshold, 16, grey, agrey, rgb, argb, green-grey"},
        {{"convert", "a.png", "b.gr", "--format"}, "--format needs a value"},
        {{"convert", "a.png", "b.gr", "--format", "16", "--format", "grey"}, "--format is given twice"},
        {{"convert", "a.png", "b.gr", "--format", "grey", "--dither", "fs"},
         "--dither goes with --format mono-threshold or --format 16"},
        {{"convert", "a.png", "b.gr", "--dither", "fs"}, "--dither goes with --format mono-threshold or --format 16"},
        {{"convert", "a.png", "b.gr", "--format", "16", "--dither", "random"},
         "--dither random: not one of fs, atkinson, ordered"},
        {{"convert", "a.png", "b.gr", "--compress", "zip"}, "--compress zip: not one of none, pack, rle, lzw, best"},
        {{"convert", "a.png", "b.png", "--compress", "rle"}, "--compress applies to a .gr OUT only"},
        {{"convert", "a.png", "b.gr", "--glyphs", "96"}, "--glyphs applies to a font OUT only (.font, .bdf, .psf)"},
        {{"convert", "a.png", "b.font", "--glyphs", "64"}, "--glyphs 64: not one of 96, 128, 256"},
        {{"convert", "a.png", "b.gr", "--analyse"}, "unknown option \"--analyse\" of convert"},
        {{"info", "a.png", "--format", "16"}, "unknown option \"--format\" of info"},
        {{"info", "a.png", "--analyse=yes"}, "unknown option \"--analyse=yes\" of info"},
    };
    for (const auto& c : cases) {
        CliRequest request;
        std::string error;
        EXPECT_FALSE(ParseCliArguments(c.arguments, request, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
    // Names that begin with a dash come after "--".
    CliRequest request;
    std::string error;
    ASSERT_TRUE(ParseCliArguments({"convert", "--format", "rgb", "--", "-in.png", "-out.gr"}, request, error)) << error;
    EXPECT_EQ(request.In, "-in.png");
    EXPECT_EQ(request.Out, "-out.gr");
    EXPECT_EQ(request.Format, "rgb");
}

}  // namespace

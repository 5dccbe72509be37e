// The conversion the command line hands the program through the way in
// (InboundRunConversion): how each run ended is the value it returns, with
// the outcome of the step that ended it, so that the command line makes its
// status and message of that value and never of the text window.

#include <string>

#include "app/inbound.h"
#include "app_fixture.h"
#include "codecs/apple2_volume.h"
#include "tools/budget.h"
#include "tools/files.h"

using namespace apptest;

namespace {

using Ending = ConversionResult::Ending;

// A convert of in to out by the save command, after the commands.
ConversionSteps ConversionOf(const std::string& in, const std::string& out, const std::string& save,
                             const std::vector<std::string>& commands = {})
{
    ConversionSteps steps;
    steps.In = in;
    steps.Out = out;
    steps.Save = save;
    steps.Commands = commands;
    return steps;
}

// A convert of in to a hi-res screen named entry on the disk image.
ConversionSteps ConversionOntoDisk(const std::string& in, const std::string& disk, const std::string& entry)
{
    ConversionSteps steps;
    steps.In = in;
    steps.Out = disk;
    steps.OutEntry = entry;
    return steps;
}

ConversionSteps InfoOf(const std::string& in)
{
    ConversionSteps steps;
    steps.Info = true;
    steps.In = in;
    return steps;
}

TEST(InboundConversion, EachRunEndsAsItsValueSays)
{
    Fresh();
    const std::string folder = makeTempFolder();
    const std::string gr = WriteGraphic(folder, "mono.gr", MakeGraphic(0, 16, 8, ByteArray(16 * 8, 1)));
    const std::string text = folder + "/notiz.txt";
    ASSERT_EQ(setbinarytofile(text, bytesof(std::string("kein Bild\n"))), 0);
    const std::string disk = folder + "/leer.po";
    ASSERT_EQ(setbinarytofile(disk, volumeblank(VolumeBlank::Prodos140, "leer.po", "LEER", 0).File), 0);
    const std::string exportItem = "Ablage/Grafik exportieren…";

    const struct {
        const char* label;
        ConversionSteps steps;
        int64_t budget;  // 0: the budget as it is
        Ending how;
        std::string firstLine;  // of the failed step's outcome; empty: none, "?": any line
        std::string written;    // the file that must exist afterwards; empty: none
    } cases[] = {
        {"a graphic exported", ConversionOf(gr, folder + "/a.png", exportItem), 0, Ending::Done, "", folder + "/a.png"},
        {"a graphic onto a new disk", ConversionOntoDisk(gr, folder + "/neu.dsk", "BILD.hgr"), 0, Ending::Done, "",
         folder + "/neu.dsk"},
        {"a disk image listed", InfoOf(disk), 0, Ending::Listed, "", ""},
        {"a text file", ConversionOf(text, folder + "/b.png", exportItem), 0, Ending::NotOpened, "?", ""},
        {"a disk image as IN of convert", ConversionOf(disk, folder + "/c.png", exportItem), 0, Ending::NotOpened,
         "leer.po ist eine Diskette: IN nennt eine Datei darauf als DISKETTE::NAME.", ""},
        {"a graphic saved as a font", ConversionOf(gr, folder + "/d.font", "Ablage/Font sichern unter…"), 0,
         Ending::NotWritten, "", ""},
        {"a transform over the budget", ConversionOf(gr, folder + "/e.png", exportItem, {"Transformieren/aRGB Farben"}),
         300, Ending::OverBudget, "?", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const int64_t kept = memorybudget();
        if (c.budget > 0) setmemorybudget(c.budget);
        const ConversionResult result = InboundRunConversion(c.steps);
        setmemorybudget(kept);
        EXPECT_EQ(int(result.How), int(c.how));
        const auto& lines = result.Failed.Lines;
        if (c.firstLine.empty()) {
            EXPECT_TRUE(lines.empty()) << lines.front();
        } else if (c.firstLine != "?") {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front(), c.firstLine);
        } else {
            EXPECT_FALSE(lines.empty());
        }
        EXPECT_EQ(result.Failed.OverBudget.empty(), c.how != Ending::OverBudget) << result.Failed.OverBudget;
        if (!c.written.empty()) {
            EXPECT_EQ(fileexists(c.written), 1);
        }
        for (const char* name : {"/b.png", "/c.png", "/d.font", "/e.png"})
            EXPECT_EQ(fileexists(folder + name), 0) << name;
        // The screen is window 0's text at the end for every run that got
        // past opening.
        const bool pastOpening = c.how != Ending::NotOpened && c.how != Ending::OverBudget;
        EXPECT_EQ(result.Screen.empty(), !pastOpening) << result.Screen;
        if (pastOpening) {
            EXPECT_EQ(result.Screen, BatchScreenText());
        }
    }
}

}  // namespace

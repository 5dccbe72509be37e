// The command line's convert and info as the program runs them: the steps
// of a ConversionSteps value, one after the other on the program thread,
// each judged by its outcome record rather than by the text window.

#include <cctype>
#include <functional>
#include <future>
#include <memory>

#include "app/app_internal.h"
#include "app/inbound.h"
#include "tools/files.h"

namespace {

void saveHiresTo(const std::string& path) { SaveApple2To(path, false); }
void saveDoubleHiresTo(const std::string& path) { SaveApple2To(path, true); }

// The save and export commands and what each does once its save panel has
// given the path; the path's extension chooses the kind of an export.
const std::pair<const char*, void (*)(const std::string&)> kWriters[] = {
    {"Ablage/Grafik sichern unter…", &SaveGraphicTo},
    {"Ablage/Grafik exportieren…", &ExportGraphicTo},
    {"Ablage/Apple II HGR sichern unter…", &saveHiresTo},
    {"Ablage/Apple II Double-HGR sichern unter…", &saveDoubleHiresTo},
    {"Ablage/Font sichern unter…", &SaveFontTo},
    {"Ablage/Font exportieren…", &ExportFontTo},
};

// Chooses the menu command "MENU/ITEM" as the batch mode's --menu does;
// menu titles hold no "/", item titles may.
void chooseCommand(const std::string& command)
{
    const size_t slash = command.find('/');
    RasterbenchDispatchMenu(command.substr(0, slash), command.substr(slash + 1));
}

// Runs one step on the program thread and returns its outcome.
CommandOutcome conversionStep(const std::function<void()>& work)
{
    BeginCommandOutcome();
    work();
    return TakeCommandOutcome();
}

std::string windowText() { return ScreenText(InboundTextLines(rb::kTextWindow)); }

// Opens In: a file on a disk image for an InEntry; a disk image itself is
// listed for info (true when listed) and refused as In of convert, where
// no one could answer which of its files to take; any other file as the
// workbench opens a file from the desktop.
bool openIn(const ConversionSteps& steps)
{
    if (!steps.InEntry.empty()) {
        OpenDiskImageEntry(steps.In, steps.InEntry);
        return false;
    }
    if (IsDiskImageFile(steps.In, getbinaryfromfile(steps.In))) {
        if (steps.Info) return ListDiskImage(steps.In);
        rb::ClearText();
        rb::Line(filenamefrompath(steps.In) + " ist eine Diskette: IN nennt eine Datei darauf als DISKETTE::NAME.");
        return false;
    }
    DispatchOpenedFile(steps.In);
    return false;
}

// Writes Out: a screen onto a disk image for an OutEntry NAME.hgr or
// NAME.dhr (a new disk of the kind the image's extension names when there
// is none), otherwise with the routine of the save command.
void writeOut(const ConversionSteps& steps)
{
    if (steps.OutEntry.empty()) {
        for (const auto& [command, routine] : kWriters) {
            if (steps.Save == command) routine(steps.Out);
        }
        return;
    }
    std::string upper = steps.Out;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const VolumeBlank blank = upper.ends_with(".2MG") || upper.ends_with(".2IMG") ? VolumeBlank::Prodos800
                              : upper.ends_with(".PO")                            ? VolumeBlank::Prodos140
                                                                                  : VolumeBlank::Dos140;
    const std::string& name = steps.OutEntry;
    SaveApple2ToDiskImage(steps.Out, name.substr(0, name.size() - 4), extensionfrompath(name) == "dhr", blank);
}

// Runs the steps on the program thread. Each step's success is read from
// its outcome: In is open when a load command took its graphic or font,
// Out is written when the save command wrote that path. The file is opened
// as the workbench opens a file from the desktop: by the command that reads
// its extension, otherwise as a picture or an Apple II picture by its
// content (also the .S1 half of a split pair).
ConversionResult runConversion(const ConversionSteps& steps)
{
    ConversionResult result;
    // The monitor is chosen first, so that an Apple II screen opens as it
    // shows there.
    if (!steps.Display.empty()) chooseCommand(steps.Display);
    bool listed = false;
    const CommandOutcome opened = conversionStep([&] { listed = openIn(steps); });
    if (listed) {
        result.How = ConversionResult::Ending::Listed;
        result.Screen = windowText();
        return result;
    }
    if (!opened.Opened) {
        result.How = ConversionResult::Ending::NotOpened;
        result.Failed = opened;
        return result;
    }
    if (steps.Info) {
        if (!steps.Analyse && !steps.Benchmark) result.Screen = windowText();
        if (steps.Analyse) {
            chooseCommand("Informationen/Grafik Analysieren");
            result.Screen += windowText();
        }
        if (steps.Benchmark) {
            chooseCommand("Komprimieren/Optimieren");
            result.Screen += windowText();
        }
        return result;
    }
    // A command the memory budget refused ends the run: Out would not be
    // what was asked for.
    for (const std::string& command : steps.Commands) {
        const CommandOutcome done = conversionStep([&command] { chooseCommand(command); });
        if (!done.OverBudget.empty()) {
            result.How = ConversionResult::Ending::OverBudget;
            result.Failed = done;
            return result;
        }
    }
    // A save command without data to write asks nothing, prints nothing and
    // writes nothing.
    const CommandOutcome saved = conversionStep([&steps] { writeOut(steps); });
    result.Screen = windowText();
    if (saved.Written.empty() || saved.Written != steps.Out) {
        result.How = ConversionResult::Ending::NotWritten;
        result.Failed = saved;
    }
    return result;
}

}  // namespace

ConversionResult InboundRunConversion(const ConversionSteps& steps)
{
    ConversionResult result;
    // The steps run on the program thread in one procedure, as its loop
    // runs a posted call; this thread waits for their end, woken the moment
    // it comes (a poll in steps would add up to a step to every command).
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    RasterbenchPostCall([&steps, &result, done] {
        // No one undoes a step of the command line: its commands copy no
        // state for the history, which is empty afterwards.
        const int64_t budget = HistoryBudget();
        SetHistoryBudget(0);
        result = runConversion(steps);
        SetHistoryBudget(budget);
        done->set_value();
    });
    finished.wait();
    return result;
}

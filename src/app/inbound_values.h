#pragma once
// The plain values that cross the way in (app/inbound.h) between the
// program and its front ends: what a command did, and what a command-line
// conversion asks for and how it ended. They hold strings and flags only,
// so that a front end reads them without knowing the runtime.

#include <string>
#include <vector>

// What the commands run since BeginCommandOutcome did, as a value that the
// front ends and the tests read instead of the text window: the text window
// wraps its lines at 80 columns and shows the banner too, so its text tells
// people, not programs, how a command ended.
struct CommandOutcome {
    // The path a save or export wrote, as the command was given it; empty
    // when no file was written.
    std::string Written;
    // The lines the commands printed into the text window, each whole (not
    // wrapped), empty lines left out; a command that clears the window
    // starts the list anew, so it holds what the window shows of them.
    std::vector<std::string> Lines;
    // True when a command took a graphic or a font from a file or the
    // pasteboard.
    bool Opened = false;
    // The line that said a step was refused because it would need more
    // memory than the budget allows (tools/budget.h); empty when none was.
    std::string OverBudget;
};

// Window 0's text as the batch mode's --screen writes it, from its lines
// (InboundTextLines): lines separated by LF, trailing empty lines removed,
// with one final LF; nothing at all for an empty screen.
inline std::string ScreenText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty()) text.push_back('\n');
    return text;
}

// One conversion of the command line as the program runs it: the front end
// has turned the options into menu commands ("MENU/ITEM") and the paths
// into absolute ones.
struct ConversionSteps {
    // True for info (list a disk image, or print what opening and the
    // analyses show), false for convert (write Out).
    bool Info = false;
    // The file to open; with InEntry, the disk image or archive that holds
    // the file of that name.
    std::string In;
    std::string InEntry;
    // Convert: the file to write; with OutEntry, the disk image that the
    // screen of that name (NAME.hgr or NAME.dhr) is written onto, a new one
    // when there is none.
    std::string Out;
    std::string OutEntry;
    // The monitor command chosen before In opens; empty for none.
    std::string Display;
    // Convert: the commands chosen after In opened, in order, and the save
    // or export command whose routine writes Out (unused with OutEntry).
    std::vector<std::string> Commands;
    std::string Save;
    // Info: choose "Informationen/Grafik Analysieren", then
    // "Komprimieren/Optimieren", each adding window 0's text afterwards.
    bool Analyse = false;
    bool Benchmark = false;
};

// How a conversion ended.
struct ConversionResult {
    enum class Ending {
        Done,        // info printed, or convert wrote Out
        Listed,      // info listed the files of a disk image or archive
        NotOpened,   // In gave no graphic or font
        OverBudget,  // a command was refused by the memory budget
        NotWritten,  // the save command did not write Out
    };
    Ending How = Ending::Done;
    // The outcome of the step that ended the run when it did not end with
    // Done or Listed: its lines and its budget line.
    CommandOutcome Failed;
    // Window 0's text as the batch mode's --screen writes it: after the
    // listing, after opening and each analysis (info), or after the save.
    std::string Screen;
};

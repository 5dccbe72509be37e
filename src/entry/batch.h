#pragma once
// The batch mode: the program runs on the headless platform and is driven by
// command-line steps instead of a user.
//
//   rasterbench --headless [--open PATH] [--menu "MENU/ITEM"] [--answer TEXT]
//                          [--keys TEXT] [--screen FILE] [--snapshot DIR] ...
//
// --open, --menu, --answer and --keys are steps, taken in the order given;
// each starts when the program has finished the one before (it is idle in
// its event loop with both queues empty). --menu takes every item of the
// interface file's menu bar, the runtime's own items too; the item that
// quits the application ends the batch. When the program waits for a key
// that no step gives (a line input, a key wait, output paused with Ctrl-S),
// the runner types Escape after 200 ms of the program's waiting and logs
// it. --screen and --snapshot name what is written at the end. No Qt here:
// the executable's entry calls RasterbenchBatchMain when it finds
// --headless among its arguments. The runner drives the program through
// the way in (app/inbound.h) alone.

#include <cstdint>
#include <string>
#include <vector>

#include "app/inbound_values.h"

struct BatchStep {
    enum class Kind { Open, Menu, Answer, Keys };
    Kind What = Kind::Open;
    std::string Text;  // path, "MENU/ITEM", panel answer, or keys as typed
};

struct BatchOptions {
    std::vector<BatchStep> Steps;
    std::string ScreenFile;    // empty: no screen file
    std::string SnapshotDir;   // empty: no snapshots
    int64_t MemoryBudget = 0;  // --memory in bytes; 0: the budget stays as it starts
};

// Reads the arguments after the program name ("--headless" is skipped).
// False, with a one-line reason in error, for an unknown option or an option
// without its value.
bool ParseBatchArguments(const std::vector<std::string>& arguments, BatchOptions& options, std::string& error);

// The text a --keys argument stands for: \r Return, \e Escape, \xHH the
// character of that code, \\ a backslash, any other character itself. A
// backslash before anything else stands for itself.
std::string DecodeBatchKeys(const std::string& text);

// Starts the program once per process on a headless platform (the same
// start-up as on the desktop) and waits until it is idle. Later calls return
// at once.
void StartBatchProgram();
// Installs the headless platform and starts the program once per process,
// without waiting for it (InboundLaunchBatch with the interface file of the
// resources). StartBatchProgram begins with it. A process that shows
// nothing (the command line's convert and info) asks for the platform that
// runs the main thread's work on the thread that hands it over and for the
// start-up without banner; the first call decides.
void LaunchBatchProgram(bool showsNothing = false);
// A path as the batch mode hands it to the program: absolute (against the
// working folder), not resolved further.
std::string BatchAbsolutePath(const std::string& path);

// Runs the steps against the running program and writes the screen and
// snapshot files; 0 on success, 1 when a file could not be written. With
// outcomes, every --open and --menu step that ran appends its outcome
// there (what it wrote, the lines it printed, whether the program holds
// data afterwards), in the order of the steps.
int RunBatch(const BatchOptions& options, std::vector<CommandOutcome>* outcomes = nullptr);

// Window 0's text: lines separated by LF, trailing blanks and trailing
// empty lines removed, with one final LF (nothing at all for an empty
// screen).
std::string BatchScreenText();

// Writes the picture of every set-up program window n as DIR/window-n.png;
// false when a file could not be written.
bool WriteBatchSnapshots(const std::string& folder);

// Waits until the program has handled everything queued so far.
void WaitForBatchProgram();

// What "rasterbench --help" prints: how the desktop and the batch mode are
// started, the batch options, and every menu item that --menu accepts,
// one "Menu/Item" a line, taken from the interface file's menu bar (the
// program's command table when the file cannot be read).
std::string RasterbenchUsage();

// Prints the usage text when the arguments hold --help or -h, else the
// version line when they hold --version, and tells whether it printed one;
// both executables answer these before anything else.
bool RasterbenchAnswerInformationOption(int argc, char** argv);

// The entry of the batch mode. Parses the arguments, runs the steps and
// ends the process with status 0 (2 for bad arguments) without returning:
// the program thread and the runtime's background processes run for ever
// and are not torn down.
int RasterbenchBatchMain(int argc, char** argv);

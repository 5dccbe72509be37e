#pragma once
// What every start of the program decides before it needs a desktop, the
// same for the executable's entry and for the desktop workbench itself.

#include <optional>

// Answers --help and --version, runs the command line's commands and the
// batch mode (--headless), and refuses a start without a display with its
// line on standard error. Returns the exit status when one of these ran;
// nothing when the desktop workbench is to start.
std::optional<int> RasterbenchRunWithoutDesktop(int argc, char** argv);

#pragma once
// The converter commands of the command line:
//
//   rasterbench convert IN OUT [--format F] [--dither D] [--compress C] [--glyphs N] [--display M]
//   rasterbench info FILE [--analyse] [--benchmark] [--display M]
//
// They run the program's own commands on the headless platform of the
// batch mode: IN is opened as a dropped file (or as "Bild konvertieren…"
// and "Apple II Grafik konvertieren…" open the path their panel gives, when
// no command reads its extension), --format, --glyphs and --compress choose
// their menu items, and OUT's extension chooses the save or export command,
// which writes to OUT as it writes to the path of its save panel. So a file
// written by convert has the same bytes as the one the batch mode writes
// for the same steps, and info prints what --screen would write, without
// the pauses of the panels. No Qt here: the request goes to the program
// through the way in (InboundRunConversion in app/inbound.h).

#include <string>
#include <vector>

#include "entry/batch.h"

// What a command line of convert or info asks for.
struct CliRequest {
    enum class Command { Convert, Info };
    Command What = Command::Convert;
    std::string In;        // the file to open
    std::string Out;       // convert: the file to write
    std::string Format;    // "" or one of the --format values
    std::string Dither;    // "" or fs, atkinson, ordered
    std::string Compress;  // "" or none, pack, rle, lzw, best
    std::string Glyphs;    // "" or 96, 128, 256
    std::string Display;   // "" or rgb, composite: the monitor Apple II screens are shown and written for
    std::string Memory;    // "" or the memory budget as parsememorysize reads it ("512M", "2G")
    bool Analyse = false;
    bool Benchmark = false;
};

// True when the first argument after the program name is a command of the
// command line (convert or info).
bool IsCliCommand(const std::string& argument);

// Reads the arguments after the program name (the first is the command).
// False, with a one-line reason in error, for an unknown option, a value
// that is not one of its choices, a missing or surplus file name, an OUT
// of a kind no command writes, or options that do not go together.
bool ParseCliArguments(const std::vector<std::string>& arguments, CliRequest& request, std::string& error);

// The menu item of a --format value with an optional --dither value
// ("Transformieren/…"); empty for none.
std::string CliFormatItem(const std::string& format, const std::string& dither);
// The menu item of a --compress value ("Komprimieren/…"); empty for none.
std::string CliCompressItem(const std::string& compress);
// The menu item of a --glyphs value ("Ablage/… Font aus Grafik erzeugen").
std::string CliGlyphsItem(const std::string& glyphs);
// The menu item of a --display value ("Monitor/…"); empty for none.
std::string CliDisplayItem(const std::string& display);
// The save or export command ("Ablage/…") that writes a file with the
// extension of path; empty for an extension no command writes.
std::string CliSaveItem(const std::string& path);
// Splits DISK::NAME (at the last "::") into the disk image's path and the
// name of a file on it; false for a path without that form.
bool CliSplitDiskPath(const std::string& path, std::string& image, std::string& name);

// The outcome of a request run against the program.
struct CliResult {
    int Status = 0;       // 0 done, 1 IN not read or OUT not written
    std::string Screen;   // window 0's text at the end, as --screen writes it
    std::string Message;  // for status 1: what went wrong, one or more whole lines
    std::string Written;  // convert with status 0: the absolute path of OUT
};

// Runs a parsed request against the batch program of this process (started
// on first use) and returns the outcome. The file is opened as the batch
// mode's --open or --answer/--menu pair opens it, the menu commands are
// dispatched as its --menu dispatches them, and OUT is written by the save
// command's own routine. The steps run on the program thread one after the
// other, without the batch mode's wait for idle passes between them; the
// messages are made here from the value the program returns.
CliResult RunCliRequest(const CliRequest& request);

// What the usage lines of convert and info say, for --help.
std::string CliUsage();

// The entry of the command line commands: parses, runs, prints (info's text
// on standard output, a failure's message on standard error) and ends the
// process with 0, 1 or 2 (a usage error) without returning.
int RasterbenchCliMain(int argc, char** argv);

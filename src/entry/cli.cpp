// The command line's convert and info: the arguments become a request, the
// request the steps a batch run would take, which the program runs through
// the way in; the outcome it returns becomes the status and the messages.

#include "entry/cli.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/inbound.h"
#include "tools/budget.h"
#include "tools/files.h"
#include "tools/log.h"

namespace {

// The --format values and their "Transformieren" items; the dithered items
// of the two formats that have them, by --dither value.
struct FormatChoice {
    // The string matched against --format. The error text in ParseCliArguments repeats these
    // values by hand, so a row added here needs its value added there too.
    const char* value;
    // Menu item without its menu; CliFormatItem puts "Transformieren/" in front. It is set in
    // every row, which lets the parser test a format alone by asking for its undithered item.
    const char* item;
    const char* fs;  // null: no dithered items
    const char* atkinson;
    const char* ordered;
};
// Only mono-threshold and 16 fill the three dithered columns. The null pointers of the other rows
// are what makes the parser refuse --dither with them.
const FormatChoice kFormats[] = {
    {"mono-white", "Monochrom (weiß)", nullptr, nullptr, nullptr},
    {"mono-black", "Monochrom (schwarz)", nullptr, nullptr, nullptr},
    {"mono-threshold", "Monochrom (Schwellwert)", "Monochrom (Floyd-Steinberg)", "Monochrom (Atkinson)",
     "Monochrom (geordnet)"},
    {"16", "16 Farben", "16 Farben (Floyd-Steinberg)", "16 Farben (Atkinson)", "16 Farben (geordnet)"},
    {"grey", "Graustufen", nullptr, nullptr, nullptr},
    {"agrey", "aGraustufen", nullptr, nullptr, nullptr},
    {"rgb", "RGB Farben", nullptr, nullptr, nullptr},
    {"argb", "aRGB Farben", nullptr, nullptr, nullptr},
    {"green-grey", "Grün/Grau --> aGraustufen", nullptr, nullptr, nullptr},
};

// Unlike the items of kFormats, these and the items of the tables below carry their menu name
// already, so they go into the steps as they stand.
const std::pair<const char*, const char*> kCompressions[] = {
    {"none", "Komprimieren/Alle entfernen"},
    {"pack", "Komprimieren/Grafik Packen"},
    {"rle", "Komprimieren/Grafik RLE komprimieren"},
    {"lzw", "Komprimieren/Grafik LZW komprimieren"},
    {"best", "Komprimieren/Optimieren"},
};

const std::pair<const char*, const char*> kDisplays[] = {
    {"rgb", "Monitor/RGB-Monitor"},
    {"composite", "Monitor/Composite-Monitor (NTSC)"},
};

const std::pair<const char*, const char*> kGlyphs[] = {
    {"96", "Ablage/7 Bit x 96 Font aus Grafik erzeugen"},
    {"128", "Ablage/7 Bit x 128 Font aus Grafik erzeugen"},
    {"256", "Ablage/8 Bit x 256 Font aus Grafik erzeugen"},
};

// The extensions of OUT and the command that writes each.
struct Save {
    // Written without the dot, in the form extensionfrompath returns it.
    const char* extension;
    const char* item;
};
// Several extensions may share one item, as png, bmp, tif and tiff do. WritesFont compares against
// the two font items by their text, so a change to either has to be made there as well.
const Save kSaves[] = {
    {"gr", "Ablage/Grafik sichern unter…"},
    {"png", "Ablage/Grafik exportieren…"},
    {"bmp", "Ablage/Grafik exportieren…"},
    {"tif", "Ablage/Grafik exportieren…"},
    {"tiff", "Ablage/Grafik exportieren…"},
    {"hgr", "Ablage/Apple II HGR sichern unter…"},
    {"dhr", "Ablage/Apple II Double-HGR sichern unter…"},
    {"font", "Ablage/Font sichern unter…"},
    {"bdf", "Ablage/Font exportieren…"},
    {"psf", "Ablage/Font exportieren…"},
    {"psfu", "Ablage/Font exportieren…"},
};

const Save* SaveOf(const std::string& path);

bool WritesFont(const std::string& path)
{
    const std::string item = CliSaveItem(path);
    return item == "Ablage/Font sichern unter…" || item == "Ablage/Font exportieren…";
}

// Joins the values with a comma and a blank for an error text: "fs" and "ordered" become "fs,
// ordered". A count of 0 gives an empty text.
std::string Choices(const char* const* values, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i) text += (i == 0 ? "" : ", ") + std::string(values[i]);
    return text;
}

// The lines of a failing step, each after the prefix, as the message of a
// failure.
std::string Message(const std::string& prefix, const CommandOutcome& outcome)
{
    // Stays empty when the step printed no lines; resultOf relies on that to put in a message of
    // its own.
    std::string message;
    for (const std::string& line : outcome.Lines) message += prefix + line + "\n";
    return message;
}

// The steps the program takes for the request, with IN and OUT made
// absolute (in, out) and a disk image's file split off.
ConversionSteps stepsOf(const CliRequest& request, const std::string& in, const std::string& out)
{
    ConversionSteps steps;
    steps.Info = request.What == CliRequest::Command::Info;
    // A failed split leaves its output arguments untouched, so InEntry keeps its initial value for
    // a plain file and In takes the whole path. OUT is treated the same way below.
    if (!CliSplitDiskPath(in, steps.In, steps.InEntry)) steps.In = in;
    if (!CliSplitDiskPath(out, steps.Out, steps.OutEntry)) steps.Out = out;
    if (!request.Display.empty()) steps.Display = CliDisplayItem(request.Display);
    // Format comes first, then glyphs, then compression, whatever order the options had on the
    // command line. An option not given yields an empty text and is dropped. For --compress rle
    // --format 16 --dither fs the commands are "Transformieren/16 Farben (Floyd-Steinberg)", then
    // "Komprimieren/Grafik RLE komprimieren".
    for (const std::string& item : {request.Format.empty() ? "" : CliFormatItem(request.Format, request.Dither),
                                    request.Glyphs.empty() ? "" : CliGlyphsItem(request.Glyphs),
                                    request.Compress.empty() ? "" : CliCompressItem(request.Compress)}) {
        if (!item.empty()) steps.Commands.push_back(item);
    }
    steps.Save = CliSaveItem(out);
    steps.Analyse = request.Analyse;
    steps.Benchmark = request.Benchmark;
    return steps;
}

// The status, messages and screen of the request from how its conversion
// ended; out is OUT made absolute.
CliResult resultOf(const CliRequest& request, const std::string& out, const ConversionResult& done)
{
    CliResult result;
    // Copied for every ending, failures included; RasterbenchCliMain prints it only for an info
    // that succeeded.
    result.Screen = done.Screen;
    switch (done.How) {
    case ConversionResult::Ending::Done:
        // Only a conversion names a written file; for info, out is empty.
        if (request.What == CliRequest::Command::Convert) result.Written = out;
        break;
    case ConversionResult::Ending::Listed: break;
    case ConversionResult::Ending::NotOpened:
        result.Status = 1;
        // The program's lines get IN as typed in front, not the absolute path that was handed to
        // the program.
        result.Message = Message(request.In + ": ", done.Failed);
        if (result.Message.empty()) result.Message = request.In + ": cannot be read\n";
        break;
    case ConversionResult::Ending::OverBudget:
        result.Status = 1;
        result.Message = request.In + ": " + done.Failed.OverBudget + "\n";
        break;
    case ConversionResult::Ending::NotWritten:
        result.Status = 1;
        // No prefix here: the program's own lines are passed on as they are.
        result.Message = Message("", done.Failed);
        // Without any line from the program, the message says what IN lacks. Which kind is missing
        // follows from OUT's extension: a graphic converted to .bdf is told about --glyphs.
        if (result.Message.empty()) {
            result.Message = request.Out + ": " + request.In + " holds no " +
                             (WritesFont(out) ? "font (--glyphs makes one of a graphic)" : "graphic") + " to write\n";
        }
        break;
    }
    return result;
}

const char* const kUsage =
    "usage: rasterbench convert IN OUT [--format F] [--dither fs|atkinson|ordered]\n"
    "                           [--compress none|pack|rle|lzw|best] [--glyphs 96|128|256]\n"
    "       rasterbench info FILE [--analyse] [--benchmark]\n"
    "       (both take [--display rgb|composite] [--memory SIZE])\n"
    "IN may be DISK::NAME, a file on an Apple II disk image or ShrinkIt archive; OUT may be\n"
    "DISK::NAME.hgr or DISK::NAME.dhr, a screen written onto a disk image (a new one when\n"
    "DISK does not exist: DOS 3.3 for .do and .dsk, ProDOS 140 KB for .po, 800 KB for .2mg).\n";

}  // namespace

bool CliSplitDiskPath(const std::string& path, std::string& image, std::string& name)
{
    // The last "::" separates, so an earlier one stays part of the image's path: "a::b.po::PIC"
    // gives the image "a::b.po" and the name "PIC".
    const size_t at = path.rfind("::");
    // Both sides must be non-empty: "::PIC" and "disk.po::" are no disk paths and count as plain
    // file names.
    if (at == std::string::npos || at == 0 || at + 2 >= path.size()) return false;
    image = path.substr(0, at);
    name = path.substr(at + 2);
    return true;
}

bool IsCliCommand(const std::string& argument) { return argument == "convert" || argument == "info"; }

// Empty for an unknown format, for an unknown dither, and for a dither the format has no item for.
// The parser uses that as its test, so once a request has passed it, stepsOf gets a real item.
std::string CliFormatItem(const std::string& format, const std::string& dither)
{
    for (const FormatChoice& f : kFormats) {
        if (format != f.value) continue;
        const char* item = dither.empty()         ? f.item
                           : dither == "fs"       ? f.fs
                           : dither == "atkinson" ? f.atkinson
                           : dither == "ordered"  ? f.ordered
                                                  : nullptr;
        return item == nullptr ? "" : std::string("Transformieren/") + item;
    }
    return "";
}

// An empty result means the value is unknown. The parser checks for it before stepsOf asks again;
// the display and glyphs lookups work the same way.
std::string CliCompressItem(const std::string& compress)
{
    for (const auto& [value, item] : kCompressions) {
        if (compress == value) return item;
    }
    return "";
}

std::string CliDisplayItem(const std::string& display)
{
    for (const auto& [value, item] : kDisplays) {
        if (display == value) return item;
    }
    return "";
}

std::string CliGlyphsItem(const std::string& glyphs)
{
    for (const auto& [value, item] : kGlyphs) {
        if (glyphs == value) return item;
    }
    return "";
}

namespace {

// Compares the extension exactly as extensionfrompath returns it; null when no row has it.
const Save* SaveOf(const std::string& path)
{
    const std::string extension = extensionfrompath(path);
    for (const Save& save : kSaves) {
        if (extension == save.extension) return &save;
    }
    return nullptr;
}

}  // namespace

std::string CliSaveItem(const std::string& path)
{
    const Save* save = SaveOf(path);
    return save == nullptr ? "" : save->item;
}

// The request is reset on entry and filled while reading, so after false it may be half filled and
// only error counts. The checks run from the command line's shape to the single values and then to
// the combinations of options; the first failure decides the message.
bool ParseCliArguments(const std::vector<std::string>& arguments, CliRequest& request, std::string& error)
{
    request = CliRequest{};
    if (arguments.empty() || !IsCliCommand(arguments[0])) {
        error = "no command (convert or info)";
        return false;
    }
    const bool convert = arguments[0] == "convert";
    request.What = convert ? CliRequest::Command::Convert : CliRequest::Command::Info;
    const std::string command = arguments[0];
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        // A copy, because the "=value" part is cut off below while the unknown-option message
        // still quotes the argument as typed.
        std::string a = arguments[i];
        // A lone "-" and an empty argument count as file names, as does everything after "--", so
        // a file whose name begins with a dash can be given.
        if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
            files.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        std::string value;
        bool hasValue = false;
        // The first "=" separates, so a value may itself contain one: "--format=a=b" has the value
        // "a=b".
        const size_t equals = a.find('=');
        if (equals != std::string::npos) {
            value = a.substr(equals + 1);
            a = a.substr(0, equals);
            hasValue = true;
        }
        std::string* field = nullptr;
        // The convert options are matched only for convert. With info they leave field null and
        // end as unknown options.
        if (convert && a == "--format") field = &request.Format;
        if (convert && a == "--dither") field = &request.Dither;
        if (convert && a == "--compress") field = &request.Compress;
        if (convert && a == "--glyphs") field = &request.Glyphs;
        if (a == "--display") field = &request.Display;
        if (a == "--memory") field = &request.Memory;
        if (field != nullptr) {
            if (!hasValue) {
                if (i + 1 >= arguments.size()) {
                    error = a + " needs a value";
                    return false;
                }
                // Takes the next argument whatever it looks like: "--format --dither" makes
                // "--dither" the format, which the check of the format values then rejects.
                value = arguments[++i];
            }
            // A non-empty field is the only sign that the option was seen before. This works
            // because empty values are refused just below, in both the "--format=" and the
            // separate form.
            if (!field->empty()) {
                error = a + " is given twice";
                return false;
            }
            if (value.empty()) {
                error = a + " needs a value";
                return false;
            }
            *field = value;
            continue;
        }
        bool* flag = nullptr;
        if (!convert && a == "--analyse") flag = &request.Analyse;
        if (!convert && a == "--benchmark") flag = &request.Benchmark;
        // A flag takes no value, so "--analyse=1" falls through to the unknown-option error.
        if (flag != nullptr && !hasValue) {
            *flag = true;
            continue;
        }
        error = "unknown option \"" + arguments[i] + "\" of " + command;
        return false;
    }
    const size_t wanted = convert ? 2 : 1;
    if (files.size() != wanted) {
        // The count is named only when there are too many: one name for convert gives "convert
        // needs IN and OUT", three give "convert needs IN and OUT, not 3 names".
        error = command + (convert ? " needs IN and OUT" : " needs one FILE") +
                (files.size() < wanted ? "" : ", not " + std::to_string(files.size()) + " names");
        return false;
    }
    request.In = files[0];
    if (!request.Display.empty() && CliDisplayItem(request.Display).empty()) {
        error = "--display " + request.Display + ": not one of rgb, composite";
        return false;
    }
    if (!request.Memory.empty() && !parsememorysize(request.Memory)) {
        error = "--memory " + request.Memory + ": not a size (bytes, or a number with K, M or G, e.g. 512M)";
        return false;
    }
    // The remaining checks concern OUT and the options only convert accepts; for info, Out stays
    // empty.
    if (!convert) return true;
    request.Out = files[1];
    std::string image, name;
    if (CliSplitDiskPath(request.Out, image, name)) {
        const std::string e = extensionfrompath(name);
        // The extension with its dot takes four characters, so a name of that length, ".hgr",
        // would leave nothing to call the file on the disk.
        if ((e != "hgr" && e != "dhr") || name.size() <= 4) {
            error =
                "OUT \"" + request.Out + "\": a file on a disk image is written as DISK::NAME.hgr or DISK::NAME.dhr";
            return false;
        }
    }
    if (CliSaveItem(request.Out).empty()) {
        error = "OUT \"" + request.Out + "\": no command writes this kind of file " +
                "(.gr, .png, .bmp, .tif, .tiff, .hgr, .dhr, .font, .bdf, .psf)";
        return false;
    }
    // Asked without the dither, so that a wrong format is reported as such and not as a bad
    // combination.
    if (!request.Format.empty() && CliFormatItem(request.Format, "").empty()) {
        const char* values[] = {"mono-white", "mono-black", "mono-threshold", "16",        "grey",
                                "agrey",      "rgb",        "argb",           "green-grey"};
        error = "--format " + request.Format + ": not one of " + Choices(values, std::size(values));
        return false;
    }
    if (!request.Dither.empty()) {
        if (request.Dither != "fs" && request.Dither != "atkinson" && request.Dither != "ordered") {
            error = "--dither " + request.Dither + ": not one of fs, atkinson, ordered";
            return false;
        }
        // Also catches --dither without any --format, since an empty format matches no row.
        if (CliFormatItem(request.Format, request.Dither).empty()) {
            error = "--dither goes with --format mono-threshold or --format 16";
            return false;
        }
    }
    if (!request.Compress.empty()) {
        if (CliCompressItem(request.Compress).empty()) {
            error = "--compress " + request.Compress + ": not one of none, pack, rle, lzw, best";
            return false;
        }
        if (extensionfrompath(request.Out) != "gr") {
            error = "--compress applies to a .gr OUT only";
            return false;
        }
    }
    if (!request.Glyphs.empty()) {
        if (CliGlyphsItem(request.Glyphs).empty()) {
            error = "--glyphs " + request.Glyphs + ": not one of 96, 128, 256";
            return false;
        }
        if (!WritesFont(request.Out)) {
            error = "--glyphs applies to a font OUT only (.font, .bdf, .psf)";
            return false;
        }
    }
    return true;
}

CliResult RunCliRequest(const CliRequest& request)
{
    CliResult result;
    const std::string in = BatchAbsolutePath(request.In);
    std::string image, name;
    // For a disk path only the image is looked up; whether it holds the named file shows when the
    // program opens it. A result of 1 is a file and 2 a folder.
    const int64_t kind = fileexists(CliSplitDiskPath(in, image, name) ? image : in);
    if (kind != 1) {
        result.Status = 1;
        result.Message = request.In + (kind == 2 ? ": is a folder\n" : ": no such file\n");
        return result;
    }
    const std::string out = request.Out.empty() ? std::string() : BatchAbsolutePath(request.Out);
    // Set before the conversion starts, so that the whole of it runs under the budget asked for.
    if (const auto budget = parsememorysize(request.Memory)) setmemorybudget(*budget);
    // Does nothing when the program already runs: RasterbenchCliMain has launched it with
    // showsNothing by then, and the first call decides the platform.
    LaunchBatchProgram();
    return resultOf(request, out, InboundRunConversion(stepsOf(request, in, out)));
}

std::string CliUsage() { return kUsage; }

// Ends the process itself and never returns: status 2 for bad arguments, otherwise the status of
// the result.
int RasterbenchCliMain(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    CliRequest request;
    std::string error;
    if (!ParseCliArguments(arguments, request, error)) {
        std::fprintf(stderr, "rasterbench: %s\n%s", error.c_str(), kUsage);
        // _Exit does not flush the stdio streams, so this is done by hand before each exit.
        std::fflush(stderr);
        std::_Exit(2);
    }
    // The program's log is no part of the output: standard output carries
    // info's text only, standard error a failure's message.
    static LogCapture* quiet = new LogCapture();
    (void)quiet;
    InboundProgressToTerminal(isatty(STDERR_FILENO) == 1);
    // Nothing is shown, so no thread of its own waits for the work of the
    // windows; the program and its files are those of the batch mode.
    LaunchBatchProgram(true);
    const CliResult result = RunCliRequest(request);
    if (result.Status != 0) {
        size_t begin = 0;
        // Gives every line of the message the program's name. A final LF leaves begin at the end
        // of the text, so no empty line follows; a last line without LF is still printed.
        while (begin < result.Message.size()) {
            size_t end = result.Message.find('\n', begin);
            if (end == std::string::npos) end = result.Message.size();
            std::fprintf(stderr, "rasterbench: %s\n", result.Message.substr(begin, end - begin).c_str());
            begin = end + 1;
        }
    } else if (request.What == CliRequest::Command::Info) {
        // Written by length and not as a C string, and without adding a line end of its own.
        std::fwrite(result.Screen.data(), 1, result.Screen.size(), stdout);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // The program thread and the runtime's processes run for ever and are
    // not torn down.
    std::_Exit(result.Status);
}

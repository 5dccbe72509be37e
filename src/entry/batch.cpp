// The batch mode runner: the steps of the command line, driven through the
// way in (app/inbound.h), and the files written at the end.

#include "entry/batch.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "app/inbound.h"
#include "tools/budget.h"
#include "tools/files.h"
#include "tools/log.h"
#include "tools/resources.h"
#include "tools/utf8.h"

namespace {

void Sleep1() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// A path as the desktop hands it over: absolute, not resolved further.
std::string InterfacePath() { return resourcefolder() + "/interface.json"; }

std::string AbsolutePath(const std::string& path)
{
    if (path.empty() || path[0] == '/') return path;
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

// The log line for an Escape typed because no key is left for a wait.
const char* EscapeLine(InboundWait wait)
{
    switch (wait) {
    case InboundWait::LineInput: return "RasterbenchBatchMain: No keys left for the line input; Escape typed.";
    case InboundWait::Pause: return "RasterbenchBatchMain: No key left to resume the paused output; Escape typed.";
    default: return "RasterbenchBatchMain: No key left for the key wait; Escape typed.";
    }
}

// Waits until the program has handled everything queued before the call:
// two idle passes of its loop after this moment. The first pass may have
// looked at the queues before they were filled; the second began after the
// first had ended, so it found them empty with the work done.
//
// A program that waits for a key while no key is left would wait for ever:
// a line input, a plain key wait, or output paused with Ctrl-S (the pause
// empties the key queue and waits for the next key). After 20 of the
// program's own 10 ms key-wait steps (200 ms) without a key the runner
// types Escape, which ends every line input of the program, answers a key
// wait and resumes paused output, and says so in the log. The steps are the
// program's, not the clock's: on a loaded machine the program may be held
// back for long between taking the last key and leaving its wait, and an
// Escape typed then would reach the next wait instead.
void WaitUntilIdle()
{
    const int64_t start = InboundIdlePasses();
    int64_t waitBegan = -1;  // key-wait steps when the starving was first seen
    while (InboundIdlePasses() < start + 2) {
        Sleep1();
        const InboundKeyWait now = InboundKeyWaitNow();
        if (now.Wait == InboundWait::None || now.EventsQueued) {
            waitBegan = -1;
            continue;
        }
        if (waitBegan < 0) waitBegan = now.Steps;
        if (now.Steps - waitBegan >= 20) {
            kplog(EscapeLine(now.Wait));
            InboundTypeText("\x1b");
            waitBegan = -1;
        }
    }
}

// The item goes through the runtime's menu handler on the main thread, as a
// choice in the menu bar does. An item with a tag of the runtime's
// menu-action table (copying the window's picture or text, showing and
// hiding windows) is carried out by the handler itself; the program's items
// carry other tags, and the handler queues their event for the program.
void PostMenuEvent(const PlatformMenuItem& item)
{
    onmainsync([&item] { InboundMenuChosen(item); });
}

// Runs one step; false when the step ends the batch (the item that quits
// the application).
bool RunStep(const BatchStep& step);

// Runs one step with its outcome record: started before the step's event
// is queued, taken once the program is idle again. Answers and keys are no
// commands of their own and get none.
bool RunStep(const BatchStep& step, std::vector<CommandOutcome>* outcomes)
{
    const bool command = step.What == BatchStep::Kind::Open || step.What == BatchStep::Kind::Menu;
    if (outcomes == nullptr || !command) return RunStep(step);
    InboundBeginOutcome();
    // The item that quits the application ends the program's work: its
    // loop may no longer run calls, so that step gets no outcome.
    if (!RunStep(step)) return false;
    outcomes->push_back(InboundTakeOutcome());
    return true;
}

bool RunStep(const BatchStep& step)
{
    switch (step.What) {
    case BatchStep::Kind::Open:
        InboundOpenDocument(AbsolutePath(step.Text));
        WaitUntilIdle();
        break;
    case BatchStep::Kind::Menu: {
        // Menu titles hold no "/", item titles may ("Grün/Grau --> …"), so
        // the first "/" separates them.
        const size_t slash = step.Text.find('/');
        const std::string menu = slash == std::string::npos ? step.Text : step.Text.substr(0, slash);
        const std::string item = slash == std::string::npos ? "" : step.Text.substr(slash + 1);
        const std::optional<PlatformMenuItem> found = InboundFindMenuItem(menu, item);
        if (!found) {
            // The desktop offers no such item, so nothing can be chosen.
            kplog("RasterbenchBatchMain: There is no menu item \"" + step.Text + "\".");
            break;
        }
        if (InboundMenuItemQuits(step.Text)) {
            // On the desktop the application ends here: the termination
            // handler runs and nothing after it happens. The batch ends the
            // same way; the screen and snapshot files are still written.
            kplog("applicationWillTerminate: Called.");
            InboundTerminate();
            kplog("RasterbenchBatchMain: \"" + step.Text + "\" ends the batch; the steps after it are skipped.");
            return false;
        }
        PostMenuEvent(*found);
        WaitUntilIdle();
        break;
    }
    case BatchStep::Kind::Answer: InboundQueuePanelAnswer(step.Text); break;
    case BatchStep::Kind::Keys: InboundTypeText(DecodeBatchKeys(step.Text)); break;
    }
    return true;
}

}  // namespace

bool ParseBatchArguments(const std::vector<std::string>& arguments, BatchOptions& options, std::string& error)
{
    options = BatchOptions{};
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--headless") continue;
        const bool known = a == "--open" || a == "--menu" || a == "--answer" || a == "--keys" || a == "--screen" ||
                           a == "--snapshot" || a == "--memory";
        if (!known) {
            error = "unknown argument \"" + a + "\"";
            return false;
        }
        if (i + 1 >= arguments.size()) {
            error = a + " needs a value";
            return false;
        }
        const std::string& value = arguments[++i];
        if (a == "--open") {
            options.Steps.push_back({BatchStep::Kind::Open, value});
        } else if (a == "--menu") {
            options.Steps.push_back({BatchStep::Kind::Menu, value});
        } else if (a == "--answer") {
            options.Steps.push_back({BatchStep::Kind::Answer, value});
        } else if (a == "--keys") {
            options.Steps.push_back({BatchStep::Kind::Keys, value});
        } else if (a == "--screen") {
            options.ScreenFile = value;
        } else if (a == "--memory") {
            const auto bytes = parsememorysize(value);
            if (!bytes) {
                error = "--memory " + value + ": not a size (bytes, or a number with K, M or G, e.g. 512M)";
                return false;
            }
            options.MemoryBudget = *bytes;
        } else {
            options.SnapshotDir = value;
        }
    }
    return true;
}

std::string DecodeBatchKeys(const std::string& text)
{
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\' || i + 1 >= text.size()) {
            out.push_back(c);
            continue;
        }
        const char n = text[i + 1];
        if (n == 'r') {
            out.push_back('\r');
            ++i;
        } else if (n == 'e') {
            out.push_back('\x1b');
            ++i;
        } else if (n == '\\') {
            out.push_back('\\');
            ++i;
        } else if (n == 'x' && i + 3 < text.size() && hex(text[i + 2]) >= 0 && hex(text[i + 3]) >= 0) {
            utf8::append(out, hex(text[i + 2]) * 16 + hex(text[i + 3]));
            i += 3;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void LaunchBatchProgram(bool showsNothing) { InboundLaunchBatch(InterfacePath(), showsNothing); }

void StartBatchProgram()
{
    static std::once_flag waitOnce;
    std::call_once(waitOnce, [] {
        LaunchBatchProgram();
        while (!InboundProgramRunning()) Sleep1();
        WaitUntilIdle();
    });
}

std::string BatchAbsolutePath(const std::string& path) { return AbsolutePath(path); }

void WaitForBatchProgram() { WaitUntilIdle(); }

std::string BatchScreenText() { return ScreenText(InboundTextLines(0)); }

bool WriteBatchSnapshots(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    bool ok = true;
    for (const InboundSnapshot& snapshot : InboundWindowSnapshots()) {
        const std::string path = folder + "/window-" + std::to_string(snapshot.Window) + ".png";
        if (snapshot.Png.empty() || setbinarytofile(path, snapshot.Png) != 0) {
            kplog("RasterbenchBatchMain: Could not write " + path);
            ok = false;
        }
    }
    return ok;
}

int RunBatch(const BatchOptions& options, std::vector<CommandOutcome>* outcomes)
{
    StartBatchProgram();
    for (const BatchStep& step : options.Steps)
        if (!RunStep(step, outcomes)) break;
    int status = 0;
    if (!options.ScreenFile.empty()) {
        const std::string text = BatchScreenText();
        if (setbinarytofile(options.ScreenFile, bytesof(text)) != 0) status = 1;
    }
    if (!options.SnapshotDir.empty() && !WriteBatchSnapshots(options.SnapshotDir)) status = 1;
    return status;
}

bool RasterbenchAnswerInformationOption(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(RasterbenchUsage().c_str(), stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            const int64_t version = InboundProgramVersion();
            std::printf("Rasterbench %d.%02d\n", int(version / 100), int(version % 100));
            return true;
        }
    }
    return false;
}

std::string RasterbenchUsage()
{
    std::string text =
        "usage: rasterbench [FILE ...]\n"
        "       rasterbench convert IN OUT [--format F] [--dither fs|atkinson|ordered]\n"
        "                           [--compress none|pack|rle|lzw|best] [--glyphs 96|128|256]\n"
        "       rasterbench info FILE [--analyse] [--benchmark]\n"
        "       (both take [--display rgb|composite] [--memory SIZE])\n"
        "       rasterbench --headless [--open PATH] [--menu \"MENU/ITEM\"] [--answer TEXT] [--keys TEXT]\n"
        "                   [--screen FILE] [--snapshot DIR] [--memory SIZE] ...\n"
        "       rasterbench --help | --version\n"
        "\n"
        "Without --headless the workbench opens on the desktop and reads the FILEs; when it\n"
        "runs already, the FILEs are handed to it and its windows come to the front.\n"
        "\n"
        "convert opens IN as the workbench does (every picture the import reads, .gr, 1 and\n"
        "4-bit BMP, Apple II pictures by content and size, also split pairs NAME.S1/NAME.S2,\n"
        "Apple IIgs super hi-res screens, packed, 3200-colour and Apple Preferred Format\n"
        "pictures, Apple IIgs QuickDraw II fonts and ProDOS packed hi-res and double hi-res\n"
        "screens by content, .font and .fnt; on a disk also Print Shop clip art, told by the\n"
        "catalog), applies the options' commands and writes OUT with the command its\n"
        "extension names:\n"
        "  .gr                 Ablage/Grafik sichern unter… (the colour graphic)\n"
        "  .png .bmp .tif      Ablage/Grafik exportieren…\n"
        "  .hgr .dhr           Ablage/Apple II HGR sichern unter…, …/Apple II Double-HGR sichern unter…\n"
        "  .font               Ablage/Font sichern unter… (a font opened, or made with --glyphs)\n"
        "  .bdf .psf           Ablage/Font exportieren…\n"
        "  --format F          Transformieren: mono-white \"Monochrom (weiß)\", mono-black \"Monochrom\n"
        "                      (schwarz)\", mono-threshold \"Monochrom (Schwellwert)\", 16 \"16 Farben\",\n"
        "                      grey \"Graustufen\", agrey \"aGraustufen\", rgb \"RGB Farben\",\n"
        "                      argb \"aRGB Farben\", green-grey \"Grün/Grau --> aGraustufen\"\n"
        "  --dither D          with --format mono-threshold or 16: the dithered item, D is fs\n"
        "                      (Floyd-Steinberg), atkinson or ordered (geordnet)\n"
        "  --glyphs N          for a font OUT: \"7 Bit x 96\", \"7 Bit x 128\" or \"8 Bit x 256 Font aus\n"
        "                      Grafik erzeugen\" from the monochrome graphic\n"
        "  --compress C        for a .gr OUT: none \"Alle entfernen\", pack \"Grafik Packen\", rle \"Grafik\n"
        "                      RLE komprimieren\", lzw \"Grafik LZW komprimieren\", best \"Optimieren\"\n"
        "  --display M         the monitor Apple II pictures are shown and written for, chosen\n"
        "                      before IN opens: rgb \"Monitor/RGB-Monitor\" (the 16 colours in 4-dot\n"
        "                      cells) or composite \"Monitor/Composite-Monitor (NTSC)\" (every dot,\n"
        "                      its colour from its neighbours; the aRGB graphic shows the screen so)\n"
        "IN may be DISK::NAME, a file on an Apple II disk image (.do, .dsk, .po, .2mg, 140 or\n"
        "800 KB, DOS 3.3 or ProDOS) or ShrinkIt archive (.shk, .sdk, .bxy); OUT may be\n"
        "DISK::NAME.hgr or DISK::NAME.dhr, a screen written onto a disk image (a new one when\n"
        "DISK does not exist: DOS 3.3 for .do and .dsk, ProDOS 140 KB for .po, 800 KB for\n"
        ".2mg). info DISK lists the files of a disk image or archive.\n"
        "Pictures are told by their content, whatever their name: PNG (libpng), JPEG\n"
        "(libjpeg-turbo), GIF (giflib), WebP (libwebp), HEIC and AVIF (libheif), JPEG XL\n"
        "(libjxl), TIFF (libtiff), and by readers of our own PSD, BMP, PAM, QOI, Sun raster,\n"
        "SGI, IFF ILBM, ICO and CUR, PCX, MacPaint and Targa; colour profiles through\n"
        "Little CMS. JPEG and TIFF photos are turned upright as their orientation tag says;\n"
        "super hi-res and IFF pictures are shown with the shape of their pixels.\n"
        "info prints window 0's text after opening FILE, after \"Grafik Analysieren\" (--analyse)\n"
        "and after \"Optimieren\" (--benchmark). Both exit with 0 when done, 1 when IN cannot be\n"
        "read or OUT cannot be written (the message on standard error, no OUT left behind),\n"
        "2 for a usage error.\n"
        "--memory SIZE (also in the batch mode) sets the memory budget: a step (decoding a\n"
        "picture, removing compression layers, a conversion or transform) that would need more\n"
        "is refused before it allocates, with status 1 on the command line. SIZE is bytes or a\n"
        "number with K, M or G (binary units), e.g. 512M or 2G. Without it the budget is\n"
        "RASTERBENCH_MEMORY, else half the physical memory, at least 256M and at most 8G.\n"
        "\n"
        "Batch mode (--headless) runs the program without a display. The steps run in the\n"
        "order given, each after the program has finished the one before:\n"
        "  --open PATH         open a file as if it were dropped on the program\n"
        "  --menu MENU/ITEM    choose an item of the menu bar (the list below): the program's\n"
        "                      commands and the runtime's own items alike; an item that\n"
        "                      quits the application ends the batch there\n"
        "  --answer TEXT       the answer to the next file panel (empty: cancel)\n"
        "  --keys TEXT         type TEXT (\\r Return, \\e Escape, \\xHH a character, \\\\ a backslash)\n"
        "When the program waits for a key that no step gives (a line input, a key wait,\n"
        "output paused with Ctrl-S), the batch types Escape after 200 ms of waiting and\n"
        "says so in the log.\n"
        "At the end:\n"
        "  --screen FILE       write the text of window 0 to FILE\n"
        "  --snapshot DIR      write every program window as DIR/window-N.png\n"
        "\n"
        "Menu items:\n";
    // Without the interface file the batch can choose nothing; the program's
    // own commands are listed all the same, as the desktop would show them.
    for (const std::string& command : InboundMenuCommands(InterfacePath())) text += "  " + command + "\n";
    return text;
}

int RasterbenchBatchMain(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    BatchOptions options;
    std::string error;
    if (!ParseBatchArguments(arguments, options, error)) {
        std::fprintf(stderr, "rasterbench: %s\n", error.c_str());
        std::fprintf(stderr,
                     "usage: rasterbench --headless [--open PATH] [--menu \"MENU/ITEM\"] [--answer TEXT] [--keys TEXT]"
                     " [--screen FILE] [--snapshot DIR] [--memory SIZE] ...\n");
        std::fflush(stderr);
        std::_Exit(2);
    }
    if (options.MemoryBudget > 0) setmemorybudget(options.MemoryBudget);
    // Long commands tell on the terminal what they are doing; a standard
    // error that goes to a file or a pipe gets only the log.
    InboundProgressToTerminal(isatty(STDERR_FILENO) == 1);
    // Files that cannot be written were reported in the log; the batch
    // itself ran to its end, which the status tells.
    RunBatch(options);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

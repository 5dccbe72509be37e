#pragma once
// Rasterbench, the converter, compressor and analyser of graphics and bitmap
// fonts that runs on the Pictoframe runtime. RasterbenchMain is the program's
// main routine: the runtime starts it on the program thread, it sets up its
// windows and then serves file-open and menu events for ever.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/inbound_values.h"
#include "app/shared_graphic.h"
#include "codecs/apple2_volume.h"
#include "graphics/graphic.h"
#include "graphics/reduce.h"
#include "records/font.h"

// The main routine of the program thread. Returns only when a stop was
// requested through RasterbenchRequestStop (a seam for the batch mode and the
// tests; on the desktop it never returns).
void RasterbenchMain();

// Handles the menu event just taken out into t_CurrentMenuEvent.
void PictoframeMenu();

// Logs the menu line and runs the command of that menu and item; unknown
// menus and items do nothing more. PictoframeMenu calls it with the titles
// of t_CurrentMenuEvent.
void RasterbenchDispatchMenu(const std::string& menuTitle, const std::string& itemTitle);
// True when the program has a command for that menu and item.
bool RasterbenchMenuItemExists(const std::string& menuTitle, const std::string& itemTitle);
// Every command of the menu table as "Menu/Item", menus and items in the
// table's (alphabetical) order: what a menu choice and the batch mode's
// --menu dispatch on, so the list is complete by construction.
std::vector<std::string> RasterbenchMenuCommands();

// The program's version times 100 (113 means 1.13).
inline constexpr int64_t kRasterbenchVersion = 113;

// Handles a file opened from the desktop, the batch mode or the command
// line: by the extension of its path when a command reads it, otherwise by
// its content as a picture or an Apple II picture; any other file gets its
// line in the text window (program thread).
void DispatchOpenedFile(const std::string& path);
// Prints in the text window that a file handed over from the desktop cannot
// be opened: it does not exist, or no command reads its type (program thread).
void ReportUnopenedFile(const std::string& path, bool exists);

// The display routines every command ends with.
void ShowGraphics(const std::string& operation, int64_t milliseconds);
void PrintGraphicInfo(const g_Graphic& graphic, int64_t milliseconds);
void NewGraphic();
void TransformGraphics(const std::function<g_Graphic(const g_Graphic&)>& operation, const std::string& title);
void TransformFont(const std::function<t_Font(const t_Font&)>& operation, const std::string& title);

// Load and import commands.
void OpenGraphic(const std::string& path);
void PasteGraphic();
void CopyGraphic();
void ConvertBitmap(const std::string& path);
void ConvertImage(const std::string& path);
void ConvertApple2Graphic();
// The Apple II picture command for a known path (a file opened from the
// desktop by its extension .hgr or .dhr).
void ConvertApple2File(const std::string& path);
// Opens a font file of ours, or an Apple IIgs font (told by its content).
void OpenFont(const std::string& path);
// Opens an Apple IIgs QuickDraw II font: its proportional glyphs placed in
// cells of one size, shown on the font sheet as our fonts are.
void OpenQuickDrawFont(const std::string& path);
// Opens Print Shop clip art (88 x 52, shown at 2 x 3), monochrome or in
// colour; what the file is only a disk's catalog tells.
void OpenPrintShopPicture(const std::string& path, bool colour);
void ConvertApple2Font(const std::string& path);
void ShowApple2Picture(const ByteArray& data);
void SwapApple2Banks();
// Chooses the monitor Apple II screens are shown and written for (the
// "Monitor" menu, with its check marks): RGB (false) or composite (true).
// The choice is kept as the preference "apple2/display" ("rgb" or
// "composite") for the next launch.
void ChooseApple2Display(bool composite);
// Takes up the monitor kept by the last ChooseApple2Display, at start-up:
// "composite" chooses the composite monitor and moves the check mark,
// without a line in the text window; anything else keeps RGB.
void RestoreApple2Display();
void ShowFontSheet(const t_Font& font, const std::string& name, const std::string& operation);

// Apple II disk images (DOS 3.3, ProDOS, .2mg) and ShrinkIt archives.
// Whether the bytes of the file at path are an image that opens.
bool IsDiskImageFile(const std::string& path, const ByteArray& data);
// Lists the image's files in the text window with what each can become,
// asks for a number with a line input and opens that file as a loose file
// would open, under its own name.
void OpenDiskImage(const std::string& path);
// The listing alone; false (and the reason in the text window) when the
// image cannot be opened.
bool ListDiskImage(const std::string& path);
// Opens the file name (compared without regard to case) of the image
// without asking; true when a graphic or font was loaded.
bool OpenDiskImageEntry(const std::string& path, const std::string& name);
// Writes the colour graphic as a hi-res or double hi-res screen named name
// onto the image at path, or onto a new blank disk of the kind blank when
// there is no file yet; the image is replaced only once the whole new one
// is written. True when saved.
bool SaveApple2ToDiskImage(const std::string& path, const std::string& name, bool doubleHires, VolumeBlank blank);
// The menu command: asks for the kind of screen, the image, the kind of a
// new disk and the name on the disk.
void SaveApple2ToDisk();

// Font and save commands.
void FontFromGraphic(const std::string& text, const std::function<t_Font(const g_Graphic&)>& generator);
void SaveGraphicAs();
void SaveMonochromeGraphicAs();
void SaveFontAs();
void SaveApple2HiresAs();
void SaveApple2DoubleHiresAs();

// Export commands: copies in the formats other programs read.
void ExportGraphic();
void ExportMonochromeGraphic();
void ExportFont();

// What the save and export commands do once their save panel has given
// the path: the same writing, reports and titles, for a path known before
// (the command line's convert). Each does nothing when the program holds
// nothing of its kind, as the commands ask nothing then.
void SaveGraphicTo(const std::string& path);
void SaveFontTo(const std::string& path);
void SaveApple2To(const std::string& path, bool doubleHires);
void ExportGraphicTo(const std::string& path);
void ExportFontTo(const std::string& path);

// The bytes those commands write, made in memory from the graphic or font
// alone (the commands above write exactly these). Each is empty, after a
// log line where a writer gives one, when there is nothing to write; the
// command then reports a failed save and the file that was there stays.
// The graphic file ("Grafik sichern unter…") with the graphic's layers; empty
// for a graphic wider or higher than 65535 pixels, whose sizes the file's
// fields cannot hold.
ByteArray GraphicFileBytes(const g_Graphic& graphic);
// The picture file ("Grafik exportieren…") of the kind the extension names,
// PNG (also for no extension), BMP or TIFF (tif, tiff), and that kind's name
// in kind; another extension logs command + ": Unknown file type .EXT".
ByteArray PictureFileBytes(const g_Graphic& graphic, const std::string& extension, std::string& kind,
                           const std::string& command = "ExportGraphic");
// The Apple II screen (8192 bytes hi-res, 16384 double hi-res) showing the
// graphic on the RGB monitor (double hi-res by Floyd-Steinberg, hi-res dot by
// dot for the monitor's cells) or, with composite, on the composite monitor
// (dot by dot); shown is the 16-colour graphic the screen shows, which the
// save describes.
ByteArray Apple2ScreenBytes(const g_Graphic& graphic, bool doubleHires, bool composite, g_Graphic& shown);
// The font file ("Font sichern unter…"): the font under its LZW layer.
ByteArray FontFileBytes(const t_Font& font);
// The font export ("Font exportieren…") of the kind the extension names: BDF
// (also for no extension; family names the font), PSF2 (psf, psfu) or the
// PNG glyph sheet (png), and that kind's name in kind.
ByteArray FontExportBytes(const t_Font& font, const std::string& extension, const std::string& family,
                          std::string& kind);

// Edit and transform commands.
void ChangeFormat(int64_t destination);
void ChangeFormatDithered(int64_t destination, g_Dither dither);
void CropGraphics();
void RemoveAllCompressions();
void ChangeWindowSize(int64_t window, int64_t width, int64_t height);

// Benchmark and analysis.
void CompressionBenchmark();
void AnalyseGraphic();

// Undo and redo ("Bearbeiten/Widerrufen", "Bearbeiten/Wiederholen"): take
// the last step back or do it again, show the graphics and say which step.
void UndoStep();
void RedoStep();
// Runs a command that may change the graphics or the font; when it changed
// the program's state, the change becomes a step under name that can be
// undone. Commands that run inside a recorded one are not recorded again.
void RecordedStep(const std::string& name, const std::function<void()>& command);
// The budget of the undo history in bytes (at start the size of the
// emulated memory); 0 turns the history off and drops its steps (the
// command line, which has no one to undo, sets it). Program thread.
void SetHistoryBudget(int64_t bytes);
int64_t HistoryBudget();
// Greys the menu items that have nothing to act on (no graphic, no font,
// nothing to undo or redo) and enables the others; only changes go to the
// desktop. The event loop calls it after every event.
void UpdateMenuStates();

// --- Application state (program thread only) -------------------------------
// The graphics of windows 2, 1 and 3, the current font, the file name the
// save commands offer and the titles of windows 1, 2 and 3.
// The three graphics share one record while they are the same (after an
// import, and after a command that gives all three the same result), and
// a copy of the state (the undo history's steps) shares them too: see
// app/shared_graphic.h.
struct RasterbenchState {
    SharedGraphic monochromeGraphic;
    SharedGraphic colorGraphic;
    SharedGraphic argbGraphic;
    t_Font currentFont;
    std::string currentFileName;
    // The screen bytes of the last double hi-res picture and the bank order
    // it is shown in, for "Double-HGR Bänke tauschen"; empty before one.
    ByteArray apple2Screen;
    bool apple2AuxFirst = false;
    // The titles the program gave windows 1, 2 and 3 (index 0, 1, 2), so
    // that an undone step shows its file's name again.
    std::array<std::string, 3> graphicTitles;
    // The monitor Apple II screens are shown and written for: false RGB,
    // true composite (NTSC). It stays for the whole session ("Neu" keeps it).
    bool apple2Composite = false;
};
RasterbenchState& RasterbenchData();

// The two built-in fonts, loaded from the resources on first use.
const t_Font& RegularFont();
const t_Font& BoldFont();

// --- Outcome of commands ------------------------------------------------------
// CommandOutcome (app/inbound_values.h) holds what the commands did.
// Starts a new outcome record (program thread, between commands).
void BeginCommandOutcome();
// The record of the commands since BeginCommandOutcome (program thread).
CommandOutcome TakeCommandOutcome();

// --- Seams for the batch mode and the tests ----------------------------------
// The notice line the banner and the title of window 0 show.
extern const char* const kRasterbenchNotice;

// Milliseconds of the platform's absolute time, the clock of every duration
// the program prints. Tests replace it (before the program starts) with a
// clock that stands still, so that printed durations are 0.
extern std::atomic<int64_t (*)()> RasterbenchClock;
int64_t RasterbenchNowMs();

// True when long commands print their progress on standard error: set by
// the batch mode when standard error is a terminal.
extern std::atomic<bool> RasterbenchProgressToTerminal;

// True for a process that shows nothing (the command line's convert and
// info): the start-up leaves out what only a person looking at the windows
// or reading the log would see, the banner in window 0 (every command that
// opens a file clears the window first) and the memory overview in the
// log. Set before the program starts; false on the desktop and in the
// batch mode, whose windows and screen files show the banner.
extern std::atomic<bool> RasterbenchShowsNothing;

// How long the event loop sleeps when both of its queues are empty, in
// milliseconds: 10 on the desktop; the batch mode, which waits for idle
// passes after every step, sets 1 before the program starts.
extern std::atomic<int> RasterbenchIdleSleepMs;

// Counts the passes of the event loop that found both of its queues empty.
// The batch runner waits for it to advance twice after it queued an event:
// the second pass began after the first, which began after the event was
// queued, so the event has been handled completely.
int64_t RasterbenchIdlePasses();
// True once the loop has been entered (the start-up is finished).
bool RasterbenchRunning();
// Queues a procedure that the loop runs on the program thread, before any
// file or menu event (a seam for tests that must act on the program's own
// thread).
void RasterbenchPostCall(std::function<void()> call);
// Asks the loop to return from RasterbenchMain at its next idle pass.
void RasterbenchRequestStop();
// True after RasterbenchMain has returned.
bool RasterbenchStopped();
// Clears the stop and running flags before a new start in the same process.
void RasterbenchResetFlags();

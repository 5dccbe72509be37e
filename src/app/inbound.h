#pragma once
// The way in for the front ends: the desktop shell, the batch mode and the
// command line hand the program what the user does (documents to open,
// keys, clicks, menu choices, panel answers, the application coming to the
// front) and take from it what they show and report (a window's picture,
// the view requests, the text window's lines, what a command did, how a
// conversion ended) through these routines alone, as values, never through
// the runtime's window records or event queues. The view geometry the shell computes with (zoom, scroll,
// arrangement) is the runtime's, and is handed over with its types.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/inbound_values.h"
#include "seam/platform.h"
#include "tools/bytes.h"
#include "windows/window_arrange.h"
#include "windows/window_view.h"

// --- The interface description (interface.json) -----------------------------------

struct InterfaceItem {
    std::string Title;
    bool Separator = false;
    bool Checkable = false;  // the item has a check mark the program sets and takes away
    bool Checked = false;    // its first state
    std::string Key;         // key equivalent in Qt's portable text ("Ctrl+O"); empty when none
    bool Quit = false;       // the item ends the application
    int64_t Tag = 0;
};

struct InterfaceMenu {
    std::string Title;
    std::vector<InterfaceItem> Items;
};

struct InterfaceWindow {
    int64_t Number = -1;  // 0..7 the program's graphic windows, 8..12 the named ones
    std::string Title;
    double Width = 640;  // points of the content area
    double Height = 428;
};

struct InterfaceDocumentType {
    std::string Name;
    std::string Mime;
    std::vector<std::string> Extensions;
};

struct InterfaceDescription {
    std::string Application = "Rasterbench";
    std::vector<InterfaceMenu> Menus;      // in the order of the file; menus without a title are left out
    std::vector<InterfaceWindow> Windows;  // every number 0..12 once, in the order of the file
    std::vector<InterfaceDocumentType> DocumentTypes;
};

// Reads the interface file at path. False, with the reason in error (one
// line, beginning "the interface file PATH"), when the file cannot be read,
// is larger than 4 MiB, is no JSON, has no list of windows or of menus, has
// a window number outside 0..12 or twice, or lacks one.
bool InboundReadInterface(const std::string& path, InterfaceDescription& description, std::string& error);

// --- Launch and end ------------------------------------------------------------------

// Sets up the runtime's tables and measures the title bar, then starts
// program on the program thread (with a 1 GiB stack); after the runtime's
// 10 ms start pause, which a process that shows nothing (the command line)
// leaves out.
void InboundLaunch(std::function<void()> program);

// The application has finished launching (the program may ask).
void InboundLaunchFinished();

// The application ends: the program's termination procedure runs.
void InboundTerminate();

// The application came to the front (true) or left it.
void InboundApplicationActive(bool active);

// --- Documents -----------------------------------------------------------------------

// Hands a file to the program, which opens it by its extension or its
// content, as a file dropped on the application. False for an empty path.
bool InboundOpenDocument(const std::string& path);

// --- Input ---------------------------------------------------------------------------

// Whether program window n (0..7) takes keys and clicks: false while it is
// not set up (then operation logs that it is not initialized) or while the
// program ignores its events.
bool InboundWindowTakesInput(uint8_t n, const char* operation);

// A key typed in program window n, or a click in it at (x, y) in the
// window's coordinates (from its bottom left); call them only when the
// window takes input.
void InboundKey(uint8_t n, const PlatformKeyEvent& key);
void InboundMouse(uint8_t n, const PlatformMouseEvent& event);

// The state of the keys and buttons the program asks for while it runs.
void InboundModifiers(uint64_t flags);
void InboundKeyDown(bool down);
void InboundMouseButtons(bool left, bool right);

// Whether the program waits for a typed line.
bool InboundLineInputWaiting();

// An item of the menu bar was chosen.
void InboundMenuChosen(const PlatformMenuItem& item);

// The close box of a window was clicked.
void InboundCloseBox(PlatformWindow window);

// --- What the front ends show --------------------------------------------------------

// The picture of program window n (0..7) to paint, and the graphic the
// window shows whole (when it does). Nothing before the runtime is ready.
struct InboundPicture {
    std::optional<PlatformPicture> Picture;  // none when the window has none
    t_ViewSource Source;
};
std::optional<InboundPicture> InboundWindowPicture(uint8_t n);

// Shows program window n through the runtime, which makes its picture
// again; false when the runtime does not know the window yet.
bool InboundShowWindow(uint8_t n);

// The text cells of program window n: columns and lines, 0 when it has no
// text or the runtime is not ready.
void InboundTextCells(uint8_t n, double& columns, double& lines);

// The serial number of the view requests (it changes with each new one)
// and the requests themselves, taken once.
uint64_t InboundViewSerial();
std::vector<t_ViewRequest> InboundTakeViewRequests();

// --- The program ---------------------------------------------------------------------

// The Rasterbench program's main routine, for InboundLaunch: it sets up the
// program's windows on the program thread and serves their events for ever.
void InboundProgramMain();

// The program's version times 100 (113 means 1.13).
int64_t InboundProgramVersion();

// Every menu command "MENU/ITEM" that can be chosen: the items of the
// interface file's menu bar at path (the runtime's own items too), in
// order, or the program's command table when the file cannot be read.
std::vector<std::string> InboundMenuCommands(const std::string& interfacePath);

// Whether long commands tell their progress on standard error (a terminal).
void InboundProgressToTerminal(bool on);

// Tells in the text window that a file handed over from the desktop cannot
// be opened: it does not exist (exists false), or no command reads its
// type. The program prints it on its own thread; this returns at once.
void InboundReportUnopenedFile(const std::string& path, bool exists);

// --- The batch program (the batch mode and the command line) -----------------------

// Installs the headless platform of the batch mode, its menu bar read from
// the interface file at interfacePath, and starts the program on it once
// per process, without waiting (the same start-up as on the desktop). A
// process that shows nothing (showsNothing) has the main thread's work run
// on the thread that hands it over and starts without banner; the first
// call decides, later calls do nothing.
void InboundLaunchBatch(const std::string& interfacePath, bool showsNothing);

// True once the program has entered its event loop.
bool InboundProgramRunning();

// How many passes of the program's event loop found both of its queues
// empty. A front end that waits for two more passes after it queued an
// event knows that the event has been handled.
int64_t InboundIdlePasses();

// The item of the batch program's menu bar with these titles; none for a
// separator or titles the menu bar does not hold.
std::optional<PlatformMenuItem> InboundFindMenuItem(const std::string& menuTitle, const std::string& itemTitle);

// Whether "MENU/ITEM" is an item that ends the application.
bool InboundMenuItemQuits(const std::string& command);

// Queues the answer to the next open or save panel of the batch program:
// the path it gives, or, when empty, a cancel.
void InboundQueuePanelAnswer(const std::string& answer);

// Starts and takes the outcome record of the commands (CommandOutcome)
// on the program thread, between its commands; both wait for that.
void InboundBeginOutcome();
CommandOutcome InboundTakeOutcome();

// What the program waits for at this moment, for a front end that types
// for the user: whether key events are queued still, the kind of key wait
// the program thread sleeps in, and how many of its 10 ms key-wait steps
// it has slept since the process began (they count only while it really
// sleeps for a key, however slowly the machine runs).
enum class InboundWait { None, Key, LineInput, Pause };
struct InboundKeyWait {
    bool EventsQueued = false;
    InboundWait Wait = InboundWait::None;
    int64_t Steps = 0;
};
InboundKeyWait InboundKeyWaitNow();

// Types text as keys, one key event per character, as the keyboard does.
void InboundTypeText(const std::string& text);

// The text of program window n (0..7) as its lines: trailing blanks and
// trailing empty lines removed, at least one line (empty for an empty
// window).
std::vector<std::string> InboundTextLines(uint8_t n);

// The pictures of the set-up program windows, each as the bytes of a PNG
// file (empty when it could not be made), in window order; windows without
// a picture are left out.
struct InboundSnapshot {
    uint8_t Window = 0;
    ByteArray Png;
};
std::vector<InboundSnapshot> InboundWindowSnapshots();

// Runs one conversion of the command line on the program thread, the
// steps one after the other as one call of its loop, and waits for its
// end: the monitor command, opening In (a disk image is listed for info and
// refused for convert), then for info the analyses, for convert the
// commands and the save command's routine writing Out. The undo history is
// off meanwhile. The batch program must have been launched.
ConversionResult InboundRunConversion(const ConversionSteps& steps);

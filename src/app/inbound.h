#pragma once
// The way in for the front ends: the desktop shell, the batch mode and the
// command line hand the program what the user does (documents to open,
// keys, clicks, menu choices, the application coming to the front) and take
// from it what they show (a window's picture, the view requests) through
// these routines alone, never through the runtime's window records or
// event queues. The view geometry the shell computes with (zoom, scroll,
// arrangement) is the runtime's, and is handed over with its types.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "seam/platform.h"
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
// program on the program thread (with a 1 GiB stack).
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

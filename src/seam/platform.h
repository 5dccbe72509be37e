#pragma once
// The one seam between the runtime and a desktop. The runtime, the tool
// library and the program call only this interface; the Qt front end
// (desktop/qt) and the headless, in-memory implementation
// (platform/headless, for tests and batch runs) implement it.
//
// Exactly one implementation is installed per process, before the program
// thread starts; it lives until the process ends.
//
// Threads. The calls in the section "Main thread and background work", the
// pasteboard, sound and application facts may be made from any thread. Every
// other call touches interface objects and must be made on the main thread;
// the runtime hands such work over with runOnMainSync / runOnMainAsync.
//
// Geometry. All frames are in points with the origin at the bottom left of
// the screen (a window's frame includes its title bar); a view's origin is
// relative to its window's content area, also from the bottom left.
//
// Picture decoding is not part of this class: the free functions of
// codecs/picture_decode.h turn a picture file's bytes into a
// PlatformPicture (both implementations use the same decoder).

#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <string>
#include <vector>

// A picture as the desktop holds it: 32-bit pixels, alpha in the highest
// byte, then red, green, blue (0xAARRGGBB), colour premultiplied by alpha,
// rows from the top, no padding between rows. Making a platform picture
// from 32-bit pixels is filling this record.
struct PlatformPicture {
    int64_t Width = 0;
    int64_t Height = 0;
    std::vector<uint32_t> Pixels;  // Width * Height entries
};

// Opaque references to interface objects. Id 0 is "none" (a missing outlet);
// the values mean something only to the platform that handed them out.
struct PlatformWindow {
    uint64_t Id = 0;
    explicit operator bool() const { return Id != 0; }
    bool operator==(const PlatformWindow&) const = default;
};
struct PlatformView {
    uint64_t Id = 0;
    explicit operator bool() const { return Id != 0; }
    bool operator==(const PlatformView&) const = default;
};

struct PlatformRect {
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;
    bool operator==(const PlatformRect&) const = default;
};

// The named windows of the interface; the values are their window numbers.
enum class PlatformNamedWindow : int {
    Pasteboard = 8,
    VirtualPrinter = 9,
    SystemConsole = 10,
    Preferences = 11,
    Main = 12,
};

// The three text windows (pasteboard, virtual printer, system console) each
// hold a scroll view with a text view; printer and console also a one-line
// ruler field above it. The values are their window numbers.
enum class PlatformTextWindow : int {
    Pasteboard = 8,
    VirtualPrinter = 9,
    SystemConsole = 10,
};

// Window style masks.
inline constexpr int64_t kPlatformStyleBorderless = 0;
inline constexpr int64_t kPlatformStyleTitled = 7;  // titled, closable, miniaturizable

// Modifier flags of key and mouse input, with these bit positions whatever
// the desktop's own values are.
inline constexpr uint64_t kPlatformModCapsLock = 1ull << 16;
inline constexpr uint64_t kPlatformModShift = 1ull << 17;
inline constexpr uint64_t kPlatformModControl = 1ull << 18;
inline constexpr uint64_t kPlatformModOption = 1ull << 19;
inline constexpr uint64_t kPlatformModCommand = 1ull << 20;
inline constexpr uint64_t kPlatformModNumericPad = 1ull << 21;
inline constexpr uint64_t kPlatformModHelp = 1ull << 22;
inline constexpr uint64_t kPlatformModFunction = 1ull << 23;

// A key press as the views receive it.
struct PlatformKeyEvent {
    int64_t KeyCode = 0;         // hardware key code (the desktop's virtual key codes)
    std::string Characters;      // the characters the key produced, UTF-8; empty for a dead key
    uint64_t ModifierFlags = 0;  // kPlatformMod* bits
};

// A mouse press as the views receive it.
struct PlatformMouseEvent {
    uint64_t PressedButtons = 0;  // bit 0 left, bit 1 right, further bits further buttons
    uint64_t ModifierFlags = 0;   // kPlatformMod* bits
    double X = 0;                 // location in the window, points from the left
    double Y = 0;                 // location in the window, points from the bottom
};

// A menu item as the menu bar holds it and as a menu choice reports it.
struct PlatformMenuItem {
    std::string Title;  // empty for a separator
    int64_t Tag = 0;
    std::string KeyEquivalent;  // UTF-8, empty when none
    uint64_t KeyModifiers = 0;  // key-equivalent modifier mask (command is bit 20)
    bool Separator = false;
    bool Checked = false;   // the item shows a check mark
    bool HasMenu = false;   // false for an item that belongs to no menu
    std::string MenuTitle;  // title of the menu that holds the item
    bool Enabled = true;    // false: greyed out, the desktop does not let it be chosen
};

struct OpenPanelRequest {
    std::string Title;
    std::string Message;
    std::string Prompt;                  // label of the confirming button
    std::vector<std::string> FileTypes;  // extensions without dots; empty: every file
    bool AllowsMultipleSelection = false;
    bool CanChooseFiles = true;
    bool CanChooseDirectories = false;
    bool ResolvesAliases = true;
};

struct SavePanelRequest {
    std::string Title;
    std::string Message;
    std::string Prompt;          // "Sichern"
    std::string NameFieldLabel;  // "Sichern unter:"
    std::string NameField;       // the proposed file name
    std::vector<std::string> FileTypes;
    bool AllowsOtherFileTypes = true;
    bool CanCreateDirectories = true;
    bool CanSelectHiddenExtension = false;
    bool ExtensionHidden = false;
};

// What a panel answered. Items are absolute paths or "file://" URLs (with
// percent escapes), as the desktop delivers them; the tool library turns
// them into plain paths.
struct PanelAnswer {
    bool Ok = false;                 // the user confirmed
    std::vector<std::string> Items;  // in the panel's order
};

struct PlatformSound {
    uint64_t Id = 0;  // 0: not available
    explicit operator bool() const { return Id != 0; }
};

class Platform {
public:
    virtual ~Platform() = default;

    // --- Main thread and background work (any thread) --------------------
    // True when the caller runs on the platform's main (interface) thread.
    virtual bool isMainThread() const = 0;
    // Runs work on the main thread and waits for it; runs it directly when
    // the caller is the main thread.
    virtual void runOnMainSync(const std::function<void()>& work) = 0;
    // Queues work for the main thread and returns at once.
    virtual void runOnMainAsync(std::function<void()> work) = 0;
    // Starts work on a background thread of its own and returns at once.
    virtual void startBackground(std::function<void()> work) = 0;

    // --- Pasteboard (any thread) ------------------------------------------
    virtual std::optional<PlatformPicture> pasteboardPicture() = 0;
    virtual void setPasteboardPicture(const PlatformPicture& picture) = 0;
    // The plain-text content; empty when the pasteboard holds no text.
    virtual std::string pasteboardText() = 0;
    virtual void setPasteboardText(const std::string& text) = 0;
    // Removes everything from the pasteboard.
    virtual void clearPasteboard() = 0;

    // --- Application facts (any thread) ----------------------------------
    // Full path of the application (bundle folder or executable file).
    virtual std::string applicationPath() const = 0;
    // Folder of the shipped resources (fonts, sound, interface file),
    // ending in "/".
    virtual std::string resourcesPath() const = 0;
    // The application's name as the desktop shows it.
    virtual std::string applicationName() const = 0;
    // The user's desktop folder, "~" expanded, without a final "/".
    virtual std::string desktopPath() const = 0;

    // --- Preferences (any thread) --------------------------------------------
    // The user's lasting choices by key ("apple2/display"), as text. The
    // desktop keeps them for the next launch in the user's configuration
    // folder; the headless platform keeps them in memory only, so that the
    // tests, the batch mode and the command line never depend on a user's
    // file. Empty for a key that holds nothing.
    virtual std::string preference(const std::string& key) = 0;
    // Keeps the value under the key; false when it could not be kept for
    // the next launch (the value then still holds for this one).
    virtual bool setPreference(const std::string& key, const std::string& value) = 0;

    // --- Outlets (main thread) ---------------------------------------------
    // The content view of program window n (0 ... 7); none for a missing one.
    virtual PlatformView programView(int n) = 0;
    // The window that contains a view; none when the view is in no window.
    virtual PlatformWindow windowOfView(PlatformView view) = 0;
    // A named window; none for a missing outlet.
    virtual PlatformWindow namedWindow(PlatformNamedWindow which) = 0;
    // The application's current main window (the front document window);
    // none when it has none.
    virtual PlatformWindow mainWindow() = 0;

    // --- Windows (main thread) ----------------------------------------------
    virtual PlatformRect windowFrame(PlatformWindow window) = 0;
    // Sets the frame; display true redraws the window at once.
    virtual void setWindowFrame(PlatformWindow window, const PlatformRect& frame, bool display) = 0;
    virtual std::string windowTitle(PlatformWindow window) = 0;
    virtual void setWindowTitle(PlatformWindow window, const std::string& title) = 0;
    virtual int64_t windowStyle(PlatformWindow window) = 0;
    virtual void setWindowStyle(PlatformWindow window, int64_t styleMask) = 0;
    virtual bool windowVisible(PlatformWindow window) = 0;
    // Shows the window in front of the others.
    virtual void orderFront(PlatformWindow window) = 0;
    // Hides the window.
    virtual void orderOut(PlatformWindow window) = 0;
    // Makes the window the key window and shows it in front.
    virtual void makeKeyAndOrderFront(PlatformWindow window) = 0;
    // The background colour around the view; components 0 ... 1.
    virtual void setWindowBackground(PlatformWindow window, double red, double green, double blue, double alpha) = 0;
    // The frame of the screen that shows the window; none when the window is
    // on no screen.
    virtual std::optional<PlatformRect> screenFrameOfWindow(PlatformWindow window) = 0;
    // The frame of the main screen.
    virtual PlatformRect mainScreenFrame() = 0;

    // --- Views (main thread) ---------------------------------------------------
    virtual PlatformRect viewFrame(PlatformView view) = 0;
    virtual void setViewSize(PlatformView view, double width, double height) = 0;
    virtual void setViewOrigin(PlatformView view, double x, double y) = 0;
    // Redraw later: the view is redrawn in the next display cycle.
    virtual void setNeedsDisplay(PlatformView view) = 0;
    // Redraw now: returns when the view has drawn its new picture.
    virtual void displayNow(PlatformView view) = 0;

    // --- Text windows 8, 9, 10 (main thread) ---------------------------------
    // Whether the text view outlet of the window exists.
    virtual bool hasTextView(PlatformTextWindow which) = 0;
    virtual std::string textViewText(PlatformTextWindow which) = 0;
    virtual void setTextViewText(PlatformTextWindow which, const std::string& text) = 0;
    // Plain text view: automatic quote substitution, link detection, dash
    // substitution, data detection and text replacement off; the font
    // "Menlo" (or the desktop's nearest fixed-width face) at the given size.
    virtual void configureTextView(PlatformTextWindow which, const std::string& fontName, double fontSize) = 0;
    virtual void setTextViewNeedsDisplay(PlatformTextWindow which) = 0;
    // Scrolls the text view so that its end is visible.
    virtual void scrollTextViewToEnd(PlatformTextWindow which) = 0;
    // The scroll view that encloses the text view; a frame of all 0 when missing.
    virtual PlatformRect scrollViewFrame(PlatformTextWindow which) = 0;
    virtual void setScrollViewFrame(PlatformTextWindow which, const PlatformRect& frame) = 0;
    // The ruler field above the text (printer and console only).
    virtual bool hasRuler(PlatformTextWindow which) = 0;
    virtual std::string rulerText(PlatformTextWindow which) = 0;
    virtual void setRulerText(PlatformTextWindow which, const std::string& text) = 0;
    virtual PlatformRect rulerFrame(PlatformTextWindow which) = 0;
    virtual void setRulerFrame(PlatformTextWindow which, const PlatformRect& frame) = 0;

    // --- Menu bar (main thread) -------------------------------------------------
    // Menus are named by the title of their item in the main menu bar.
    virtual bool hasMenu(const std::string& menuTitle) = 0;
    // The items of a menu in order; empty when there is no such menu.
    virtual std::vector<PlatformMenuItem> menuItems(const std::string& menuTitle) = 0;
    // Removes the item at the position (0-based); false when there is no such
    // menu or position.
    virtual bool removeMenuItem(const std::string& menuTitle, int64_t position) = 0;
    // Enables the first item with this title in the menu, or greys it out
    // (enabled false): a greyed item shows in the desktop's usual way and
    // neither a click nor its key equivalent chooses it. False when there is
    // no such menu or item.
    virtual bool setMenuItemEnabled(const std::string& menuTitle, const std::string& itemTitle, bool enabled) = 0;
    // Shows or takes away the check mark of the item at the position;
    // false when there is no such menu or position, or it is a separator.
    virtual bool setMenuItemChecked(const std::string& menuTitle, int64_t position, bool checked) = 0;

    // --- Panels (main thread; modal) ------------------------------------------------
    virtual PanelAnswer runOpenPanel(const OpenPanelRequest& request) = 0;
    virtual PanelAnswer runSavePanel(const SavePanelRequest& request) = 0;

    // --- Sound (any thread) ----------------------------------------------------------
    // Loads a sound shipped in the resources by file name; none when absent.
    virtual PlatformSound loadSound(const std::string& name) = 0;
    virtual bool soundIsPlaying(PlatformSound sound) = 0;
    virtual void playSound(PlatformSound sound) = 0;
    // The desktop's standard alert beep.
    virtual void beep() = 0;
};

// The installed platform. Installing replaces the previous one (tests
// install a fresh headless platform); the caller keeps ownership.
Platform& platform();
void installplatform(Platform* p);
bool platforminstalled();
// Counts installations, so that what is cached per platform can tell a new
// platform from an old one that happened to be built at the same address.
uint64_t platformgeneration();

// Runs work on the main thread of the installed platform and waits; runs it
// directly on the main thread. The result of work is handed back.
template <class F>
auto onmainsync(F&& work) -> decltype(work())
{
    Platform& p = platform();
    if (p.isMainThread()) return work();
    if constexpr (std::is_void_v<decltype(work())>) {
        p.runOnMainSync([&] { work(); });
    } else {
        std::optional<decltype(work())> result;
        p.runOnMainSync([&] { result.emplace(work()); });
        return std::move(*result);
    }
}

// Canonical Unicode composition (NFC) of UTF-8 text; invalid UTF-8 comes back
// unchanged.
std::string platformcomposecanonical(const std::string& text);

// Compatibility composition (NFKC) of UTF-8 text: besides what NFC does,
// ligatures, full-width and other compatibility forms become their plain
// letters ("\uFB01" gives "fi", a full-width "B" an ASCII "B"). Invalid
// UTF-8 comes back unchanged.
std::string platformcomposecompatible(const std::string& text);

// The byte offsets at which the extended grapheme clusters of UTF-8 text
// begin (the characters a reader sees: "e" with a combining accent, a flag
// made of two regional indicators, an emoji sequence joined by U+200D, a
// Hangul syllable of conjoining jamo), in increasing order; the first is 0,
// and the list is empty for the empty text. A byte that starts no
// well-formed UTF-8 sequence is a cluster of its own, one byte long.
std::vector<size_t> platformgraphemestarts(const std::string& text);

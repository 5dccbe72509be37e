#pragma once
// The desktop implementation of the platform interface on Qt 6 Widgets.
//
// The platform does not build the interface itself: the application shell
// creates the windows, views, text views and menus from the interface file
// and registers them in a QtInterface record, which this class then works
// on. Ids handed out to the runtime: program window n has window id n + 1
// and view id n + 1; named window k (8 ... 12) has window id k + 1.
//
// Geometry. The runtime speaks in points with the origin at the bottom left
// of the primary screen; Qt in device-independent pixels (the same unit)
// with the origin at the top left. A window's frame is the window's own
// geometry, with the menu bar that every window carries on Linux in the
// place of the title bar; the window manager's decoration lies outside it,
// as it is known only after a window has been shown and would otherwise
// make the same frame mean different sizes before and after. A window's
// "content area" is the widget below the menu bar. Views are placed in that content widget
// from its bottom left; their bottom-left frame is kept in the dynamic
// property "kpFrame" so that the content widget can keep them anchored at
// the bottom left when the window is resized (as a desktop without flipped
// coordinates would).

#include <QPointer>
#include <QRect>
#include <QString>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <map>
#include <mutex>

#include "seam/platform.h"

class QMenu;
class QAction;
class QPlainTextEdit;
class QLineEdit;

// What the shell registers. All pointers may be null (a missing outlet).
struct QtInterface {
    QPointer<QWidget> ProgramWindows[8];
    QPointer<QWidget> ProgramViews[8];
    // Named windows by window number - 8 (pasteboard, printer, console,
    // preferences, main).
    QPointer<QWidget> NamedWindows[5];
    // Text windows by window number - 8 (pasteboard, printer, console).
    QPointer<QPlainTextEdit> TextViews[3];
    QPointer<QLineEdit> Rulers[3];
    // The menus of the menu bar in order with their titles. The same QMenu
    // objects sit in the menu bar of every window.
    std::vector<std::pair<std::string, QPointer<QMenu>>> Menus;
};

// Properties of a menu item's QAction that the platform reads.
inline constexpr const char* kQtTagProperty = "kpTag";
inline constexpr const char* kQtKeyProperty = "kpKey";                    // key equivalent, UTF-8
inline constexpr const char* kQtModsProperty = "kpMods";                  // kPlatformMod* mask
inline constexpr const char* kQtFrameProperty = "kpFrame";                // QRectF, bottom-left frame in the parent
inline constexpr const char* kQtScalesItselfProperty = "kpScalesItself";  // bool, see qtscaledviewrect

// Where the desktop shows a window frame the program asks for, in Qt's
// top-left coordinates (device-independent pixels). area is the available
// area of the screen (without panels and docks), decoration the height the
// window manager adds above the frame for its title bar, bar the height of
// the menu bar at the top of the frame. The title bar is never placed
// outside the area: the frame moves as little as needed, down below the
// area's top edge, up so that title bar and menu bar stay above the area's
// bottom edge, and sideways so that the whole width lies inside where it
// can. A program window (scalable) larger than the area is made smaller
// around its content, keeping the menu bar's height, so that it fits; any
// other frame larger than the area keeps its size and its top left inside.
QRect qtplaceframe(const QRect& area, const QRect& wanted, int decoration, int bar, bool scalable);

// The rectangle in which a view with the frame `frame` (from the bottom left
// of a program content area of the size `program`) is shown when that area
// is shown `shown` large: scaled by one factor for both directions, so the
// aspect ratio is kept, and centred. A factor of one or more is cut down to
// a whole number of device pixels per program pixel (dpr device pixels per
// Qt pixel), which keeps the pixels crisp; a smaller one is used as it is.
// With wholePixels false the factor is used as it is: a view that scales its
// picture itself (the program views) keeps its pixels crisp on its own.
QRect qtscaledviewrect(const QSize& shown, const QSizeF& program, const QRectF& frame, double dpr,
                       bool wholePixels = true);

// Windows the user placed by hand. When the desktop arranges a window it
// notes the frame it gave it (qtnotearranged); what the window manager
// makes of that frame in the next two seconds is taken as the arranged
// frame too (qtnotegeometry, from the window's move and resize events). A
// window whose frame then differs from the arranged one has been moved or
// resized by the user; it counts as placed by hand from then on, also when
// the program gives it a new size (setWindowFrame keeps the mark), until it
// is arranged again.
void qtnotearranged(QWidget* window, const QRect& frame);
void qtnotegeometry(QWidget* window);
bool qtplacedbyhand(const QWidget* window);
// Keeps the mark of a window found placed by hand.
void qtnoteplacedbyhand(QWidget* window);

// The clipboard's text with the desktop's line ends: CR LF and CR become LF.
std::string qttextwithlinefeeds(const std::string& text);

// Text between the program (UTF-8 strings) and Qt (QString).
inline QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string ss(const QString& s) { return s.toUtf8().toStdString(); }

class QtPlatform : public Platform {
public:
    // Must be created on the thread that runs the QApplication.
    QtPlatform();
    ~QtPlatform() override;

    // Sets the interface objects (main thread).
    void setInterface(const QtInterface& ui);
    QtInterface& interface() { return ui_; }

    // --- Platform ---------------------------------------------------------------
    bool isMainThread() const override;
    void runOnMainSync(const std::function<void()>& work) override;
    void runOnMainAsync(std::function<void()> work) override;
    void startBackground(std::function<void()> work) override;

    std::optional<PlatformPicture> pasteboardPicture() override;
    void setPasteboardPicture(const PlatformPicture& picture) override;
    std::string pasteboardText() override;
    void setPasteboardText(const std::string& text) override;
    void clearPasteboard() override;

    // Kept in the INI file preferencesFile() names, one value a key.
    std::string preference(const std::string& key) override;
    bool setPreference(const std::string& key, const std::string& value) override;
    // $XDG_CONFIG_HOME/rasterbench/rasterbench.conf (~/.config when the
    // variable is not set), looked up at every call.
    static QString preferencesFile();

    std::string applicationPath() const override;
    std::string resourcesPath() const override;
    std::string applicationName() const override;
    std::string desktopPath() const override;

    PlatformView programView(int n) override;
    PlatformWindow windowOfView(PlatformView view) override;
    PlatformWindow namedWindow(PlatformNamedWindow which) override;
    PlatformWindow mainWindow() override;

    PlatformRect windowFrame(PlatformWindow window) override;
    void setWindowFrame(PlatformWindow window, const PlatformRect& frame, bool display) override;
    std::string windowTitle(PlatformWindow window) override;
    void setWindowTitle(PlatformWindow window, const std::string& title) override;
    int64_t windowStyle(PlatformWindow window) override;
    void setWindowStyle(PlatformWindow window, int64_t styleMask) override;
    bool windowVisible(PlatformWindow window) override;
    void orderFront(PlatformWindow window) override;
    void orderOut(PlatformWindow window) override;
    void makeKeyAndOrderFront(PlatformWindow window) override;
    void setWindowBackground(PlatformWindow window, double red, double green, double blue, double alpha) override;
    std::optional<PlatformRect> screenFrameOfWindow(PlatformWindow window) override;
    PlatformRect mainScreenFrame() override;

    PlatformRect viewFrame(PlatformView view) override;
    void setViewSize(PlatformView view, double width, double height) override;
    void setViewOrigin(PlatformView view, double x, double y) override;
    void setNeedsDisplay(PlatformView view) override;
    void displayNow(PlatformView view) override;

    bool hasTextView(PlatformTextWindow which) override;
    std::string textViewText(PlatformTextWindow which) override;
    void setTextViewText(PlatformTextWindow which, const std::string& text) override;
    void configureTextView(PlatformTextWindow which, const std::string& fontName, double fontSize) override;
    void setTextViewNeedsDisplay(PlatformTextWindow which) override;
    void scrollTextViewToEnd(PlatformTextWindow which) override;
    PlatformRect scrollViewFrame(PlatformTextWindow which) override;
    void setScrollViewFrame(PlatformTextWindow which, const PlatformRect& frame) override;
    bool hasRuler(PlatformTextWindow which) override;
    std::string rulerText(PlatformTextWindow which) override;
    void setRulerText(PlatformTextWindow which, const std::string& text) override;
    PlatformRect rulerFrame(PlatformTextWindow which) override;
    void setRulerFrame(PlatformTextWindow which, const PlatformRect& frame) override;

    bool hasMenu(const std::string& menuTitle) override;
    std::vector<PlatformMenuItem> menuItems(const std::string& menuTitle) override;
    bool removeMenuItem(const std::string& menuTitle, int64_t position) override;
    bool setMenuItemEnabled(const std::string& menuTitle, const std::string& itemTitle, bool enabled) override;
    bool setMenuItemChecked(const std::string& menuTitle, int64_t position, bool checked) override;

    PanelAnswer runOpenPanel(const OpenPanelRequest& request) override;
    PanelAnswer runSavePanel(const SavePanelRequest& request) override;

    PlatformSound loadSound(const std::string& name) override;
    bool soundIsPlaying(PlatformSound sound) override;
    void playSound(PlatformSound sound) override;
    void beep() override;

    // --- Helpers for the shell (main thread) --------------------------------------
    // The window id of a top-level widget; 0 for one that is not registered.
    uint64_t idOfWindow(const QWidget* window) const;
    QWidget* windowOfId(uint64_t id) const;
    // The menu item record of an action of the menu bar.
    static PlatformMenuItem menuItemOf(const QAction* action);
    // Places a child widget by its bottom-left frame inside its parent.
    static void placeFromBottomLeft(QWidget* child, const QRectF& frame);
    // The bottom-left frame of a child widget inside its parent.
    static PlatformRect bottomLeftFrame(const QWidget* child);
    // Shows the suffix (the view's scale) after the program's title of a
    // window; windowTitle still gives the program's title alone.
    static void setTitleSuffix(QWidget* window, const QString& suffix);
    // Remembers the registered window that became active last.
    void noteActive(const QWidget* window);
    // The application's name, which the program takes for its bundle name.
    void setApplicationName(const std::string& name) { applicationName_ = name; }
    // The available area of the primary screen, from its bottom left.
    PlatformRect availableArea() const;
    // Checks a window whose frame the program set once the window manager's
    // frame is known (after it was shown), and moves it as little as needed
    // to keep its title bar on the available area.
    void keepTitleBarOnScreen(QWidget* window);

private:
    QWidget* viewOfId(uint64_t id) const;
    QMenu* findMenu(const std::string& title) const;

    // The height of the window manager's title bar above a frame: measured
    // on the first decorated window shown, a guess from the style before.
    int decorationHeight(const QWidget* window) const;

    QtInterface ui_;
    std::string applicationName_ = "Rasterbench";
    int decoration_ = -1;  // measured title bar height; -1 until measured (main thread only)
    QThread* mainThread_ = nullptr;
    uint64_t lastActive_ = 0;  // main thread only

    // One reader or writer of the preferences file at a time.
    std::mutex preferencesMutex_;

    struct Sound;
    std::mutex soundsMutex_;
    std::map<uint64_t, std::shared_ptr<Sound>> sounds_;
    uint64_t nextSound_ = 1;
};

// The installed QtPlatform, or null when another platform is installed.
QtPlatform* qtplatform();

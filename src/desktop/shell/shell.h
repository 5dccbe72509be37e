#pragma once
// The desktop application shell: the windows, views and menu bar built from
// the interface file, the application's start-up and termination, the input
// callbacks of the views and windows, and files opened from the desktop
// (command line, drops, a second launch).

#include <QImage>
#include <QLocalServer>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/inbound.h"
#include "desktop/qt/qt_platform.h"

class QLocalSocket;
class QScrollBar;
class Shell;

// The content area of a window: places its children from the bottom left
// (their frames live in the "kpFrame" property) and keeps them there when
// the area changes size; children with the property "kpAnchorTop" keep their
// distance from the top edge instead.
class ContentWidget : public QWidget {
    Q_OBJECT
public:
    explicit ContentWidget(QWidget* parent);
    // Re-places the children after a change of size. A program window's
    // view is shown scaled to the area (see QtPlatform::placeFromBottomLeft).
    Q_INVOKABLE void reanchor();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int lastHeight_ = -1;
};

// A top-level window: the shared menu bar on top, the content area below.
class ShellWindow : public QWidget {
    Q_OBJECT
public:
    ShellWindow(Shell* shell, int number);
    int number() const { return number_; }
    ContentWidget* content() const { return content_; }
    QMenuBar* menuBar() const { return bar_; }
    // Lays out menu bar and content for the current size (also while hidden).
    Q_INVOKABLE void relayout();

    // True once the window has been shown: a hand-over brings back what the
    // program has shown, and only that.
    bool shownOnce() const { return shownOnce_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    Shell* shell_;
    int number_;
    QMenuBar* bar_;
    ContentWidget* content_;
    bool shownOnce_ = false;
};

// The view of program window n: shows the window's picture, or the whole
// graphic the program drew into it (windows/window_view.h), fitted to the
// view, at 1 : 1 or at a zoom step, scrolled by the scroll bars, the wheel
// and dragging; passes key and mouse input to the runtime, mouse positions
// in the window's pixels at every zoom.
class ProgramView : public QWidget {
    Q_OBJECT
public:
    ProgramView(int n, QWidget* parent);
    int number() const { return n_; }

    // What the user chose, and the layout it gives for the present content.
    t_ViewState viewState() const { return state_; }
    void setViewState(const t_ViewState& state);
    t_ViewLayout layout() const;
    // Fit, 1 : 1, or one zoom step about the view's centre.
    void applyCommand(t_ViewCommand command);
    // The view's scale as the title shows it ("50 %").
    static QString scaleText(double scale);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The content's size in window pixels and the factor at which the
    // desktop shows the window itself (the largest "fit").
    QSizeF windowSize() const;
    QSizeF contentSize() const;
    double windowFactor() const;
    void takePicture();
    QRectF visiblePart(const t_ViewLayout& layout) const;
    QImage render(const t_ViewLayout& layout);
    void syncScrollBars(const t_ViewLayout& layout);
    void showScale(double scale);
    void scrollBy(double dx, double dy);

    int n_;
    PlatformPicture picture_;  // the last window picture; shown again while the window gives none
    t_ViewSource source_;      // the whole graphic, when it is larger than the window
    t_ViewState state_;
    QSizeF lastContent_;  // a new content size starts at "fit" again
    QScrollBar* hbar_;
    QScrollBar* vbar_;
    bool syncing_ = false;
    QPointF dragFrom_;
    bool dragging_ = false;
    QString shownScale_;
    // The last reduction of a source, kept while nothing it depends on changes.
    QImage cache_;
    const PlatformPicture* cachePicture_ = nullptr;
    QRectF cacheRect_;
    QSize cacheSize_;
};

class Shell : public QObject {
    Q_OBJECT
public:
    Shell();
    ~Shell() override;

    // Builds every window, view and menu from the interface file, as the
    // program's parser reads it (InboundReadInterface), and installs the Qt
    // platform. False, with a one-line reason, when the file cannot be read
    // or is not an interface file.
    bool build(const std::string& interfacePath, std::string& error);

    // Quit: ends the event loop at once, whatever windows are open; the
    // termination callback runs when the loop has returned. Every quit of
    // the application (the menu item, the session, QCoreApplication::quit)
    // comes here.
    void quit();

    // The launch callbacks, in this order. didFinishLaunching starts program
    // on the program thread with a 1 GiB stack.
    void willFinishLaunching();
    void didFinishLaunching(std::function<void()> program);
    // Termination: logs and calls the program's termination procedure.
    void willTerminate();

    // Input callbacks.
    void menuChosen(QAction* action);
    void closeBoxClicked(ShellWindow* window);
    void windowResized(ShellWindow* window);
    // Lays out the program windows of the numbers on the screen's available
    // area so that none covers another (windows/window_arrange.h): their
    // views are scaled down where the area is too small; the program's
    // window sizes do not change. Waits for the window manager's frames of
    // shown windows first (at most about two seconds). With
    // keepPlacedByHand, a window the user has moved or resized since the
    // last arrangement stays where it is (qtplacedbyhand).
    void arrangeWindows(const std::vector<uint8_t>& numbers, bool keepPlacedByHand = false, int attempt = 0);
    // Takes the view requests the program posted and carries them out.
    void takeViewRequests();
    // The graphic window a view request acts on when none is in front.
    void noteActiveView(int n) { lastActiveView_ = n; }
    // Hands a file opened from the desktop to the program
    // (InboundOpenDocument); false for an empty path.
    static bool openDocument(const std::string& path);
    // What opens a file handed over from the desktop (drop, command line,
    // second launch); without one, openDocument does.
    void setFileOpener(std::function<void(const std::string&)> opener) { opener_ = std::move(opener); }
    void openFromDesktop(const std::string& path);
    // Shows again every window that has been shown before (the program's
    // windows through the runtime, so that they are drawn again) and brings
    // the front one forward: a second launch must never find the program
    // invisible.
    void bringBack();

    // Listens for the files of later launches (server name of this user).
    bool listen(const QString& serverName);
    // Hands the files to a running instance; true when one took them.
    static bool handOff(const QString& serverName, const std::vector<std::string>& paths);
    // The server name of the current user.
    static QString serverName();

    const std::vector<InterfaceDocumentType>& documentTypes() const { return description_.DocumentTypes; }
    ShellWindow* window(int number) const;
    ProgramView* view(int n) const;
    QtPlatform& platformObject() { return *platform_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The steps of build after the file is read: the menus, the windows
    // with their views and text views, their places before set-up.
    void buildMenus(QtInterface& ui);
    void buildWindows(QtInterface& ui);
    void placeWindows();
    void readClient(QLocalSocket* socket);

    std::unique_ptr<QtPlatform> platform_;
    std::vector<QPointer<ShellWindow>> windows_;  // by window number 0 ... 12
    std::vector<QMenu*> menus_;
    InterfaceDescription description_;
    QLocalServer* server_ = nullptr;
    uint64_t viewSerial_ = 0;
    int lastActiveView_ = -1;
    std::function<void(const std::string&)> opener_;
};

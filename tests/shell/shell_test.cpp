// The desktop shell on Qt's offscreen platform: start-up, input reaching the
// runtime's queues, the close box, the views' pictures and files opened from
// the desktop. One application and one program thread serve every test; the
// program set up here only prepares two windows and then idles, so nothing
// takes events out of the queues under the tests.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QProcess>
#include <QTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QUrl>
#include <chrono>
#include <thread>

#include "app/rasterbench.h"
#include "events/queues.h"
#include "text/screen.h"
#include "desktop/shell/shell.h"
#include "records/font.h"
#include "tools/log.h"
#include "tools/resources.h"
#include "windows/memory.h"
#include "windows/runtime.h"
#include "windows/window.h"
#include "windows/window_geometry.h"
#include "windows/window_image.h"
#include "windows/window_init.h"
#include "windows/window_view.h"

namespace {

QApplication* app = nullptr;
Shell* shell = nullptr;
std::vector<std::string> launchLines;
QString testServer;

// Runs the event loop until done() holds or 20 seconds have passed (a
// loaded machine may start the program thread late; the bound costs nothing
// when the condition comes quickly).
bool waitFor(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void TestProgram()
{
    // Window 0: 64 x 48 pixels of 32 bits, window 1: 16 colours; no text.
    t_InitWindow(0, 32, false, 64, 48, 0, 0, t_Font{}, true);
    t_InitWindow(1, 4, false, 32, 16, 0, 0, t_Font{}, true);
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

class ShellEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test_shell";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        shell = new Shell;
        std::string error;
        ASSERT_TRUE(shell->build(resourcefolder() + "/interface.json", error)) << error;
        testServer = QString("rasterbench-test-%1").arg(QCoreApplication::applicationPid());
        ASSERT_TRUE(shell->listen(testServer));
        LogCapture capture;
        shell->willFinishLaunching();
        shell->didFinishLaunching(TestProgram);
        ASSERT_TRUE(waitFor([] { return t_WindowValid(0) && t_WindowValid(1); }));
        launchLines = capture.lines();
    }
};

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new ShellEnvironment);

void sendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

template <class Q>
auto lastOf(Q queue)
{
    auto all = t_QueueRecords(queue);
    EXPECT_FALSE(all.empty());
    return all.empty() ? typename decltype(all)::value_type{} : all.back();
}

TEST(ShellLaunch, LogsTheStartUpInOrderAndLeavesTheApplicationRunning)
{
    const std::vector<std::string> expected = {"applicationWillFinishLaunching: Called.",
                                               "applicationDidFinishLaunching: Start.", "Program: Start.",
                                               "applicationDidFinishLaunching: End."};
    std::vector<std::string> seen;
    for (const std::string& line : launchLines) {
        for (const std::string& e : expected) {
            if (line == e) seen.push_back(line);
        }
    }
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(t_param_launchFinished.load());
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    // The title bar (on Linux the menu bar) was measured from the pasteboard.
    EXPECT_EQ(t_param_titleBarHeight.load(), shell->window(8)->menuBar()->sizeHint().height());
}

struct KeyCase {
    const char* Name;
    int Key;
    Qt::KeyboardModifiers Mods;
    const char* Text;
    int64_t Value;
    bool Cursor;
    bool Function;
};

TEST(ShellKeys, EachRowClassOfTheKeyTableReachesTheQueueWithItsValue)
{
    const KeyCase cases[] = {
        {"letter", Qt::Key_A, Qt::NoModifier, "a", 97, false, false},
        {"digit", Qt::Key_5, Qt::NoModifier, "5", 53, false, false},
        {"return", Qt::Key_Return, Qt::NoModifier, "\r", 13, false, false},
        {"tab", Qt::Key_Tab, Qt::NoModifier, "\t", 9, false, false},
        {"shift tab", Qt::Key_Backtab, Qt::ShiftModifier, "", 20, false, false},
        {"delete", Qt::Key_Backspace, Qt::NoModifier, "\b", 127, false, false},
        {"forward delete", Qt::Key_Delete, Qt::NoModifier, "\x7f", 7, false, false},
        {"up", Qt::Key_Up, Qt::NoModifier, "", 11, true, false},
        {"left", Qt::Key_Left, Qt::NoModifier, "", 8, true, false},
        {"home", Qt::Key_Home, Qt::NoModifier, "", 2, true, false},
        {"end", Qt::Key_End, Qt::NoModifier, "", 5, true, false},
        {"page down", Qt::Key_PageDown, Qt::NoModifier, "", 3, true, false},
        {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", 13, false, false},
        {"option keypad 1", Qt::Key_1, Qt::KeypadModifier | Qt::AltModifier, "1", 185, false, false},
        {"altgr e (euro)", Qt::Key_E, Qt::GroupSwitchModifier, "\xe2\x82\xac", 164, false, false},
        {"F1", Qt::Key_F1, Qt::NoModifier, "", 129, false, true},
        {"F3", Qt::Key_F3, Qt::NoModifier, "", 131, false, true},
        {"latin-1 character", Qt::Key_Adiaeresis, Qt::NoModifier, "\xc3\xa4", 228, false, false},
    };
    ProgramView* view = shell->view(0);
    ASSERT_NE(view, nullptr);
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        t_QueueClear(t_EventQueue);
        QKeyEvent press(QEvent::KeyPress, c.Key, c.Mods, QString::fromUtf8(c.Text));
        QCoreApplication::sendEvent(view, &press);
        ASSERT_EQ(t_QueueLength(t_EventQueue), 1u);
        const t_Event e = lastOf(t_EventQueue);
        EXPECT_EQ(e.Kind, 1);
        EXPECT_EQ(e.Value, c.Value);
        EXPECT_EQ(e.CursorKeyPressed, c.Cursor);
        EXPECT_EQ(e.FunctionKeyPressed, c.Function);
        EXPECT_EQ(e.Window, 0);
        EXPECT_TRUE(t_InputDown(t_KeyDown));
        QKeyEvent release(QEvent::KeyRelease, c.Key, c.Mods, QString::fromUtf8(c.Text));
        QCoreApplication::sendEvent(view, &release);
        EXPECT_FALSE(t_InputDown(t_KeyDown));
    }
    // A modifier key alone changes the flags and queues nothing.
    t_QueueClear(t_EventQueue);
    // As X11 reports them: the state before the event, which Qt turns into
    // the state after it for modifier keys.
    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &shiftDown);
    EXPECT_TRUE(t_InputDown(t_ShiftDown));
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
    QCoreApplication::sendEvent(view, &shiftUp);
    EXPECT_FALSE(t_InputDown(t_ShiftDown));
    EXPECT_EQ(t_QueueLength(t_EventQueue), 0u);
}

TEST(ShellMouse, AClickGivesItsPixelInTheWindow)
{
    ProgramView* view = shell->view(0);
    t_WindowVisible(0, true);
    ASSERT_TRUE(waitFor([view] { return view->isVisible(); }));
    ASSERT_EQ(view->size(), QSize(64, 48));
    t_QueueClear(t_MouseEventQueue);
    sendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(10, 5));
    const t_Event e = lastOf(t_MouseEventQueue);
    EXPECT_EQ(e.ClickX, 10);
    EXPECT_EQ(e.ClickY, 5);
    EXPECT_EQ(e.Index, 1);
    EXPECT_TRUE(t_InputDown(t_LeftMouseDown));
    EXPECT_FALSE(t_InputDown(t_RightMouseDown));
    sendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(10, 5));
    EXPECT_FALSE(t_InputDown(t_LeftMouseDown));
    sendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, QPoint(63, 47));
    const t_Event r = lastOf(t_MouseEventQueue);
    EXPECT_EQ(r.ClickX, 63);
    EXPECT_EQ(r.ClickY, 47);
    EXPECT_TRUE(t_InputDown(t_RightMouseDown));
    sendMouse(view, QEvent::MouseButtonRelease, Qt::RightButton, QPoint(63, 47));
}

TEST(ShellMenus, AnItemSendsItsTagAndTitlesAndEveryWindowSharesTheMenus)
{
    QtPlatform& p = shell->platformObject();
    const std::vector<PlatformMenuItem> items = p.menuItems("Ablage");
    ASSERT_FALSE(items.empty());
    QAction* neu = nullptr;
    for (QAction* a : shell->window(0)->menuBar()->actions()) {
        if (a->menu() == nullptr || a->menu()->title() != "Ablage") continue;
        for (QAction* i : a->menu()->actions()) {
            if (i->text() == "Neu") neu = i;
        }
    }
    ASSERT_NE(neu, nullptr);
    t_QueueClear(t_MenuEventQueue);
    neu->trigger();
    const t_MenuEvent e = lastOf(t_MenuEventQueue);
    EXPECT_EQ(e.MenuTitle, "Ablage");
    EXPECT_EQ(e.ItemTitle, "Neu");
    EXPECT_EQ(e.ItemAction, neu->property(kQtTagProperty).toLongLong());
    EXPECT_EQ(e.ItemKeyChar, "n");
    // The same menus sit in the menu bar of every window.
    for (int n = 0; n <= 12; ++n) {
        EXPECT_EQ(shell->window(n)->menuBar()->actions(), shell->window(0)->menuBar()->actions()) << n;
    }
    // Every runtime command with a meaning has its item.
    std::vector<int64_t> tags;
    for (const char* menu : {"Bearbeiten", "Fenster"}) {
        for (const PlatformMenuItem& i : p.menuItems(menu)) tags.push_back(i.Tag);
    }
    for (int64_t tag : {110, 111, 112, 113, 114, 200, 201, 205, 206, 207, 208, 209, 210, 211, 212, 229, 230}) {
        EXPECT_NE(std::find(tags.begin(), tags.end(), tag), tags.end()) << tag;
    }
    for (int64_t tag = 213; tag <= 228; ++tag) EXPECT_NE(std::find(tags.begin(), tags.end(), tag), tags.end()) << tag;
}

TEST(ShellMenus, AGreyedItemCannotBeChosenAndIsReportedSo)
{
    QtPlatform& p = shell->platformObject();
    const auto item = [&p](const std::string& title) {
        for (const PlatformMenuItem& i : p.menuItems("Transformieren"))
            if (i.Title == title) return i;
        return PlatformMenuItem{};
    };
    QAction* invert = nullptr;
    for (QAction* a : shell->window(2)->menuBar()->actions()) {
        if (a->menu() == nullptr || a->menu()->title() != "Transformieren") continue;
        for (QAction* i : a->menu()->actions())
            if (i->text() == "Invertieren") invert = i;
    }
    ASSERT_NE(invert, nullptr);
    ASSERT_TRUE(p.setMenuItemEnabled("Transformieren", "Invertieren", false));
    EXPECT_FALSE(item("Invertieren").Enabled);
    EXPECT_TRUE(item("Vergrößern").Enabled);
    EXPECT_FALSE(invert->isEnabled());
    t_QueueClear(t_MenuEventQueue);
    invert->trigger();
    EXPECT_EQ(t_QueueLength(t_MenuEventQueue), 0u);
    ASSERT_TRUE(p.setMenuItemEnabled("Transformieren", "Invertieren", true));
    EXPECT_TRUE(item("Invertieren").Enabled);
    invert->trigger();
    EXPECT_EQ(lastOf(t_MenuEventQueue).ItemTitle, "Invertieren");
    EXPECT_FALSE(p.setMenuItemEnabled("Transformieren", "Auflösen", false));
    EXPECT_FALSE(p.setMenuItemEnabled("Ansehen", "Invertieren", false));
}

TEST(ShellMenus, CtrlZGoesToALineInputInsteadOfTheUndoItem)
{
    ProgramView* view = shell->view(0);
    const auto overridden = [view](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::ShortcutOverride, key, modifiers, QString());
        event.ignore();
        QCoreApplication::sendEvent(view, &event);
        return event.isAccepted();
    };
    EXPECT_FALSE(overridden(Qt::Key_Z, Qt::ControlModifier));
    {
        textcells::KeyWaitScope line(t_KeyWait::LineInput);
        EXPECT_TRUE(overridden(Qt::Key_Z, Qt::ControlModifier));
        EXPECT_FALSE(overridden(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier));
        EXPECT_FALSE(overridden(Qt::Key_S, Qt::ControlModifier));
    }
    {
        textcells::KeyWaitScope key(t_KeyWait::Key);
        EXPECT_FALSE(overridden(Qt::Key_Z, Qt::ControlModifier));
    }
}

TEST(ShellMenus, EveryProgramItemIsOneTheProgramDispatches)
{
    QtPlatform& p = shell->platformObject();
    int programItems = 0;
    for (const std::string menu :
         {"Ablage", "Bearbeiten", "Transformieren", "Komprimieren", "Informationen", "Fenstergröße"}) {
        ASSERT_TRUE(p.hasMenu(menu)) << menu;
        for (const PlatformMenuItem& item : p.menuItems(menu)) {
            // Runtime commands carry the tags 110 ... 231, the program's
            // items tags from 1000 on; Quit and separators carry none.
            if (item.Tag < 1000) continue;
            ++programItems;
            EXPECT_TRUE(RasterbenchMenuItemExists(menu, item.Title)) << menu << " / " << item.Title;
        }
    }
    EXPECT_GT(programItems, 50);
}

TEST(ShellWindows, TextWindowsKeepTheirArrangementWhenResized)
{
    QtPlatform& p = shell->platformObject();
    const int64_t t = t_param_titleBarHeight.load();
    p.setWindowFrame(p.namedWindow(PlatformNamedWindow::Pasteboard), PlatformRect{100, 100, 500, 400}, false);
    EXPECT_EQ(p.scrollViewFrame(PlatformTextWindow::Pasteboard), (PlatformRect{10, 10, 480, double(380 - t)}));
    for (PlatformTextWindow which : {PlatformTextWindow::VirtualPrinter, PlatformTextWindow::SystemConsole}) {
        const PlatformWindow w = p.namedWindow(static_cast<PlatformNamedWindow>(static_cast<int>(which)));
        p.setWindowFrame(w, PlatformRect{100, 100, 600, 500}, false);
        EXPECT_EQ(p.scrollViewFrame(which), (PlatformRect{20, 20, 560, double(500 - t - 55)}));
        const PlatformRect ruler = p.rulerFrame(which);
        EXPECT_EQ(ruler.Width, 552);
        EXPECT_EQ(ruler.Height, 19);
        // The ruler stays above the text when the window grows.
        p.setWindowFrame(w, PlatformRect{100, 100, 600, 700}, false);
        EXPECT_EQ(p.rulerFrame(which).Y, ruler.Y + 200);
        EXPECT_GT(p.rulerFrame(which).Y, p.scrollViewFrame(which).Y + p.scrollViewFrame(which).Height);
    }
}

TEST(ShellWindows, TheCloseBoxHidesAndTheWindowCanBeShownAgain)
{
    ShellWindow* w = shell->window(1);
    t_WindowVisible(1, true);
    ASSERT_TRUE(waitFor([w] { return w->isVisible(); }));
    w->close();
    EXPECT_FALSE(w->isVisible());
    t_WindowVisible(1, true);
    EXPECT_TRUE(waitFor([w] { return w->isVisible(); }));
    // The printer window too, though the program never set it up.
    ShellWindow* printer = shell->window(9);
    printer->show();
    printer->close();
    EXPECT_FALSE(printer->isVisible());
}

TEST(ShellViews, TheViewShowsTheWindowImage)
{
    for (uint8_t n : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(n));
        t_WindowVisible(n, true);
        ProgramView* view = shell->view(n);
        ASSERT_TRUE(waitFor([view] { return view->isVisible(); }));
        // Some pixels that are not black, so the comparison sees the memory.
        t_Window& record = t_WindowRecord(n);
        uint8_t* memory = t_MemoryBase() + t_Load(record.MemoryStart);
        ASSERT_NE(t_MemoryBase(), nullptr);
        for (int i = 0; i < 40; ++i) memory[i] = static_cast<uint8_t>(37 * i + 11);
        // A view twice the picture's size shows every pixel as a 2 x 2 square.
        const std::optional<PlatformPicture> before = t_WindowImage(n);
        ASSERT_TRUE(before.has_value());
        QtPlatform& p = shell->platformObject();
        const PlatformRect frame = p.viewFrame(p.programView(n));
        p.setViewSize(p.programView(n), double(before->Width * 2), double(before->Height * 2));
        const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        p.setViewSize(p.programView(n), frame.Width, frame.Height);
        const std::optional<PlatformPicture> picture = t_WindowImage(n);
        ASSERT_TRUE(picture.has_value());
        ASSERT_GT(picture->Width, 0);
        ASSERT_GT(picture->Height, 0);
        // The picture is scaled to the view: the centre of every picture
        // pixel's square in the view shows that pixel.
        const double sx = double(shown.width()) / double(picture->Width);
        const double sy = double(shown.height()) / double(picture->Height);
        int differing = 0;
        for (int64_t y = 0; y < picture->Height; ++y) {
            for (int64_t x = 0; x < picture->Width; ++x) {
                const QRgb at = shown.pixel(int((x + 0.5) * sx), int((y + 0.5) * sy));
                differing += at != picture->Pixels[static_cast<size_t>(y * picture->Width + x)];
            }
        }
        EXPECT_EQ(differing, 0) << shown.width() << "x" << shown.height() << " showing " << picture->Width << "x"
                                << picture->Height;
    }
}

TEST(ShellFiles, ACommandLineFileADropAndASecondLaunchBecomeFileEvents)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Bild eins.gr");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("kpgr");
    f.close();

    // A file named on the command line.
    t_QueueClear(t_FileEventQueue);
    ASSERT_TRUE(Shell::openDocument(path.toStdString()));
    t_Event e = lastOf(t_FileEventQueue);
    EXPECT_EQ(e.Kind, 4);
    EXPECT_EQ(e.Description, path.toStdString());
    EXPECT_EQ(e.Value, 1);

    // A file dropped on a window.
    t_QueueClear(t_FileEventQueue);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    ShellWindow* w = shell->window(0);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &drop);
    ASSERT_EQ(t_QueueLength(t_FileEventQueue), 1u);
    EXPECT_EQ(lastOf(t_FileEventQueue).Description, path.toStdString());

    // A second launch: only absolute paths of existing regular files count.
    t_QueueClear(t_FileEventQueue);
    ASSERT_TRUE(
        Shell::handOff(testServer, {"relative.gr", dir.path().toStdString(), "/no/such/file.gr", path.toStdString()}));
    ASSERT_TRUE(waitFor([] { return t_QueueLength(t_FileEventQueue) >= 1; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(t_QueueLength(t_FileEventQueue), 1u);
    EXPECT_EQ(lastOf(t_FileEventQueue).Description, path.toStdString());
    t_QueueClear(t_FileEventQueue);
}

}  // namespace

namespace {

TEST(ShellPlatform, PasteboardKeepsTextAndPictures)
{
    QtPlatform& p = shell->platformObject();
    p.setPasteboardText("Größe = 1.024");
    EXPECT_EQ(p.pasteboardText(), "Größe = 1.024");
    PlatformPicture picture;
    picture.Width = 3;
    picture.Height = 2;
    picture.Pixels = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF808080u};
    p.setPasteboardPicture(picture);
    const std::optional<PlatformPicture> back = p.pasteboardPicture();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Width, 3);
    EXPECT_EQ(back->Height, 2);
    EXPECT_EQ(back->Pixels, picture.Pixels);
    p.clearPasteboard();
    EXPECT_EQ(p.pasteboardText(), "");
    // A record whose pixels do not fill it is not put on the pasteboard.
    picture.Pixels.pop_back();
    p.setPasteboardPicture(picture);
    EXPECT_FALSE(p.pasteboardPicture().has_value());
}

TEST(ShellPlatform, TheBeepSoundLoadsAndFinishesPlaying)
{
    QtPlatform& p = shell->platformObject();
    EXPECT_FALSE(p.loadSound("../interface.json"));
    EXPECT_FALSE(p.loadSound("no such sound.aif"));
    const PlatformSound sound = p.loadSound("sysbeep.aif");
    ASSERT_TRUE(sound);
    p.playSound(sound);
    // Without an audio device the desktop beep stands in; either way the
    // sound is over within a few seconds.
    EXPECT_TRUE(waitFor([&] { return !p.soundIsPlaying(sound); }));
}

}  // namespace

namespace {

TEST(ShellPlacement, EveryFrameKeepsItsTitleBarOnTheAvailableArea)
{
    // A 1366 x 768 screen with a 32-point panel at the top; the window
    // manager's title bar is 20 high, the menu bar 24.
    const QRect area(0, 32, 1366, 736);
    const struct {
        const char* Name;
        QRect Wanted;
        bool Scalable;
        QRect Shown;
    } cases[] = {
        {"inside: unchanged", QRect(100, 200, 640, 424), true, QRect(100, 200, 640, 424)},
        {"title bar under the panel: down below it", QRect(100, 40, 640, 424), true, QRect(100, 52, 640, 424)},
        {"above the screen (y = -350): down", QRect(0, -350, 1280, 600), false, QRect(0, 52, 1280, 600)},
        {"below the screen: up until the menu bar shows", QRect(0, 1239, 640, 424), true, QRect(0, 744, 640, 424)},
        {"past the right edge: left", QRect(900, 100, 640, 424), true, QRect(726, 100, 640, 424)},
        {"past the left edge: right", QRect(-50, 100, 640, 424), true, QRect(0, 100, 640, 424)},
        {"program window too large: scaled to fit", QRect(640, 100, 1280, 824), true, QRect(259, 52, 1107, 716)},
        {"other window too large: top left kept on", QRect(200, 0, 1600, 900), false, QRect(0, 52, 1600, 900)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qtplaceframe(area, c.Wanted, 20, 24, c.Scalable), c.Shown) << c.Name;
    }
}

TEST(ShellPlacement, AViewIsScaledWithItsAspectCrispAndCentred)
{
    const QSizeF program(640, 400);
    const QRectF whole(0, 0, 640, 400);
    const struct {
        const char* Name;
        QSize Shown;
        double Dpr;
        QRect View;
    } cases[] = {
        {"same size", QSize(640, 400), 1, QRect(0, 0, 640, 400)},
        {"twice as large", QSize(1280, 800), 1, QRect(0, 0, 1280, 800)},
        {"1.5 times: whole factor 1, centred", QSize(960, 600), 1, QRect(160, 100, 640, 400)},
        {"wider: height decides, centred", QSize(2000, 800), 1, QRect(360, 0, 1280, 800)},
        {"smaller: fitted, aspect kept", QSize(320, 300), 1, QRect(0, 50, 320, 200)},
        {"1.5 on a screen of scale 2: three device pixels a pixel", QSize(960, 600), 2, QRect(0, 0, 960, 600)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qtscaledviewrect(c.Shown, program, whole, c.Dpr), c.View) << c.Name;
    }
    // A view with a border of 10 inside its content keeps the border scaled.
    EXPECT_EQ(qtscaledviewrect(QSize(1320, 840), QSizeF(660, 420), QRectF(10, 10, 640, 400), 1),
              QRect(20, 20, 1280, 800));
}

TEST(ShellPlacement, AClickInAScaledViewGivesTheProgramPixel)
{
    ShellWindow* w = shell->window(0);
    ProgramView* view = shell->view(0);
    t_WindowVisible(0, true);
    ASSERT_TRUE(waitFor([view] { return view->isVisible(); }));
    const QSize before = w->size();
    // The user makes the window three times as large; the view shows every
    // pixel as a 3 x 3 square.
    w->resize(before.width() * 3, w->menuBar()->sizeHint().height() + view->height() * 3);
    QCoreApplication::processEvents();
    ASSERT_EQ(view->size(), QSize(64 * 3, 48 * 3));
    t_QueueClear(t_MouseEventQueue);
    sendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(3 * 10 + 2, 3 * 5 + 1));
    const t_Event e = lastOf(t_MouseEventQueue);
    EXPECT_EQ(e.ClickX, 10);
    EXPECT_EQ(e.ClickY, 5);
    sendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(32, 16));
    // The program's size of the window does not change.
    EXPECT_EQ(t_WindowPos(0, 8), 64);
    EXPECT_EQ(t_WindowPos(0, 9), 48);
    w->resize(before);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->size(), QSize(64, 48));
}

TEST(ShellWindows, ATitleStaysTheProgramsAfterASizeChange)
{
    // A size command sets the window up again; its title is then the bundle
    // name, which is the application's name, not the executable's.
    t_InitWindow(1, 4, false, 32, 16, 0, 0, t_Font{}, true);
    EXPECT_EQ(shell->window(1)->windowTitle(), "Rasterbench-Grafik");
    t_WindowTitle(1, "16 Farben Farbgrafik");
    t_WindowSize(1, -1, -1, 32, 16);
    EXPECT_EQ(shell->window(1)->windowTitle(), "16 Farben Farbgrafik");
    // Qt would append its display name to every title.
    EXPECT_TRUE(QGuiApplication::applicationDisplayName() == QCoreApplication::applicationName());
}

TEST(ShellWindows, ASecondLaunchBringsBackEveryWindowTheProgramShowed)
{
    for (uint8_t n : {uint8_t(0), uint8_t(1)}) t_WindowVisible(n, true);
    ASSERT_TRUE(waitFor([] { return shell->window(0)->isVisible() && shell->window(1)->isVisible(); }));
    for (int n : {0, 1}) shell->window(n)->close();
    ASSERT_FALSE(shell->window(0)->isVisible());
    ASSERT_FALSE(t_WindowRecord(1).Visible);
    ASSERT_TRUE(Shell::handOff(testServer, {}));
    EXPECT_TRUE(waitFor([] { return shell->window(0)->isVisible() && shell->window(1)->isVisible(); }));
    // Through the runtime: the windows are drawn again.
    EXPECT_TRUE(t_WindowRecord(0).Visible);
    EXPECT_TRUE(t_WindowRecord(1).Visible);
    // A window the program never showed stays hidden.
    EXPECT_FALSE(shell->window(5)->isVisible());
}

TEST(ShellPlatform, ClipboardTextHasLinuxLineEndsAndPasteTakesEveryKind)
{
    QtPlatform& p = shell->platformObject();
    const struct {
        const char* Name;
        const char* Text;
        const char* Clipboard;
    } cases[] = {
        {"CR (the runtime's)", "Zeile 1\rZeile 2\r", "Zeile 1\nZeile 2\n"},
        {"CR LF", "a\r\nb", "a\nb"},
        {"LF", "a\nb", "a\nb"},
        {"mixed, empty lines", "a\r\r\nb\n\rc", "a\n\nb\n\nc"},
    };
    for (const auto& c : cases) {
        p.setPasteboardText(c.Text);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), c.Clipboard) << c.Name;
        // Text that another program put there comes back with LF alone.
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.Text));
        EXPECT_EQ(p.pasteboardText(), c.Clipboard) << c.Name;
    }
}

TEST(ShellPlatform, PreferencesOutlastTheLaunchInTheUsersConfigurationFolder)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    {
        QtPlatform launch;
        EXPECT_EQ(launch.preference("apple2/display"), "");
        EXPECT_TRUE(launch.setPreference("apple2/display", "composite"));
    }
    const QString file = config.path() + "/rasterbench/rasterbench.conf";
    EXPECT_TRUE(QFile::exists(file));
    QtPlatform next;
    EXPECT_EQ(next.preference("apple2/display"), "composite");
    // A configuration folder that cannot be made (a file stands in its
    // way): the value is not kept, one line says so, and the file kept
    // before is as it was.
    qputenv("XDG_CONFIG_HOME", file.toUtf8());
    {
        LogCapture log;
        EXPECT_FALSE(next.setPreference("apple2/display", "rgb"));
        EXPECT_EQ(log.lines(), std::vector<std::string>{"setPreference: " + ss(file) +
                                                        "/rasterbench/rasterbench.conf could not be written."});
    }
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    EXPECT_EQ(next.preference("apple2/display"), "composite");
    if (before.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", before);
    }
}

TEST(ShellWindows, ALaterArrangementKeepsAWindowTheUserPlacedUntilTheArrangeCommand)
{
    // Windows 4 and 5, which no other test uses, with frames the program
    // gives them (a 200 x 120 and a 160 x 100 content area).
    QtPlatform& p = shell->platformObject();
    ShellWindow* first = shell->window(4);
    ShellWindow* second = shell->window(5);
    const auto setFrame = [&p](uint64_t n, double width, double height) {
        p.setWindowFrame(PlatformWindow{n + 1}, PlatformRect{300, 300, width, height}, false);
    };
    setFrame(4, 200, 120 + 24);
    setFrame(5, 160, 100 + 24);
    first->show();
    second->show();
    ASSERT_TRUE(waitFor([&] { return first->isVisible() && second->isVisible(); }));
    // Waits past the moments in which the window manager's answers to an
    // arrangement count as the arrangement.
    const auto settle = [] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2100);
        waitFor([end] { return std::chrono::steady_clock::now() > end; });
    };
    shell->arrangeWindows({4, 5});
    const QRect arrangedFirst = first->geometry();
    const QRect arrangedSecond = second->geometry();
    ASSERT_FALSE(arrangedFirst.intersects(arrangedSecond));
    settle();
    // The user drags window 5 elsewhere; the program then makes window 4
    // larger and asks for a new arrangement: window 5 stays where the user
    // put it, window 4 is laid out afresh.
    second->move(arrangedSecond.topLeft() + QPoint(37, 23));
    ASSERT_TRUE(waitFor([&] { return second->geometry() != arrangedSecond; }));
    const QRect byHand = second->geometry();
    setFrame(4, 320, 200 + 24);
    shell->arrangeWindows({4, 5}, true);
    EXPECT_EQ(second->geometry(), byHand);
    const QRect rearrangedFirst = first->geometry();
    EXPECT_NE(rearrangedFirst.size(), arrangedFirst.size());
    // The arrange command lays out both, with window 4 where the new
    // arrangement had put it.
    shell->arrangeWindows({4, 5});
    EXPECT_EQ(first->geometry(), rearrangedFirst);
    EXPECT_NE(second->geometry(), byHand);
    EXPECT_FALSE(first->geometry().intersects(second->geometry()));
    // Moved by no one, both follow a new arrangement: back to the first.
    settle();
    setFrame(4, 200, 120 + 24);
    shell->arrangeWindows({4, 5}, true);
    EXPECT_EQ(first->geometry(), arrangedFirst);
    EXPECT_EQ(second->geometry(), arrangedSecond);
    first->hide();
    second->hide();
}

TEST(ShellPlatform, QtDialogsSpeakGerman)
{
    // Debian's Qt translations are loaded at start.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Files of type:").toStdString(), "Dateien des Typs:");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:").toStdString(), "Datei&name:");
}

TEST(ShellQuit, OneQuitEndsTheLoopWithEveryWindowOpen)
{
    for (int n = 0; n <= 12; ++n) {
        if (n <= 7 && t_WindowValid(static_cast<uint8_t>(n))) {
            t_WindowVisible(static_cast<uint8_t>(n), true);
        } else {
            shell->window(n)->show();
        }
    }
    QAction* quit = nullptr;
    for (QMenu* m : shell->window(0)->menuBar()->findChildren<QMenu*>()) {
        if (QAction* a = m->findChild<QAction*>("kpQuit")) quit = a;
    }
    if (quit == nullptr) {
        for (QAction* top : shell->window(0)->menuBar()->actions()) {
            if (top->menu() == nullptr) continue;
            for (QAction* a : top->menu()->actions()) {
                if (a->objectName() == "kpQuit") quit = a;
            }
        }
    }
    ASSERT_NE(quit, nullptr);
    for (int round = 0; round < 2; ++round) {
        // The menu item, then Qt's own quit (the session, a signal handler).
        bool watchdog = false;
        QTimer::singleShot(0, [quit, round] {
            if (round == 0) {
                quit->trigger();
            } else {
                QCoreApplication::quit();
            }
        });
        QTimer::singleShot(10000, [&watchdog] {
            watchdog = true;
            QCoreApplication::exit(3);
        });
        LogCapture capture;
        const int status = QApplication::exec();
        EXPECT_FALSE(watchdog) << round;
        EXPECT_EQ(status, 0) << round;
        const std::vector<std::string> lines = capture.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "applicationWillTerminate: Called."), lines.end()) << round;
        // The windows were not asked to close one by one.
        EXPECT_TRUE(shell->window(0)->isVisible()) << round;
    }
}

#ifdef KP_RASTERBENCH_EXE
TEST(ShellCommandLine, HelpAndVersionNeedNoDisplayAndWithoutOneTheProgramSaysSo)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    auto run = [&env](const QStringList& arguments, QString& out, QString& err) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(KP_RASTERBENCH_EXE, arguments);
        EXPECT_TRUE(process.waitForFinished(20000));
        out = QString::fromUtf8(process.readAllStandardOutput());
        err = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    };
    QString out, err;
    EXPECT_EQ(run({"--help"}, out, err), 0);
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    for (const char* option : {"--headless", "--open", "--menu", "--answer", "--keys", "--screen", "--snapshot",
                               "--version", "convert", "info", "--format", "--dither", "--compress", "--glyphs",
                               "--analyse", "--benchmark", "mono-threshold", "green-grey", "atkinson"}) {
        EXPECT_TRUE(out.contains(option)) << option;
    }
    // Every command that the menu table dispatches, as --menu takes it.
    const QStringList lines = out.split('\n');
    for (const std::string& command : RasterbenchMenuCommands()) {
        EXPECT_TRUE(lines.contains("  " + QString::fromStdString(command))) << command;
    }
    EXPECT_TRUE(lines.contains(QString::fromUtf8("  Fenstergröße/aRGB Fenster 1280 x 800")));
    EXPECT_EQ(run({"--version"}, out, err), 0);
    EXPECT_EQ(out.toStdString(), "Rasterbench 1.13\n");
    EXPECT_EQ(run({}, out, err), 1);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    EXPECT_TRUE(err.startsWith("rasterbench: no display")) << err.toStdString();
}
#endif

}  // namespace

TEST(ShellViews, AGraphicLargerThanItsWindowIsShownWholeAndClicksGiveItsPixels)
{
    // Window 0 (64 x 48) with a 256 x 96 graphic: white with one red column
    // at x = 40. Fitted it is shown a quarter large, 64 x 24, centred.
    ProgramView* view = shell->view(0);
    t_WindowVisible(0, true);
    ASSERT_TRUE(waitFor([view] { return view->isVisible(); }));
    ASSERT_EQ(view->size(), QSize(64, 48));
    PlatformPicture graphic;
    graphic.Width = 256;
    graphic.Height = 96;
    for (int64_t y = 0; y < 96; ++y)
        for (int64_t x = 0; x < 256; ++x) graphic.Pixels.push_back(x == 40 ? 0xFFFF0000u : 0xFFFFFFFFu);
    t_ViewSource source;
    source.Picture = std::make_shared<const PlatformPicture>(graphic);
    source.GraphicWidth = source.ContentWidth = 256;
    source.GraphicHeight = source.ContentHeight = 96;
    t_SetViewSource(0, source);
    view->setViewState(t_ViewState{});
    const QImage fitted = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_DOUBLE_EQ(view->layout().Scale, 0.25);
    // The screen column of graphic columns 40 ... 43 gives a quarter of the
    // red line's light: green and blue at three quarters of white's light,
    // 225 (the bytes averaged would give 191).
    EXPECT_EQ(fitted.pixel(10, 20), 0xFFFFE1E1u);
    EXPECT_EQ(fitted.pixel(11, 20), 0xFFFFFFFFu);
    EXPECT_EQ(shell->window(0)->windowTitle().right(6), QString("(25 %)"));
    const QRectF frame = view->property(kQtFrameProperty).toRectF();
    struct Click {
        QPoint at;
        int64_t x, y;  // the graphic pixel, from the top left
    };
    const auto clicks = [&](const std::vector<Click>& cases) {
        for (const Click& c : cases) {
            t_QueueClear(t_MouseEventQueue);
            sendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, c.at);
            const t_Event e = lastOf(t_MouseEventQueue);
            EXPECT_EQ(e.WindowX, int64_t(frame.x()) + c.x) << c.at.x() << "," << c.at.y();
            EXPECT_EQ(e.WindowY, int64_t(frame.y() + frame.height()) - c.y) << c.at.x() << "," << c.at.y();
            sendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, c.at);
        }
    };
    clicks({{QPoint(10, 14), 40, 8}, {QPoint(63, 35), 252, 92}});
    // "Originalgröße 1:1" as the program asks for it: about the view's
    // centre, graphic pixel (128, 48), so the view starts at (96, 24).
    t_PostViewRequest({t_ViewCommand::Actual, {0}});
    ASSERT_TRUE(waitFor([view] { return view->layout().Scale == 1; }));
    clicks({{QPoint(10, 5), 106, 29}, {QPoint(0, 0), 96, 24}});
    // One step larger: whole screen pixels a graphic pixel, about the centre.
    view->applyCommand(t_ViewCommand::ZoomIn);
    EXPECT_DOUBLE_EQ(view->layout().Scale, 2);
    clicks({{QPoint(32, 24), 128, 48}, {QPoint(33, 25), 128, 48}, {QPoint(34, 26), 129, 49}});
    t_SetViewSource(0, {});
    view->applyCommand(t_ViewCommand::Fit);
    view->grab();
}

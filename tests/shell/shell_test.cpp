// The desktop shell on Qt's offscreen platform: start-up, input reaching the
// runtime's queues, the close box, the views' pictures and files opened from
// the desktop. One application and one program thread serve every test; the
// program set up here only prepares two windows and then idles, so nothing
// takes events out of the queues under the tests.

#include <gtest/gtest.h>

#include <QApplication>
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
#include "shell/shell.h"
#include "text/font.h"
#include "tools/log.h"
#include "tools/resources.h"
#include "windows/memory.h"
#include "windows/window.h"
#include "windows/window_geometry.h"
#include "windows/window_image.h"
#include "windows/window_init.h"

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
auto lastOf(Q& queue)
{
    auto all = queue.snapshot();
    EXPECT_FALSE(all.empty());
    return all.empty() ? typename decltype(all)::value_type{} : all.back();
}

TEST(ShellLaunch, LogsTheStartUpInOrderAndLeavesTheApplicationRunning)
{
    const std::vector<std::string> expected = {
        "applicationWillFinishLaunching: Called.", "applicationDidFinishLaunching: Start.", "Program: Start.",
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
        t_EventQueue.clear();
        QKeyEvent press(QEvent::KeyPress, c.Key, c.Mods, QString::fromUtf8(c.Text));
        QCoreApplication::sendEvent(view, &press);
        ASSERT_EQ(t_EventQueue.size(), 1u);
        const t_Event e = lastOf(t_EventQueue);
        EXPECT_EQ(e.Kind, 1);
        EXPECT_EQ(e.Value, c.Value);
        EXPECT_EQ(e.CursorKeyPressed, c.Cursor);
        EXPECT_EQ(e.FunctionKeyPressed, c.Function);
        EXPECT_EQ(e.Window, 0);
        EXPECT_TRUE(t_KeyDown.load());
        QKeyEvent release(QEvent::KeyRelease, c.Key, c.Mods, QString::fromUtf8(c.Text));
        QCoreApplication::sendEvent(view, &release);
        EXPECT_FALSE(t_KeyDown.load());
    }
    // A modifier key alone changes the flags and queues nothing.
    t_EventQueue.clear();
    // As X11 reports them: the state before the event, which Qt turns into
    // the state after it for modifier keys.
    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &shiftDown);
    EXPECT_TRUE(t_ShiftDown.load());
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
    QCoreApplication::sendEvent(view, &shiftUp);
    EXPECT_FALSE(t_ShiftDown.load());
    EXPECT_EQ(t_EventQueue.size(), 0u);
}

TEST(ShellMouse, AClickGivesItsPixelInTheWindow)
{
    ProgramView* view = shell->view(0);
    t_WindowVisible(0, true);
    ASSERT_TRUE(waitFor([view] { return view->isVisible(); }));
    ASSERT_EQ(view->size(), QSize(64, 48));
    t_MouseEventQueue.clear();
    sendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(10, 5));
    const t_Event e = lastOf(t_MouseEventQueue);
    EXPECT_EQ(e.ClickX, 10);
    EXPECT_EQ(e.ClickY, 5);
    EXPECT_EQ(e.Index, 1);
    EXPECT_TRUE(t_LeftMouseDown.load());
    EXPECT_FALSE(t_RightMouseDown.load());
    sendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(10, 5));
    EXPECT_FALSE(t_LeftMouseDown.load());
    sendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, QPoint(63, 47));
    const t_Event r = lastOf(t_MouseEventQueue);
    EXPECT_EQ(r.ClickX, 63);
    EXPECT_EQ(r.ClickY, 47);
    EXPECT_TRUE(t_RightMouseDown.load());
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
    t_MenuEventQueue.clear();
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
    for (const std::string& menu : {"Bearbeiten", "Fenster"}) {
        for (const PlatformMenuItem& i : p.menuItems(menu)) tags.push_back(i.Tag);
    }
    for (int64_t tag : {110, 111, 112, 113, 114, 200, 201, 205, 206, 207, 208, 209, 210, 211, 212, 229, 230}) {
        EXPECT_NE(std::find(tags.begin(), tags.end(), tag), tags.end()) << tag;
    }
    for (int64_t tag = 213; tag <= 228; ++tag) EXPECT_NE(std::find(tags.begin(), tags.end(), tag), tags.end()) << tag;
}

TEST(ShellMenus, EveryProgramItemIsOneTheProgramDispatches)
{
    QtPlatform& p = shell->platformObject();
    int programItems = 0;
    for (const std::string& menu :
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
    t_FileEventQueue.clear();
    ASSERT_TRUE(Shell::openDocument(path.toStdString()));
    t_Event e = lastOf(t_FileEventQueue);
    EXPECT_EQ(e.Kind, 4);
    EXPECT_EQ(e.Description, path.toStdString());
    EXPECT_EQ(e.Value, 1);

    // A file dropped on a window.
    t_FileEventQueue.clear();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    ShellWindow* w = shell->window(0);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &drop);
    ASSERT_EQ(t_FileEventQueue.size(), 1u);
    EXPECT_EQ(lastOf(t_FileEventQueue).Description, path.toStdString());

    // A second launch: only absolute paths of existing regular files count.
    t_FileEventQueue.clear();
    ASSERT_TRUE(Shell::handOff(testServer, {"relative.gr", dir.path().toStdString(), "/no/such/file.gr",
                                            path.toStdString()}));
    ASSERT_TRUE(waitFor([] { return t_FileEventQueue.size() >= 1; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(t_FileEventQueue.size(), 1u);
    EXPECT_EQ(lastOf(t_FileEventQueue).Description, path.toStdString());
    t_FileEventQueue.clear();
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

#include "desktop/qt/qt_platform.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QCursor>
#include <QDateTime>
#include <QImage>
#include <QMenuBar>
#include <QStyle>
#include <cmath>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <chrono>
#include <thread>

#include "tools/log.h"
#include "tools/resources.h"

namespace {

// The primary screen's bottom edge in Qt's global coordinates: the line from
// which bottom-left y values are counted.
double screenBottom()
{
    QScreen* s = QGuiApplication::primaryScreen();
    if (s == nullptr) return 0;
    const QRect g = s->geometry();
    return g.y() + g.height();
}

PlatformRect toBottomLeft(const QRect& r)
{
    return PlatformRect{double(r.x()), screenBottom() - (r.y() + r.height()), double(r.width()), double(r.height())};
}

// Sizes and places from the runtime may be fractional or absurd; Qt wants
// integers within its coordinate range.
int clampCoord(double v)
{
    if (!(v == v)) return 0;  // NaN
    if (v > 1e6) return 1000000;
    if (v < -1e6) return -1000000;
    return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5);
}
int clampSize(double v) { return std::max(0, clampCoord(v)); }

PlatformPicture pictureFromImage(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    PlatformPicture p;
    p.Width = image.width();
    p.Height = image.height();
    p.Pixels.resize(static_cast<size_t>(p.Width) * static_cast<size_t>(p.Height));
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        std::copy(row, row + p.Width, p.Pixels.begin() + static_cast<ptrdiff_t>(y) * p.Width);
    }
    return p;
}

// The name filters of a panel: one filter with every type (upper and lower
// case, since Linux file names are case-sensitive while the program names
// its types in either case), and "every file" when other types are allowed.
QStringList nameFilters(const std::vector<std::string>& types, bool allowOthers)
{
    QStringList filters;
    if (!types.empty()) {
        QStringList patterns;
        for (const std::string& t : types) {
            const QString q = qs(t);
            for (const QString& v : {q.toLower(), q.toUpper()}) {
                const QString pattern = "*." + v;
                if (!patterns.contains(pattern)) patterns << pattern;
            }
        }
        filters << QString::fromUtf8("Dokumente (%1)").arg(patterns.join(' '));
    }
    if (types.empty() || allowOthers) filters << QString::fromUtf8("Alle Dateien (*)");
    return filters;
}

// A file dialog large enough for its name, size, type and date columns to
// read (Qt's default of about 620 x 410 cuts them), within the screen.
void sizeDialog(QFileDialog& dialog)
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    const QRect area = screen == nullptr ? QRect(0, 0, 1024, 768) : screen->availableGeometry();
    dialog.resize(std::min(900, area.width() * 9 / 10), std::min(600, area.height() * 9 / 10));
    dialog.setViewMode(QFileDialog::Detail);
}

}  // namespace

QRect qtplaceframe(const QRect& area, const QRect& wanted, int decoration, int bar, bool scalable)
{
    int width = std::max(1, wanted.width());
    int height = std::max(1, wanted.height());
    const int roomHeight = area.height() - decoration;
    bool scaled = false;
    if (scalable && (width > area.width() || height > roomHeight)) {
        // The content shrinks by one factor; the menu bar keeps its height.
        const double contentHeight = std::max(1, height - bar);
        const double f = std::min(double(area.width()) / width, double(roomHeight - bar) / contentHeight);
        if (f > 0) {
            width = std::max(1, int(std::floor(width * f)));
            height = bar + std::max(1, int(std::floor(contentHeight * f)));
            scaled = true;
        }
    }
    const int left = area.x();
    const int right = std::max(left, area.x() + area.width() - width);
    const int top = area.y() + decoration;
    // A frame made smaller to fit is placed wholly inside.
    const int lowest = scaled ? area.y() + area.height() - height : area.y() + area.height() - std::max(bar, 1);
    const int bottom = std::max(top, lowest);
    return QRect(std::clamp(wanted.x(), left, right), std::clamp(wanted.y(), top, bottom), width, height);
}

QRect qtscaledviewrect(const QSize& shown, const QSizeF& program, const QRectF& frame, double dpr, bool wholePixels)
{
    if (program.width() <= 0 || program.height() <= 0 || shown.isEmpty()) {
        return QRect(qRound(frame.x()), qRound(program.height() - frame.y() - frame.height()), qRound(frame.width()),
                     qRound(frame.height()));
    }
    if (!(dpr > 0)) dpr = 1;
    double s = std::min(shown.width() / program.width(), shown.height() / program.height());
    if (wholePixels && s * dpr >= 1) s = std::floor(s * dpr + 1e-9) / dpr;
    const double ox = (shown.width() - program.width() * s) / 2;
    const double oy = (shown.height() - program.height() * s) / 2;
    const int x = int(std::floor(ox + frame.x() * s));
    const int y = int(std::floor(oy + (program.height() - frame.y() - frame.height()) * s));
    return QRect(x, y, std::max(0, qRound(frame.width() * s)), std::max(0, qRound(frame.height() * s)));
}

std::string qttextwithlinefeeds(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out.push_back(text[i]);
            continue;
        }
        out.push_back('\n');
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
}

QtPlatform* qtplatform()
{
    if (!platforminstalled()) return nullptr;
    return dynamic_cast<QtPlatform*>(&platform());
}

QtPlatform::QtPlatform() : mainThread_(QThread::currentThread()) {}

QtPlatform::~QtPlatform() = default;

void QtPlatform::setInterface(const QtInterface& ui) { ui_ = ui; }

// --- Main thread and background work ----------------------------------------------

bool QtPlatform::isMainThread() const { return QThread::currentThread() == mainThread_; }

void QtPlatform::runOnMainSync(const std::function<void()>& work)
{
    if (isMainThread()) {
        work();
        return;
    }
    // The work is queued to the main thread's event loop; the caller sleeps
    // in 1 ms steps until it has run. The flag is shared because a caller
    // might in principle outlive nothing but its own stack frame: the queued
    // function holds it by value.
    auto done = std::make_shared<std::atomic<bool>>(false);
    const std::function<void()>* w = &work;
    QMetaObject::invokeMethod(
        qApp,
        [w, done] {
            (*w)();
            done->store(true, std::memory_order_release);
        },
        Qt::QueuedConnection);
    while (!done->load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void QtPlatform::runOnMainAsync(std::function<void()> work)
{
    QMetaObject::invokeMethod(
        qApp, [work = std::move(work)] { work(); }, Qt::QueuedConnection);
}

void QtPlatform::startBackground(std::function<void()> work)
{
    // Background tasks of the runtime may run for ever (the update
    // processes), so each gets a thread of its own instead of a pool slot.
    std::thread(std::move(work)).detach();
}

// --- Pasteboard ---------------------------------------------------------------------

std::optional<PlatformPicture> QtPlatform::pasteboardPicture()
{
    return onmainsync([]() -> std::optional<PlatformPicture> {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (data == nullptr || !data->hasImage()) return std::nullopt;
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (image.isNull()) return std::nullopt;
        return pictureFromImage(image);
    });
}

void QtPlatform::setPasteboardPicture(const PlatformPicture& picture)
{
    if (picture.Width <= 0 || picture.Height <= 0 || picture.Width > 65535 || picture.Height > 65535 ||
        picture.Pixels.size() != static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height)) {
        return;
    }
    onmainsync([&] {
        QImage image(int(picture.Width), int(picture.Height), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); ++y) {
            std::copy(picture.Pixels.begin() + static_cast<ptrdiff_t>(y) * picture.Width,
                      picture.Pixels.begin() + static_cast<ptrdiff_t>(y + 1) * picture.Width,
                      reinterpret_cast<uint32_t*>(image.scanLine(y)));
        }
        QGuiApplication::clipboard()->setImage(image);
    });
}

std::string QtPlatform::pasteboardText()
{
    // Text from other programs may end its lines with LF, CR LF or CR; the
    // runtime gets LF, which its readers take as a line end like CR.
    return qttextwithlinefeeds(onmainsync([] { return ss(QGuiApplication::clipboard()->text()); }));
}

void QtPlatform::setPasteboardText(const std::string& text)
{
    // The runtime separates lines with CR; Linux programs expect LF.
    const std::string lines = qttextwithlinefeeds(text);
    onmainsync([&] { QGuiApplication::clipboard()->setText(qs(lines)); });
}

void QtPlatform::clearPasteboard()
{
    onmainsync([] { QGuiApplication::clipboard()->clear(); });
}

// --- Windows placed by hand -------------------------------------------------------------------

namespace {

// How long after an arrangement the window manager's answers to it are
// still taken as the arranged frame, in milliseconds.
constexpr qint64 kArrangedSettleMs = 2000;

}  // namespace

void qtnotearranged(QWidget* window, const QRect& frame)
{
    if (window == nullptr) return;
    window->setProperty("kpArranged", frame);
    window->setProperty("kpArrangedUntil", QDateTime::currentMSecsSinceEpoch() + kArrangedSettleMs);
    window->setProperty("kpByHand", false);
}

void qtnotegeometry(QWidget* window)
{
    if (window == nullptr || !window->property("kpArranged").isValid()) return;
    if (QDateTime::currentMSecsSinceEpoch() > window->property("kpArrangedUntil").toLongLong()) return;
    window->setProperty("kpArranged", window->geometry());
}

bool qtplacedbyhand(const QWidget* window)
{
    if (window == nullptr) return false;
    if (window->property("kpByHand").toBool()) return true;
    const QVariant arranged = window->property("kpArranged");
    return arranged.isValid() && arranged.toRect() != window->geometry();
}

void qtnoteplacedbyhand(QWidget* window)
{
    if (window != nullptr) window->setProperty("kpByHand", true);
}

// --- Preferences ---------------------------------------------------------------------------

QString QtPlatform::preferencesFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/rasterbench/rasterbench.conf";
}

std::string QtPlatform::preference(const std::string& key)
{
    std::lock_guard<std::mutex> lock(preferencesMutex_);
    const QSettings settings(preferencesFile(), QSettings::IniFormat);
    return ss(settings.value(qs(key)).toString());
}

bool QtPlatform::setPreference(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(preferencesMutex_);
    // QSettings writes a new file beside the old one and renames it over
    // it, so a failed write leaves the choices kept before as they were.
    QSettings settings(preferencesFile(), QSettings::IniFormat);
    settings.setValue(qs(key), qs(value));
    settings.sync();
    if (settings.status() == QSettings::NoError) return true;
    kplog("setPreference: " + ss(preferencesFile()) + " could not be written.");
    return false;
}

// --- Application facts ------------------------------------------------------------------

std::string QtPlatform::applicationPath() const { return ss(QCoreApplication::applicationFilePath()); }

std::string QtPlatform::resourcesPath() const { return resourcefolder() + "/"; }

std::string QtPlatform::applicationName() const { return applicationName_; }

std::string QtPlatform::desktopPath() const
{
    QString path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    while (path.size() > 1 && path.endsWith('/')) path.chop(1);
    return ss(path);
}

// --- Outlets -------------------------------------------------------------------------------

uint64_t QtPlatform::idOfWindow(const QWidget* window) const
{
    if (window == nullptr) return 0;
    for (int n = 0; n < 8; ++n) {
        if (ui_.ProgramWindows[n] == window) return static_cast<uint64_t>(n) + 1;
    }
    for (int k = 0; k < 5; ++k) {
        if (ui_.NamedWindows[k] == window) return static_cast<uint64_t>(k) + 9;
    }
    return 0;
}

QWidget* QtPlatform::windowOfId(uint64_t id) const
{
    if (id >= 1 && id <= 8) return ui_.ProgramWindows[id - 1];
    if (id >= 9 && id <= 13) return ui_.NamedWindows[id - 9];
    return nullptr;
}

QWidget* QtPlatform::viewOfId(uint64_t id) const
{
    if (id >= 1 && id <= 8) return ui_.ProgramViews[id - 1];
    return nullptr;
}

PlatformView QtPlatform::programView(int n)
{
    if (n < 0 || n > 7 || ui_.ProgramViews[n].isNull()) return {};
    return PlatformView{static_cast<uint64_t>(n) + 1};
}

PlatformWindow QtPlatform::windowOfView(PlatformView view)
{
    QWidget* v = viewOfId(view.Id);
    if (v == nullptr) return {};
    return PlatformWindow{idOfWindow(v->window())};
}

PlatformWindow QtPlatform::namedWindow(PlatformNamedWindow which)
{
    const int k = static_cast<int>(which) - 8;
    if (k < 0 || k > 4 || ui_.NamedWindows[k].isNull()) return {};
    return PlatformWindow{static_cast<uint64_t>(k) + 9};
}

void QtPlatform::noteActive(const QWidget* window)
{
    const uint64_t id = idOfWindow(window);
    if (id != 0) lastActive_ = id;
}

PlatformWindow QtPlatform::mainWindow()
{
    // The active window when it is one of ours; otherwise the one that was
    // active last, as long as it is still shown (a window manager may leave
    // the application without an active window for a moment, for example
    // while a menu is open).
    if (const uint64_t id = idOfWindow(QApplication::activeWindow()); id != 0) return PlatformWindow{id};
    QWidget* last = windowOfId(lastActive_);
    if (last != nullptr && last->isVisible()) return PlatformWindow{lastActive_};
    return {};
}

// --- Windows ----------------------------------------------------------------------------------

PlatformRect QtPlatform::windowFrame(PlatformWindow window)
{
    QWidget* w = windowOfId(window.Id);
    if (w == nullptr) return {};
    return toBottomLeft(w->geometry());
}

namespace {

QMenuBar* menuBarOf(const QWidget* w)
{
    return w == nullptr ? nullptr : w->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
}
int barHeightOf(const QWidget* w)
{
    const QMenuBar* bar = menuBarOf(w);
    return bar == nullptr ? 0 : bar->sizeHint().height();
}

QRect availableGeometryAt(const QWidget* w, const QPoint& at)
{
    QScreen* s = QGuiApplication::screenAt(at);
    if (s == nullptr && w != nullptr) s = w->screen();
    if (s == nullptr) s = QGuiApplication::primaryScreen();
    return s == nullptr ? QRect(0, 0, 1 << 20, 1 << 20) : s->availableGeometry();
}

}  // namespace

int QtPlatform::decorationHeight(const QWidget* window) const
{
    if (window != nullptr && (window->windowFlags() & Qt::FramelessWindowHint)) return 0;
    if (QGuiApplication::platformName() == "offscreen") return 0;
    if (decoration_ >= 0) return decoration_;
    return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

PlatformRect QtPlatform::availableArea() const
{
    QScreen* s = QGuiApplication::primaryScreen();
    if (s == nullptr) return {};
    return toBottomLeft(s->availableGeometry());
}

void QtPlatform::keepTitleBarOnScreen(QWidget* w)
{
    if (w == nullptr || !w->isVisible() || !w->property("kpPlaced").toBool()) return;
    const QRect g = w->geometry();
    const int measured = g.y() - w->frameGeometry().y();
    const bool frameless = (w->windowFlags() & Qt::FramelessWindowHint) != 0;
    if (measured <= 0 && !frameless && QGuiApplication::platformName() != "offscreen") return;  // not known yet
    w->setProperty("kpPlaced", false);
    if (measured > 0) decoration_ = measured;
    // Placed again from the frame the program asked for, now with the real
    // title bar height.
    const QVariant wantedProperty = w->property("kpWanted");
    const QRect wanted = wantedProperty.isValid() ? wantedProperty.toRect() : g;
    const uint64_t id = idOfWindow(w);
    const bool program = id >= 1 && id <= 8;
    const QRect shown = qtplaceframe(availableGeometryAt(w, wanted.topLeft()), wanted,
                                     frameless ? 0 : std::max(measured, 0), barHeightOf(w), program);
    if (shown != g) w->setGeometry(shown);
}

void QtPlatform::setWindowFrame(PlatformWindow window, const PlatformRect& frame, bool display)
{
    QWidget* w = windowOfId(window.Id);
    if (w == nullptr) return;
    const int fx = clampCoord(frame.X);
    const int fw = std::max(1, clampSize(frame.Width));
    const int fh = std::max(1, clampSize(frame.Height));
    const int fyTop = clampCoord(screenBottom() - frame.Y - frame.Height);
    const QRect wanted(fx, fyTop, fw, fh);
    const int bar = barHeightOf(w);
    const bool program = window.Id >= 1 && window.Id <= 8;
    if (program && !ui_.ProgramViews[window.Id - 1].isNull()) {
        // The size of the content area as the program sees it: the view is
        // shown scaled from it to the area the window really has.
        if (QWidget* content = ui_.ProgramViews[window.Id - 1]->parentWidget()) {
            content->setProperty("kpProgramSize", QSizeF(fw, std::max(1, fh - bar)));
        }
    }
    // From now on the frame is the program's, no longer the arrangement's;
    // a window the user had placed by hand keeps that mark.
    if (qtplacedbyhand(w)) qtnoteplacedbyhand(w);
    w->setProperty("kpArranged", QVariant());
    const QRect shown =
        qtplaceframe(availableGeometryAt(w, wanted.topLeft()), wanted, decorationHeight(w), bar, program);
    w->setGeometry(shown);
    // Checked again once the window manager's frame is known.
    w->setProperty("kpPlaced", true);
    w->setProperty("kpWanted", wanted);
    // A hidden window gets its resize event only when it is shown; lay it
    // out now so that the views and text views have their places at once.
    QMetaObject::invokeMethod(w, "relayout", Qt::DirectConnection);
    if (display && w->isVisible()) w->repaint();
}

namespace {

// The program's own title of a window, without what the desktop adds.
QString programTitle(const QWidget* w)
{
    const QVariant title = w->property("kpTitle");
    return title.isValid() ? title.toString() : w->windowTitle();
}

}  // namespace

std::string QtPlatform::windowTitle(PlatformWindow window)
{
    QWidget* w = windowOfId(window.Id);
    return w == nullptr ? std::string() : ss(programTitle(w));
}

void QtPlatform::setWindowTitle(PlatformWindow window, const std::string& title)
{
    QWidget* w = windowOfId(window.Id);
    if (w == nullptr) return;
    w->setProperty("kpTitle", qs(title));
    w->setWindowTitle(qs(title) + w->property("kpTitleSuffix").toString());
}

void QtPlatform::setTitleSuffix(QWidget* w, const QString& suffix)
{
    if (w == nullptr) return;
    const QString title = programTitle(w);
    w->setProperty("kpTitle", title);
    w->setProperty("kpTitleSuffix", suffix);
    w->setWindowTitle(title + suffix);
}

int64_t QtPlatform::windowStyle(PlatformWindow window)
{
    QWidget* w = windowOfId(window.Id);
    if (w == nullptr) return 0;
    return (w->windowFlags() & Qt::FramelessWindowHint) ? kPlatformStyleBorderless : kPlatformStyleTitled;
}

void QtPlatform::setWindowStyle(PlatformWindow window, int64_t styleMask)
{
    QWidget* w = windowOfId(window.Id);
    if (w == nullptr) return;
    const bool frameless = styleMask == kPlatformStyleBorderless;
    if (bool(w->windowFlags() & Qt::FramelessWindowHint) == frameless) return;
    // Changing the flags of a shown window hides it; show it again so that
    // the style change alone does not change the visibility.
    const bool wasVisible = w->isVisible();
    w->setWindowFlag(Qt::FramelessWindowHint, frameless);
    if (wasVisible) w->show();
}

bool QtPlatform::windowVisible(PlatformWindow window)
{
    QWidget* w = windowOfId(window.Id);
    return w != nullptr && w->isVisible();
}

void QtPlatform::orderFront(PlatformWindow window)
{
    QWidget* w = windowOfId(window.Id);
    if (w == nullptr) return;
    w->show();
    w->raise();
}

void QtPlatform::orderOut(PlatformWindow window)
{
    QWidget* w = windowOfId(window.Id);
    if (w != nullptr) w->hide();
}

void QtPlatform::makeKeyAndOrderFront(PlatformWindow window)
{
    QWidget* w = windowOfId(window.Id);
    if (w == nullptr) return;
    w->show();
    w->raise();
    w->activateWindow();
    noteActive(w);
    // The key window's keys go to its view (the program's line input waits
    // for them there), not to whatever had the focus in it before.
    if (window.Id >= 1 && window.Id <= 8 && !ui_.ProgramViews[window.Id - 1].isNull()) {
        ui_.ProgramViews[window.Id - 1]->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void QtPlatform::setWindowBackground(PlatformWindow window, double red, double green, double blue, double alpha)
{
    QWidget* w = windowOfId(window.Id);
    if (w == nullptr) return;
    // The colour is the background around a program window's view; the
    // menu bar above keeps the application's colours.
    if (window.Id >= 1 && window.Id <= 8 && !ui_.ProgramViews[window.Id - 1].isNull() &&
        ui_.ProgramViews[window.Id - 1]->parentWidget() != nullptr) {
        w = ui_.ProgramViews[window.Id - 1]->parentWidget();
    }
    QPalette p = w->palette();
    p.setColor(QPalette::Window,
               QColor::fromRgbF(float(std::clamp(red, 0.0, 1.0)), float(std::clamp(green, 0.0, 1.0)),
                                float(std::clamp(blue, 0.0, 1.0)), float(std::clamp(alpha, 0.0, 1.0))));
    w->setPalette(p);
    w->setAutoFillBackground(true);
    w->update();
}

std::optional<PlatformRect> QtPlatform::screenFrameOfWindow(PlatformWindow window)
{
    QWidget* w = windowOfId(window.Id);
    if (w == nullptr || w->screen() == nullptr) return std::nullopt;
    return toBottomLeft(w->screen()->geometry());
}

PlatformRect QtPlatform::mainScreenFrame()
{
    QScreen* s = QGuiApplication::primaryScreen();
    if (s == nullptr) return {};
    return toBottomLeft(s->geometry());
}

// --- Views -------------------------------------------------------------------------------------

void QtPlatform::placeFromBottomLeft(QWidget* child, const QRectF& frame)
{
    if (child == nullptr) return;
    child->setProperty(kQtFrameProperty, frame);
    const QWidget* parent = child->parentWidget();
    const QSizeF program = parent == nullptr ? QSizeF() : parent->property("kpProgramSize").toSizeF();
    if (program.width() > 0 && program.height() > 0 && parent->width() > 0 && parent->height() > 0) {
        // A program window's view: scaled to the area the window has.
        child->setGeometry(qtscaledviewrect(parent->size(), program, frame, parent->devicePixelRatioF(),
                                            !child->property(kQtScalesItselfProperty).toBool()));
        return;
    }
    const int ph = parent == nullptr ? 0 : parent->height();
    const int h = clampSize(frame.height());
    child->setGeometry(clampCoord(frame.x()), clampCoord(ph - frame.y() - frame.height()), clampSize(frame.width()), h);
}

PlatformRect QtPlatform::bottomLeftFrame(const QWidget* child)
{
    if (child == nullptr) return {};
    const QVariant v = child->property(kQtFrameProperty);
    if (v.isValid()) {
        const QRectF f = v.toRectF();
        return PlatformRect{f.x(), f.y(), f.width(), f.height()};
    }
    const QRect g = child->geometry();
    const int ph = child->parentWidget() == nullptr ? 0 : child->parentWidget()->height();
    return PlatformRect{double(g.x()), double(ph - g.y() - g.height()), double(g.width()), double(g.height())};
}

PlatformRect QtPlatform::viewFrame(PlatformView view) { return bottomLeftFrame(viewOfId(view.Id)); }

void QtPlatform::setViewSize(PlatformView view, double width, double height)
{
    QWidget* v = viewOfId(view.Id);
    if (v == nullptr) return;
    const PlatformRect f = bottomLeftFrame(v);
    placeFromBottomLeft(v, QRectF(f.X, f.Y, width, height));
}

void QtPlatform::setViewOrigin(PlatformView view, double x, double y)
{
    QWidget* v = viewOfId(view.Id);
    if (v == nullptr) return;
    const PlatformRect f = bottomLeftFrame(v);
    placeFromBottomLeft(v, QRectF(x, y, f.Width, f.Height));
}

void QtPlatform::setNeedsDisplay(PlatformView view)
{
    if (QWidget* v = viewOfId(view.Id)) v->update();
}

void QtPlatform::displayNow(PlatformView view)
{
    // repaint() paints before it returns (for a visible widget), so the new
    // picture is drawn when the runtime's "redraw now" comes back.
    if (QWidget* v = viewOfId(view.Id)) v->repaint();
}

// --- Text windows ------------------------------------------------------------------------------

namespace {
int textIndex(PlatformTextWindow which)
{
    const int k = static_cast<int>(which) - 8;
    return (k >= 0 && k <= 2) ? k : -1;
}
}  // namespace

bool QtPlatform::hasTextView(PlatformTextWindow which)
{
    const int k = textIndex(which);
    return k >= 0 && !ui_.TextViews[k].isNull();
}

std::string QtPlatform::textViewText(PlatformTextWindow which)
{
    const int k = textIndex(which);
    if (k < 0 || ui_.TextViews[k].isNull()) return {};
    return ss(ui_.TextViews[k]->toPlainText());
}

void QtPlatform::setTextViewText(PlatformTextWindow which, const std::string& text)
{
    const int k = textIndex(which);
    if (k < 0 || ui_.TextViews[k].isNull()) return;
    ui_.TextViews[k]->setPlainText(qs(text));
}

void QtPlatform::configureTextView(PlatformTextWindow which, const std::string& fontName, double fontSize)
{
    const int k = textIndex(which);
    if (k < 0 || ui_.TextViews[k].isNull()) return;
    // A plain text edit does no quote, dash or link substitution of its own,
    // so only the font is left to set: the named face when the system has
    // it, else the desktop's fixed-width font.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontDatabase::hasFamily(qs(fontName))) font.setFamily(qs(fontName));
    if (fontSize > 0 && fontSize < 1000) font.setPointSizeF(fontSize);
    ui_.TextViews[k]->setFont(font);
    ui_.TextViews[k]->setLineWrapMode(QPlainTextEdit::NoWrap);
}

void QtPlatform::setTextViewNeedsDisplay(PlatformTextWindow which)
{
    const int k = textIndex(which);
    if (k >= 0 && !ui_.TextViews[k].isNull()) ui_.TextViews[k]->viewport()->update();
}

void QtPlatform::scrollTextViewToEnd(PlatformTextWindow which)
{
    const int k = textIndex(which);
    if (k < 0 || ui_.TextViews[k].isNull()) return;
    QScrollBar* bar = ui_.TextViews[k]->verticalScrollBar();
    bar->setValue(bar->maximum());
}

PlatformRect QtPlatform::scrollViewFrame(PlatformTextWindow which)
{
    const int k = textIndex(which);
    if (k < 0 || ui_.TextViews[k].isNull()) return {};
    return bottomLeftFrame(ui_.TextViews[k]);
}

void QtPlatform::setScrollViewFrame(PlatformTextWindow which, const PlatformRect& frame)
{
    const int k = textIndex(which);
    if (k < 0 || ui_.TextViews[k].isNull()) return;
    placeFromBottomLeft(ui_.TextViews[k], QRectF(frame.X, frame.Y, frame.Width, frame.Height));
}

bool QtPlatform::hasRuler(PlatformTextWindow which)
{
    const int k = textIndex(which);
    return k >= 0 && !ui_.Rulers[k].isNull();
}

std::string QtPlatform::rulerText(PlatformTextWindow which)
{
    const int k = textIndex(which);
    if (k < 0 || ui_.Rulers[k].isNull()) return {};
    return ss(ui_.Rulers[k]->text());
}

void QtPlatform::setRulerText(PlatformTextWindow which, const std::string& text)
{
    const int k = textIndex(which);
    if (k >= 0 && !ui_.Rulers[k].isNull()) ui_.Rulers[k]->setText(qs(text));
}

PlatformRect QtPlatform::rulerFrame(PlatformTextWindow which)
{
    const int k = textIndex(which);
    if (k < 0 || ui_.Rulers[k].isNull()) return {};
    return bottomLeftFrame(ui_.Rulers[k]);
}

void QtPlatform::setRulerFrame(PlatformTextWindow which, const PlatformRect& frame)
{
    const int k = textIndex(which);
    if (k < 0 || ui_.Rulers[k].isNull()) return;
    placeFromBottomLeft(ui_.Rulers[k], QRectF(frame.X, frame.Y, frame.Width, frame.Height));
}

// --- Menu bar ------------------------------------------------------------------------------------

QMenu* QtPlatform::findMenu(const std::string& title) const
{
    for (const auto& [t, menu] : ui_.Menus) {
        if (t == title && !menu.isNull()) return menu;
    }
    return nullptr;
}

PlatformMenuItem QtPlatform::menuItemOf(const QAction* action)
{
    PlatformMenuItem item;
    if (action == nullptr) return item;
    item.Separator = action->isSeparator();
    if (!item.Separator) item.Title = ss(action->text());
    item.Checked = action->isChecked();
    item.Tag = action->property(kQtTagProperty).toLongLong();
    item.KeyEquivalent = ss(action->property(kQtKeyProperty).toString());
    item.KeyModifiers = action->property(kQtModsProperty).toULongLong();
    const QVariant menu = action->property("kpMenu");
    item.HasMenu = menu.isValid();
    item.MenuTitle = ss(menu.toString());
    item.Enabled = action->isEnabled();
    return item;
}

bool QtPlatform::hasMenu(const std::string& menuTitle) { return findMenu(menuTitle) != nullptr; }

std::vector<PlatformMenuItem> QtPlatform::menuItems(const std::string& menuTitle)
{
    std::vector<PlatformMenuItem> items;
    QMenu* menu = findMenu(menuTitle);
    if (menu == nullptr) return items;
    for (const QAction* a : menu->actions()) {
        PlatformMenuItem item = menuItemOf(a);
        item.HasMenu = true;
        item.MenuTitle = menuTitle;
        items.push_back(item);
    }
    return items;
}

bool QtPlatform::removeMenuItem(const std::string& menuTitle, int64_t position)
{
    QMenu* menu = findMenu(menuTitle);
    if (menu == nullptr) return false;
    const QList<QAction*> actions = menu->actions();
    if (position < 0 || position >= actions.size()) return false;
    QAction* a = actions[static_cast<qsizetype>(position)];
    menu->removeAction(a);
    // The action may be on its way through a triggered signal; delete it
    // when control is back in the event loop.
    if (a->parent() == menu) a->deleteLater();
    return true;
}

bool QtPlatform::setMenuItemEnabled(const std::string& menuTitle, const std::string& itemTitle, bool enabled)
{
    QMenu* menu = findMenu(menuTitle);
    if (menu == nullptr) return false;
    const QString title = qs(itemTitle);
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || a->text() != title) continue;
        // A disabled action is drawn greyed in every menu bar that holds the
        // menu, and Qt ignores its shortcut.
        a->setEnabled(enabled);
        return true;
    }
    return false;
}

bool QtPlatform::setMenuItemChecked(const std::string& menuTitle, int64_t position, bool checked)
{
    QMenu* menu = findMenu(menuTitle);
    if (menu == nullptr) return false;
    const QList<QAction*> actions = menu->actions();
    if (position < 0 || position >= actions.size()) return false;
    QAction* a = actions[static_cast<qsizetype>(position)];
    if (a->isSeparator()) return false;
    a->setCheckable(true);
    a->setChecked(checked);
    return true;
}

// --- Panels -----------------------------------------------------------------------------------------

PanelAnswer QtPlatform::runOpenPanel(const OpenPanelRequest& request)
{
    PanelAnswer answer;
    QFileDialog dialog(QApplication::activeWindow(), qs(request.Title));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (request.CanChooseDirectories && !request.CanChooseFiles) {
        dialog.setFileMode(QFileDialog::Directory);
    } else {
        dialog.setFileMode(request.AllowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    dialog.setNameFilters(nameFilters(request.FileTypes, false));
    dialog.setLabelText(QFileDialog::Accept, qs(request.Prompt));
    if (!request.Message.empty()) dialog.setLabelText(QFileDialog::LookIn, qs(request.Message));
    dialog.setOption(QFileDialog::DontResolveSymlinks, !request.ResolvesAliases);
    dialog.setModal(true);
    sizeDialog(dialog);
    if (dialog.exec() != QDialog::Accepted) return answer;
    answer.Ok = true;
    for (const QString& f : dialog.selectedFiles()) answer.Items.push_back(ss(f));
    return answer;
}

PanelAnswer QtPlatform::runSavePanel(const SavePanelRequest& request)
{
    PanelAnswer answer;
    QFileDialog dialog(QApplication::activeWindow(), qs(request.Title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(nameFilters(request.FileTypes, request.AllowsOtherFileTypes));
    dialog.setLabelText(QFileDialog::Accept, qs(request.Prompt));
    if (!request.NameFieldLabel.empty()) dialog.setLabelText(QFileDialog::FileName, qs(request.NameFieldLabel));
    if (!request.Message.empty()) dialog.setLabelText(QFileDialog::LookIn, qs(request.Message));
    dialog.selectFile(qs(request.NameField));
    dialog.setModal(true);
    sizeDialog(dialog);
    if (dialog.exec() != QDialog::Accepted) return answer;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return answer;
    answer.Ok = true;
    answer.Items.push_back(ss(files.first()));
    return answer;
}

void QtPlatform::beep()
{
    if (isMainThread()) {
        QApplication::beep();
    } else {
        runOnMainAsync([] { QApplication::beep(); });
    }
}

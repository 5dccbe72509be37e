#include "desktop/shell/shell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <unistd.h>

#include "desktop/shell/keys.h"
#include "tools/log.h"
#include "tools/threads.h"

namespace {

Shell* theShell = nullptr;

// Margins of the text windows: the pasteboard's scroll view lies 10 points
// inside its content area on every side; printer and console have theirs 20
// points from the left, right and bottom, and a 19-point ruler above it
// with a 4-point gap and 12 points to the top edge.
constexpr int kRulerHeight = 19;

// The modifier state after a press or release of a modifier key. Qt turns
// the state before the event, which X11 reports, into the state after it;
// a released key's own modifier is taken away once more for platforms that
// report the state after the event already.
uint64_t modifiersAfter(const QKeyEvent* e, bool released)
{
    Qt::KeyboardModifiers m = e->modifiers();
    if (released) {
        switch (e->key()) {
        case Qt::Key_Shift: m &= ~Qt::ShiftModifier; break;
        case Qt::Key_Control: m &= ~Qt::ControlModifier; break;
        case Qt::Key_Alt: m &= ~Qt::AltModifier; break;
        case Qt::Key_AltGr: m &= ~Qt::GroupSwitchModifier; break;
        case Qt::Key_Meta: m &= ~Qt::MetaModifier; break;
        default: break;
        }
    }
    return TranslateModifiers(m);
}

bool isModifierOnly(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr ||
           key == Qt::Key_Meta || key == Qt::Key_CapsLock || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

void layoutTextWindow(ShellWindow* w, QtPlatform& p)
{
    const int n = w->number();
    if (n < 8 || n > 10) return;
    const int cw = w->content()->width();
    const int ch = w->content()->height();
    const auto which = static_cast<PlatformTextWindow>(n);
    if (n == 8) {
        p.setScrollViewFrame(which, PlatformRect{10, 10, double(cw - 20), double(ch - 20)});
        return;
    }
    p.setScrollViewFrame(which, PlatformRect{20, 20, double(cw - 40), double(ch - 40 - 15)});
    const PlatformRect ruler = p.rulerFrame(which);
    p.setRulerFrame(which, PlatformRect{ruler.X, ruler.Y, double(cw - 48), kRulerHeight});
}

}  // namespace

// --- ContentWidget -----------------------------------------------------------------

ContentWidget::ContentWidget(QWidget* parent) : QWidget(parent) {}

void ContentWidget::reanchor()
{
    const int h = height();
    const int delta = lastHeight_ < 0 ? 0 : h - lastHeight_;
    lastHeight_ = h;
    for (QObject* o : children()) {
        auto* child = qobject_cast<QWidget*>(o);
        if (child == nullptr) continue;
        const QVariant v = child->property(kQtFrameProperty);
        if (!v.isValid()) continue;
        QRectF f = v.toRectF();
        if (child->property("kpAnchorTop").toBool()) f.moveTop(f.y() + delta);
        QtPlatform::placeFromBottomLeft(child, f);
    }
}

void ContentWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    reanchor();
}

// --- ShellWindow -----------------------------------------------------------------------

ShellWindow::ShellWindow(Shell* shell, int number)
    : QWidget(nullptr), shell_(shell), number_(number), bar_(new QMenuBar(this)), content_(new ContentWidget(this))
{
    setAcceptDrops(true);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void ShellWindow::relayout()
{
    const int barHeight = bar_->sizeHint().height();
    bar_->setGeometry(0, 0, width(), barHeight);
    content_->setGeometry(0, barHeight, width(), std::max(0, height() - barHeight));
    content_->reanchor();
    // The delegate's resize callback: the text windows keep their margins.
    shell_->windowResized(this);
}

void ShellWindow::closeEvent(QCloseEvent* event)
{
    // No window is ever closed: the close box hides it.
    event->ignore();
    shell_->closeBoxClicked(this);
}

void ShellWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
    qtnotegeometry(this);
}

void ShellWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    qtnotegeometry(this);
    // The window manager's frame becomes known only after the window is
    // shown; a frame the program set is then checked once more, with the
    // real title bar.
    if (QtPlatform* p = qtplatform()) p->keepTitleBarOnScreen(this);
}

void ShellWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    shownOnce_ = true;
    if (QtPlatform* p = qtplatform()) p->keepTitleBarOnScreen(this);
}

void ShellWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (QtPlatform* p = qtplatform()) p->noteActive(this);
        // Keys typed into a program window go to its view, however the
        // window became active (a click on its title bar, the window
        // manager, a menu command that brought it forward).
        if (number_ <= 7) {
            QWidget* view = shell_->view(number_);
            if (view != nullptr && focusWidget() != view) view->setFocus(Qt::ActiveWindowFocusReason);
        }
    }
}

void ShellWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        for (const QUrl& url : event->mimeData()->urls()) {
            if (url.isLocalFile()) {
                event->acceptProposedAction();
                return;
            }
        }
    }
}

void ShellWindow::dropEvent(QDropEvent* event)
{
    bool any = false;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile()) continue;
        shell_->openFromDesktop(ss(QFileInfo(url.toLocalFile()).absoluteFilePath()));
        any = true;
    }
    if (any) event->acceptProposedAction();
}

// --- ProgramView -----------------------------------------------------------------------------

ProgramView::ProgramView(int n, QWidget* parent)
    : QWidget(parent), n_(n), hbar_(new QScrollBar(Qt::Horizontal, this)), vbar_(new QScrollBar(Qt::Vertical, this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (QScrollBar* bar : {hbar_, vbar_}) {
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (syncing_) return;
            const t_ViewLayout l = layout();
            state_ = t_ViewState{l.Scale, hbar_->value() / l.Scale, vbar_->value() / l.Scale};
            update();
        });
    }
}

bool ProgramView::focusNextPrevChild(bool) { return false; }  // Tab is a key of the program

bool ProgramView::event(QEvent* event)
{
    // While the program reads a typed line, Ctrl-Z empties the line's
    // default answer: the key goes to the view instead of choosing
    // "Widerrufen", which would take back the step before the line's
    // command once that command is done.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Z && key->modifiers() == Qt::ControlModifier && InboundLineInputWaiting()) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

QSizeF ProgramView::windowSize() const
{
    // The picture shown last; before the first one, the view's frame as the
    // program set it.
    if (picture_.Width > 0 && picture_.Height > 0) return QSizeF(double(picture_.Width), double(picture_.Height));
    return property(kQtFrameProperty).toRectF().size();
}

QSizeF ProgramView::contentSize() const
{
    if (source_.Picture) return QSizeF(source_.ContentWidth, source_.ContentHeight);
    return windowSize();
}

double ProgramView::windowFactor() const
{
    // The factor at which the view shows the window's own picture: the
    // view's placement keeps it at whole device pixels a window pixel.
    const QSizeF w = windowSize();
    if (w.width() <= 0 || w.height() <= 0 || width() <= 0 || height() <= 0) return 1;
    return std::min(double(width()) / w.width(), double(height()) / w.height());
}

t_ViewLayout ProgramView::layout() const
{
    const QSizeF c = contentSize();
    return t_ResolveView(state_, c.width(), c.height(), width(), height(), windowFactor());
}

void ProgramView::setViewState(const t_ViewState& state)
{
    state_ = state;
    update();
}

void ProgramView::applyCommand(t_ViewCommand command)
{
    const t_ViewLayout l = layout();
    const double cx = width() / 2.0, cy = height() / 2.0;
    switch (command) {
    case t_ViewCommand::Fit: state_ = t_ViewState{}; break;
    case t_ViewCommand::Actual: state_ = t_ViewZoomAbout(l, 1, cx, cy); break;
    case t_ViewCommand::ZoomIn: state_ = t_ViewZoomAbout(l, t_ViewZoomStep(l.Scale, 1), cx, cy); break;
    case t_ViewCommand::ZoomOut: state_ = t_ViewZoomAbout(l, t_ViewZoomStep(l.Scale, -1), cx, cy); break;
    default: return;
    }
    update();
}

QString ProgramView::scaleText(double scale)
{
    const double percent = scale * 100;
    if (percent < 10) return QString::number(std::round(percent * 10) / 10, 'g', 2).replace('.', ',') + " %";
    return QString::number(std::lround(percent)) + " %";
}

void ProgramView::takePicture()
{
    std::optional<InboundPicture> taken = InboundWindowPicture(static_cast<uint8_t>(n_));
    if (!taken) return;
    std::optional<PlatformPicture>& picture = taken->Picture;
    if (picture && picture->Width > 0 && picture->Height > 0 &&
        picture->Pixels.size() == static_cast<size_t>(picture->Width * picture->Height)) {
        picture_ = std::move(*picture);
    }
    source_ = std::move(taken->Source);
    // Showing a whole graphic, the view takes all the room its window has
    // (the graphic is reduced to it anyway); showing the window's picture,
    // it is placed at whole device pixels a window pixel, as before.
    const bool scalesItself = source_.Picture != nullptr;
    if (property(kQtScalesItselfProperty).toBool() != scalesItself) {
        setProperty(kQtScalesItselfProperty, scalesItself);
        if (QWidget* parent = parentWidget()) QMetaObject::invokeMethod(parent, "reanchor", Qt::QueuedConnection);
    }
    // Another graphic (or a window of another size) starts at "fit" again.
    const QSizeF content = contentSize();
    if (content != lastContent_) {
        lastContent_ = content;
        state_ = t_ViewState{};
    }
}

QRectF ProgramView::visiblePart(const t_ViewLayout& l) const
{
    return QRectF(l.Shown.X, l.Shown.Y, l.Shown.Width, l.Shown.Height).intersected(QRectF(0, 0, width(), height()));
}

QImage ProgramView::render(const t_ViewLayout& l)
{
    // The visible part of the content in content pixels, then in the
    // picture's pixels, brought to the part's size in device pixels.
    const QRectF part = visiblePart(l);
    if (part.isEmpty()) return {};
    const PlatformPicture& picture = source_.Picture ? *source_.Picture : picture_;
    const double coverWidth = source_.Picture ? source_.GraphicWidth : double(picture_.Width);
    const double coverHeight = source_.Picture ? source_.GraphicHeight : double(picture_.Height);
    const double fx = double(picture.Width) / coverWidth, fy = double(picture.Height) / coverHeight;
    const QRectF rect((part.x() - l.Shown.X) / l.Scale * fx, (part.y() - l.Shown.Y) / l.Scale * fy,
                      part.width() / l.Scale * fx, part.height() / l.Scale * fy);
    const double dpr = devicePixelRatioF();
    const QSize size(std::max(1, int(std::lround(part.width() * dpr))),
                     std::max(1, int(std::lround(part.height() * dpr))));
    if (source_.Picture && cachePicture_ == source_.Picture.get() && cacheRect_ == rect && cacheSize_ == size) {
        return cache_;
    }
    PlatformPicture out = t_ScaleViewPixels(picture, t_ViewRect{rect.x(), rect.y(), rect.width(), rect.height()},
                                            size.width(), size.height(), source_.Background);
    if (out.Pixels.empty()) return {};
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        std::copy(out.Pixels.begin() + static_cast<ptrdiff_t>(y) * size.width(),
                  out.Pixels.begin() + static_cast<ptrdiff_t>(y + 1) * size.width(),
                  reinterpret_cast<uint32_t*>(image.scanLine(y)));
    }
    image.setDevicePixelRatio(dpr);
    cachePicture_ = source_.Picture ? source_.Picture.get() : nullptr;
    cacheRect_ = rect;
    cacheSize_ = size;
    cache_ = image;
    return image;
}

void ProgramView::paintEvent(QPaintEvent*)
{
    takePicture();
    QPainter painter(this);
    // Around the content, the window's own background (its border colour).
    const QColor around = parentWidget() != nullptr ? parentWidget()->palette().color(QPalette::Window)
                                                    : palette().color(QPalette::Window);
    if (picture_.Width <= 0 && !source_.Picture) {
        painter.fillRect(rect(), around);
        return;
    }
    const t_ViewLayout l = layout();
    const QImage image = render(l);
    const QRectF part = visiblePart(l);
    if (image.isNull()) {
        painter.fillRect(rect(), around);
    } else {
        QRegion margins(rect());
        // Only whole pixels the picture covers are left out: a pixel it
        // covers in part is filled first and drawn over.
        const QPoint inner(int(std::ceil(part.left())), int(std::ceil(part.top())));
        const QPoint outer(int(std::floor(part.right())), int(std::floor(part.bottom())));
        margins -= QRegion(QRect(inner, QSize(outer.x() - inner.x(), outer.y() - inner.y())));
        for (const QRect& r : margins) painter.fillRect(r, around);
        painter.drawImage(part.topLeft(), image);
    }
    syncScrollBars(l);
    showScale(l.Scale);
}

void ProgramView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    syncScrollBars(layout());
}

void ProgramView::syncScrollBars(const t_ViewLayout& l)
{
    // The bars lie over the view's right and bottom edges, shown only along
    // an axis where the view shows part of the content; values are screen
    // pixels of the scaled content.
    syncing_ = true;
    const int thickness = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const bool across = l.Shown.Width > width() + 0.5;
    const bool down = l.Shown.Height > height() + 0.5;
    hbar_->setVisible(across);
    vbar_->setVisible(down);
    if (across) {
        hbar_->setGeometry(0, height() - thickness, width() - (down ? thickness : 0), thickness);
        hbar_->setRange(0, int(std::ceil(l.Shown.Width - width())));
        hbar_->setPageStep(width());
        hbar_->setSingleStep(std::max(1, width() / 20));
        hbar_->setValue(int(std::lround(l.ScrollX * l.Scale)));
    }
    if (down) {
        vbar_->setGeometry(width() - thickness, 0, thickness, height() - (across ? thickness : 0));
        vbar_->setRange(0, int(std::ceil(l.Shown.Height - height())));
        vbar_->setPageStep(height());
        vbar_->setSingleStep(std::max(1, height() / 20));
        vbar_->setValue(int(std::lround(l.ScrollY * l.Scale)));
    }
    syncing_ = false;
}

void ProgramView::showScale(double scale)
{
    // The title says the view's scale whenever the view shows other than
    // the window's own picture fitted (a graphic larger than the window, or
    // a zoom the user chose); the program's title itself stays as the
    // program set it (QtPlatform keeps it apart).
    const bool plain = !source_.Picture && state_.Scale == 0;
    const QString text = plain ? QString() : scaleText(scale);
    if (text == shownScale_) return;
    shownScale_ = text;
    QtPlatform::setTitleSuffix(window(), text.isEmpty() ? QString() : "  (" + text + ")");
}

void ProgramView::scrollBy(double dx, double dy)
{
    const t_ViewLayout l = layout();
    state_ = t_ViewState{l.Scale, l.ScrollX + dx / l.Scale, l.ScrollY + dy / l.Scale};
    update();
}

void ProgramView::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl and the wheel: one zoom step a notch, about the pointer.
        if (delta.y() == 0) return;
        const t_ViewLayout l = layout();
        const QPointF at = event->position();
        state_ = t_ViewZoomAbout(l, t_ViewZoomStep(l.Scale, delta.y() > 0 ? 1 : -1), at.x(), at.y());
        update();
        event->accept();
        return;
    }
    // A notch (120) scrolls 48 screen pixels; Shift turns it sideways.
    double dx = -delta.x() * 0.4, dy = -delta.y() * 0.4;
    if (event->modifiers() & Qt::ShiftModifier) std::swap(dx, dy);
    scrollBy(dx, dy);
    event->accept();
}

void ProgramView::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging with the middle button, or with the left one once it has
    // moved a few pixels, moves the picture with the pointer.
    const QPointF p = event->position();
    const bool middle = event->buttons() & Qt::MiddleButton;
    const bool left = event->buttons() & Qt::LeftButton;
    if (!middle && !left) return;
    if (!dragging_ && (middle || QLineF(p, dragFrom_).length() >= 4)) {
        const t_ViewLayout l = layout();
        dragging_ = l.Shown.Width > width() + 0.5 || l.Shown.Height > height() + 0.5;
    }
    if (!dragging_) return;
    scrollBy(dragFrom_.x() - p.x(), dragFrom_.y() - p.y());
    dragFrom_ = p;
}

void ProgramView::keyPressEvent(QKeyEvent* event)
{
    if (isModifierOnly(event->key())) {
        InboundModifiers(modifiersAfter(event, false));
        return;
    }
    const std::optional<PlatformKeyEvent> key =
        TranslateKey(event->key(), event->modifiers(), event->nativeScanCode(), event->text());
    if (InboundWindowTakesInput(static_cast<uint8_t>(n_), "viewKeyDown") && key) {
        InboundKey(static_cast<uint8_t>(n_), *key);
    }
    InboundKeyDown(true);
}

void ProgramView::keyReleaseEvent(QKeyEvent* event)
{
    if (isModifierOnly(event->key())) {
        InboundModifiers(modifiersAfter(event, true));
        return;
    }
    QWidget::keyReleaseEvent(event);
    InboundKeyDown(false);
}

void ProgramView::mousePressEvent(QMouseEvent* event)
{
    dragFrom_ = event->position();
    dragging_ = false;
    const bool left = event->button() == Qt::LeftButton;
    const bool right = event->button() == Qt::RightButton;
    if (!left && !right) return;
    setFocus(Qt::MouseFocusReason);
    if (theShell != nullptr) theShell->noteActiveView(n_);
    if (InboundWindowTakesInput(static_cast<uint8_t>(n_), "viewMouseDown")) {
        // The location in the program's content area, from its bottom
        // left: the pixel under the pointer at the view's zoom, taken
        // through the view's frame as the program set it.
        const QRectF frame = property(kQtFrameProperty).toRectF();
        int64_t x = 0, y = 0;
        t_ViewPointToContent(layout(), event->position().x(), event->position().y(), x, y);
        PlatformMouseEvent m;
        const Qt::MouseButtons b = event->buttons();
        if (b & Qt::LeftButton) m.PressedButtons |= 1;
        if (b & Qt::RightButton) m.PressedButtons |= 2;
        if (b & Qt::MiddleButton) m.PressedButtons |= 4;
        m.ModifierFlags = TranslateModifiers(event->modifiers());
        m.X = frame.x() + double(x);
        m.Y = frame.y() + frame.height() - double(y);
        InboundMouse(static_cast<uint8_t>(n_), m);
    }
    InboundMouseButtons(left, right);
}

void ProgramView::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    dragging_ = false;
    InboundMouseButtons(false, false);
}

// --- Shell --------------------------------------------------------------------------------------

Shell::Shell() { theShell = this; }

Shell::~Shell()
{
    if (theShell == this) theShell = nullptr;
}

ShellWindow* Shell::window(int number) const
{
    if (number < 0 || number >= static_cast<int>(windows_.size())) return nullptr;
    return windows_[static_cast<size_t>(number)];
}

ProgramView* Shell::view(int n) const
{
    if (n < 0 || n > 7) return nullptr;
    return qobject_cast<ProgramView*>(platform_->interface().ProgramViews[n].data());
}

namespace {

// A key equivalent such as "Ctrl+Shift+O" as the runtime's menu records
// hold it: the key in lower case and the modifier mask, Ctrl standing for
// Command.
void keyEquivalentOf(const QKeySequence& sequence, QString& key, uint64_t& mods)
{
    key.clear();
    mods = 0;
    if (sequence.isEmpty()) return;
    const QKeyCombination c = sequence[0];
    const Qt::KeyboardModifiers m = c.keyboardModifiers();
    if (m & Qt::ControlModifier) mods |= kPlatformModCommand;
    if (m & Qt::ShiftModifier) mods |= kPlatformModShift;
    if (m & Qt::AltModifier) mods |= kPlatformModOption;
    key = QKeySequence(c.key()).toString(QKeySequence::PortableText).toLower();
}

}  // namespace

namespace {

// Qt's own texts (file dialogs, message boxes, context menus) in German,
// like every text of the program, from Debian's Qt translations. Without
// the package the dialogs stay in English and nothing else changes.
void loadQtTranslations()
{
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    auto* translator = new QTranslator(qApp);
    if (translator->load(QLocale(QLocale::German, QLocale::Germany), "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

// The menu bar in the application's own colours: it must not take the
// program's border colour of its window.
void styleMenuBar(QMenuBar* bar)
{
    bar->setPalette(QApplication::palette(bar));
    bar->setAutoFillBackground(true);
    // Items a little tighter than the style's default, so that every menu
    // title fits the narrowest window the converter sets (560 points).
    bar->setStyleSheet("QMenuBar::item { padding: 3px 6px; }");
}

}  // namespace

void Shell::buildMenus(QtInterface& ui)
{
    // Every window gets the same menus in its menu bar.
    for (const InterfaceMenu& m : description_.Menus) {
        const QString title = qs(m.Title);
        auto* menu = new QMenu(title);
        menus_.push_back(menu);
        for (const InterfaceItem& item : m.Items) {
            if (item.Separator) {
                QAction* s = menu->addSeparator();
                s->setProperty("kpMenu", title);
                continue;
            }
            auto* action = new QAction(qs(item.Title), menu);
            action->setProperty("kpMenu", title);
            // An item with a "checked" key shows a check mark the program
            // sets and takes away.
            if (item.Checkable) {
                action->setCheckable(true);
                action->setChecked(item.Checked);
            }
            const QKeySequence sequence = QKeySequence::fromString(qs(item.Key), QKeySequence::PortableText);
            if (!sequence.isEmpty()) {
                action->setShortcut(sequence);
                // The key equivalents work in every window of the application.
                action->setShortcutContext(Qt::ApplicationShortcut);
            }
            if (item.Quit) {
                action->setObjectName("kpQuit");
                connect(action, &QAction::triggered, this, &Shell::quit, Qt::QueuedConnection);
            } else {
                QString key;
                uint64_t mods = 0;
                keyEquivalentOf(sequence, key, mods);
                action->setProperty(kQtTagProperty, static_cast<qlonglong>(item.Tag));
                action->setProperty(kQtKeyProperty, key);
                action->setProperty(kQtModsProperty, static_cast<qulonglong>(mods));
                connect(action, &QAction::triggered, this, [this, action] { menuChosen(action); });
            }
            menu->addAction(action);
        }
        ui.Menus.emplace_back(m.Title, menu);
    }
}

// Every number 0 ... 12 is there once (InboundReadInterface made sure).
void Shell::buildWindows(QtInterface& ui)
{
    const QString appName = qs(description_.Application);
    for (const InterfaceWindow& iw : description_.Windows) {
        const int n = static_cast<int>(iw.Number);
        auto* w = new ShellWindow(this, n);
        windows_[static_cast<size_t>(n)] = w;
        w->setWindowTitle(qs(iw.Title));
        for (QMenu* m : menus_) w->menuBar()->addMenu(m);
        styleMenuBar(w->menuBar());
        ContentWidget* content = w->content();
        if (n <= 7) {
            auto* view = new ProgramView(n, content);
            ui.ProgramWindows[n] = w;
            ui.ProgramViews[n] = view;
        } else {
            ui.NamedWindows[n - 8] = w;
        }
        if (n >= 8 && n <= 10) {
            auto* text = new QPlainTextEdit(content);
            text->setAcceptDrops(false);
            text->setReadOnly(n != 8);
            text->setLineWrapMode(QPlainTextEdit::NoWrap);
            text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            ui.TextViews[n - 8] = text;
            if (n != 8) {
                auto* ruler = new QLineEdit(content);
                ruler->setReadOnly(true);
                ruler->setFocusPolicy(Qt::NoFocus);
                ruler->setFrame(false);
                ruler->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
                ruler->setProperty("kpAnchorTop", true);
                ui.Rulers[n - 8] = ruler;
            }
        }
        if (n == 11 || n == 12) {
            auto* label = new QLabel(n == 12 ? appName : QString::fromUtf8("Keine Einstellungen"), content);
            label->setAlignment(Qt::AlignCenter);
            label->setProperty("kpFill", true);
        }
    }
}

void Shell::placeWindows()
{
    // The file gives the sizes. The places are ours: window 1 at the top
    // left of the available area (inside panels and docks), where the
    // converter's arrangement grows down and right from; the others stand
    // below it in steps of 24 points, so that none hides another's title
    // before the program places it. QtPlatform::setWindowFrame keeps every
    // title bar on the screen.
    const PlatformRect area = platform_->availableArea();
    const int order[] = {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::vector<int> step(13, 0);
    for (int i = 0; i < 13; ++i) step[static_cast<size_t>(order[i])] = i;
    for (const InterfaceWindow& iw : description_.Windows) {
        const int n = static_cast<int>(iw.Number);
        ShellWindow* w = windows_[static_cast<size_t>(n)];
        const double offset = 24.0 * step[static_cast<size_t>(n)];
        const PlatformRect frame{area.X, area.Y + area.Height - offset - iw.Height, iw.Width, iw.Height};
        platform_->setWindowFrame(PlatformWindow{platform_->idOfWindow(w)}, frame, false);
        const int cw = w->content()->width();
        const int ch = w->content()->height();
        if (n <= 7) QtPlatform::placeFromBottomLeft(platform_->interface().ProgramViews[n], QRectF(0, 0, cw, ch));
        if (n == 9 || n == 10) {
            QtPlatform::placeFromBottomLeft(platform_->interface().Rulers[n - 8],
                                            QRectF(20, ch - 12 - kRulerHeight, cw - 48, kRulerHeight));
        }
        for (QObject* o : w->content()->children()) {
            auto* child = qobject_cast<QWidget*>(o);
            if (child != nullptr && child->property("kpFill").toBool()) child->setGeometry(0, 0, cw, ch);
        }
        layoutTextWindow(w, *platform_);
    }
}

bool Shell::build(const std::string& interfacePath, std::string& error)
{
    if (!InboundReadInterface(interfacePath, description_, error)) return false;
    loadQtTranslations();

    platform_ = std::make_unique<QtPlatform>();
    // The application's name is what the program takes for its bundle name.
    // Qt's display name is left unset: Qt would append it to every window
    // title, and the titles are the program's.
    platform_->setApplicationName(description_.Application);
    QtInterface ui;
    windows_.assign(13, nullptr);
    buildMenus(ui);
    buildWindows(ui);
    platform_->setInterface(ui);
    placeWindows();

    // The program's view requests (zoom, arrangement) are looked for 25
    // times a second; taking none costs one lock.
    auto* requests = new QTimer(this);
    connect(requests, &QTimer::timeout, this, &Shell::takeViewRequests);
    requests->start(40);

    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [](Qt::ApplicationState state) { InboundApplicationActive(state == Qt::ApplicationActive); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Shell::willTerminate);
    qApp->installEventFilter(this);
    installplatform(platform_.get());
    return true;
}

bool Shell::eventFilter(QObject* watched, QEvent* event)
{
    // Qt's own quit asks every window to close and gives up at the first
    // window that refuses, and the runtime's windows refuse (closing hides
    // them). The application's quit is taken here instead.
    if (watched == qApp && event->type() == QEvent::Quit) {
        quit();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void Shell::quit()
{
    // The loop returns at once; aboutToQuit then runs willTerminate, which
    // logs and calls the program's termination procedure.
    QCoreApplication::exit(0);
}

void Shell::bringBack()
{
    QWidget* front = nullptr;
    if (QtPlatform* p = qtplatform()) front = p->windowOfId(p->mainWindow().Id);
    for (int n = 0; n <= 12; ++n) {
        ShellWindow* w = window(n);
        if (w == nullptr || !w->shownOnce()) continue;
        // A program window through the runtime, so that its picture is made
        // again; the others, and one the runtime does not know yet, here.
        if (n > 7 || !InboundShowWindow(static_cast<uint8_t>(n))) {
            w->show();
            w->raise();
        }
        if (front == nullptr) front = w;
    }
    if (front == nullptr) front = window(0);
    if (front != nullptr && front->isVisible()) {
        front->raise();
        front->activateWindow();
    }
}

void Shell::openFromDesktop(const std::string& path)
{
    if (opener_) {
        opener_(path);
    } else {
        openDocument(path);
    }
}

void Shell::willFinishLaunching()
{
    kplog("applicationWillFinishLaunching: Called.");
    if (currentthreadnumber() == 1) setcurrentthreadname("AppDelegate");
}

void Shell::didFinishLaunching(std::function<void()> program)
{
    kplog("applicationDidFinishLaunching: Start.");
    InboundLaunch(std::move(program));
    kplog("applicationDidFinishLaunching: End.");
    InboundLaunchFinished();
}

void Shell::willTerminate()
{
    kplog("applicationWillTerminate: Called.");
    InboundTerminate();
}

void Shell::menuChosen(QAction* action)
{
    if (action == nullptr) return;
    InboundMenuChosen(QtPlatform::menuItemOf(action));
}

void Shell::closeBoxClicked(ShellWindow* window)
{
    InboundCloseBox(PlatformWindow{platform_->idOfWindow(window)});
    // A program window that is not set up cannot be hidden through the
    // runtime (it refuses windows it does not know yet); the close box still
    // hides it, as it does every other window.
    if (window->isVisible()) window->hide();
}

void Shell::windowResized(ShellWindow* window)
{
    // The text windows keep their arrangement. The window that changed size
    // is laid out (not the application's main window: a window resized by
    // the program while another one is in front must be laid out too), and
    // its content area stands for the frame less the title bar, whatever
    // height the title bar had when it was measured.
    layoutTextWindow(window, *platform_);
}

void Shell::takeViewRequests()
{
    const uint64_t serial = InboundViewSerial();
    if (serial == viewSerial_) return;
    viewSerial_ = serial;
    for (const t_ViewRequest& request : InboundTakeViewRequests()) {
        if (request.Command == t_ViewCommand::Arrange || request.Command == t_ViewCommand::Rearrange) {
            arrangeWindows(request.Windows, request.Command == t_ViewCommand::Rearrange);
            continue;
        }
        // The view of the window in front when it is one of the request's,
        // else the one clicked last; zoom commands without either go to all.
        std::vector<ProgramView*> views;
        ProgramView* front = nullptr;
        const QWidget* active = QApplication::activeWindow();
        for (uint8_t n : request.Windows) {
            ProgramView* v = view(n);
            if (v == nullptr) continue;
            views.push_back(v);
            if (v->window() == active) front = v;
        }
        if (front == nullptr) {
            for (ProgramView* v : views) {
                if (v->number() == lastActiveView_) front = v;
            }
        }
        if (request.Command == t_ViewCommand::CopyToAll) {
            if (front == nullptr && !views.empty()) front = views.front();
            if (front == nullptr) continue;
            const t_ViewLayout l = front->layout();
            for (ProgramView* v : views) {
                if (v != front) v->setViewState(t_ViewState{l.Scale, l.ScrollX, l.ScrollY});
            }
            continue;
        }
        if (front != nullptr) views = {front};
        for (ProgramView* v : views) v->applyCommand(request.Command);
    }
}

namespace {

// The window manager's decoration of a shown window; false while it is not
// known yet (before the window manager framed it).
bool frameExtentsOf(const QWidget* w, t_FrameExtents& e)
{
    const QRect g = w->geometry();
    const QRect f = w->frameGeometry();
    e = t_FrameExtents{double(g.x() - f.x()), double(f.right() - g.right()), double(g.y() - f.y()),
                       double(f.bottom() - g.bottom())};
    if (QGuiApplication::platformName() == "offscreen" || (w->windowFlags() & Qt::FramelessWindowHint)) return true;
    return e.Top > 0;
}

}  // namespace

void Shell::arrangeWindows(const std::vector<uint8_t>& numbers, bool keepPlacedByHand, int attempt)
{
    std::vector<ShellWindow*> shown;
    std::vector<t_ArrangeWindow> sizes;
    t_FrameExtents extents;
    bool known = false;
    for (uint8_t n : numbers) {
        ShellWindow* w = window(n);
        ProgramView* v = view(n);
        if (w == nullptr || v == nullptr || !w->isVisible()) continue;
        const QSizeF program = w->content()->property("kpProgramSize").toSizeF();
        if (program.width() <= 0 || program.height() <= 0) continue;
        t_FrameExtents e;
        if (frameExtentsOf(w, e) && !known) {
            extents = e;
            known = true;
        }
        t_ArrangeWindow a{program.width(), program.height(), double(w->menuBar()->sizeHint().height()), 0};
        if (n == numbers.front()) {
            // The text window's cells stay at least 8 x 16 screen pixels.
            double columns = 0, lines = 0;
            InboundTextCells(n, columns, lines);
            if (columns > 0 && lines > 0) a.MinScale = std::max(8 * columns / a.Width, 16 * lines / a.Height);
        }
        shown.push_back(w);
        sizes.push_back(a);
    }
    if ((!known || shown.size() < numbers.size()) && attempt < 20) {
        // Asked again once the windows are shown and the window manager has
        // framed them.
        QTimer::singleShot(100, this, [this, numbers, keepPlacedByHand, attempt] {
            arrangeWindows(numbers, keepPlacedByHand, attempt + 1);
        });
        return;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || shown.empty()) return;
    const QRect a = screen->availableGeometry();
    const std::vector<t_ArrangedWindow> frames = t_ArrangeWindows(
        t_ViewRect{double(a.x()), double(a.y()), double(a.width()), double(a.height())}, extents, sizes);
    // The layout is made for all the windows, so that the windows it moves
    // stand where they would stand had the user moved none.
    for (size_t i = 0; i < shown.size() && i < frames.size(); ++i) {
        if (keepPlacedByHand && qtplacedbyhand(shown[i])) {
            qtnoteplacedbyhand(shown[i]);
            continue;
        }
        const t_ViewRect& f = frames[i].Frame;
        // The program's frame is checked no more: the arrangement is the
        // desktop's, and the program's sizes stay as they are.
        shown[i]->setProperty("kpPlaced", false);
        const QRect frame(int(f.X), int(f.Y), int(f.Width), int(f.Height));
        shown[i]->setGeometry(frame);
        qtnotearranged(shown[i], frame);
    }
}

bool Shell::openDocument(const std::string& path) { return InboundOpenDocument(path); }

// --- Files of later launches ----------------------------------------------------------------

QString Shell::serverName()
{
    // The socket lies in the user's runtime folder (mode 0700, which Qt
    // creates when the session has none), so no other user can connect to
    // it or put a socket of their own in its place; the user id in the name
    // keeps users apart where no such folder can be had.
    const QString name = QString("rasterbench-%1").arg(static_cast<qulonglong>(getuid()));
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty() || !QFileInfo(runtime).isDir()) return name;
    return runtime + "/" + name;
}

namespace {
// A hand-over is a handful of paths; a client that sends more than this is
// not a launch of this program and is cut off.
constexpr qint64 kMaxHandOffBytes = 256 * 1024;
constexpr int kMaxPathBytes = 4096;
}  // namespace

bool Shell::listen(const QString& name)
{
    server_ = new QLocalServer(this);
    // Only the user who runs the application may connect: nobody else can
    // put files into its queue.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        // A socket left behind by an instance that crashed.
        QLocalServer::removeServer(name);
        if (!server_->listen(name)) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // A second launch means the user wants the workbench: every window
        // it has shown comes back, even after all of them were closed.
        bringBack();
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            socket->setProperty("kpBuffer", QByteArray());
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readClient(socket); });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
                readClient(socket);
                socket->deleteLater();
            });
            readClient(socket);
        }
    });
    return true;
}

void Shell::readClient(QLocalSocket* socket)
{
    QByteArray buffer = socket->property("kpBuffer").toByteArray();
    qint64 total = socket->property("kpTotal").toLongLong();
    const QByteArray chunk = socket->readAll();
    total += chunk.size();
    socket->setProperty("kpTotal", total);
    if (total > kMaxHandOffBytes) {
        socket->abort();
        return;
    }
    buffer += chunk;
    qsizetype newline;
    while ((newline = buffer.indexOf('\n')) >= 0) {
        const QByteArray line = buffer.left(newline);
        buffer.remove(0, newline + 1);
        if (line.isEmpty() || line.size() > kMaxPathBytes || line.contains('\0')) continue;
        const QString path = QString::fromUtf8(line);
        const QFileInfo info(path);
        // Only absolute paths of existing regular files are opened; for
        // other absolute paths the program says that they cannot be.
        if (!QDir::isAbsolutePath(path)) continue;
        if (!info.exists() || !info.isFile()) {
            if (opener_) opener_(ss(path));
            continue;
        }
        openFromDesktop(ss(path));
    }
    socket->setProperty("kpBuffer", buffer);
}

bool Shell::handOff(const QString& name, const std::vector<std::string>& paths)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(1000)) return false;
    QByteArray data;
    for (const std::string& p : paths) data += QByteArray::fromStdString(p) + '\n';
    socket.write(data);
    socket.flush();
    bool written = data.isEmpty() || socket.waitForBytesWritten(2000) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(1000);
    return written;
}

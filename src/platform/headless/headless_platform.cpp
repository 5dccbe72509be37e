/*
 * Keeps a whole desktop in memory: windows, views, menus, pasteboard and panels are plain records
 * that platform calls read and change, while counters and queued answers let a test steer and
 * inspect them. Main-thread work runs either on a real thread that serves a queue or, in inline
 * mode, on the calling thread under a lock. m_ guards the desktop records and qm_ the work queue,
 * and neither is taken while the other is held. Desktop calls made off the main thread are
 * counted, not refused. At the end background tasks must finish before the main thread is stopped.
 */
#include "platform/headless/headless_platform.h"

#include <chrono>

namespace {

// Window ids: program window n is n + 1, named window k is k + 1, so ids
// 1 ... 13 are the outlets and stray windows start at 100.
uint64_t programWindowId(int n) { return static_cast<uint64_t>(n) + 1; }
// Named windows are numbered from 8, so their ids 9 to 13 follow directly on the program windows'
// 1 to 8.
uint64_t namedWindowId(int k) { return static_cast<uint64_t>(k) + 1; }

PlatformMenuItem item(const std::string& menu, const std::string& title, int64_t tag, const std::string& key = "",
                      uint64_t mods = 0)
{
    PlatformMenuItem i;
    i.Title = title;
    i.Tag = tag;
    i.KeyEquivalent = key;
    // Command is added only when there is a key; without one the modifiers passed in are dropped.
    i.KeyModifiers = key.empty() ? 0 : (mods | kPlatformModCommand);
    i.HasMenu = true;
    i.MenuTitle = menu;
    return i;
}

// Carries its menu's title but none of its own. It still takes up a position in the menu.
PlatformMenuItem separator(const std::string& menu)
{
    PlatformMenuItem i;
    i.Separator = true;
    i.HasMenu = true;
    i.MenuTitle = menu;
    return i;
}

}  // namespace

namespace {

// The platform whose inline main work this thread is running; null
// outside such work.
thread_local const HeadlessPlatform* inlineMainOf = nullptr;

}  // namespace

// Fills the records before the main thread exists, which is why no lock is taken here.
HeadlessPlatform::HeadlessPlatform(MainWork mainWork) : inline_(mainWork == MainWork::Inline)
{
#ifdef KP_SOURCE_RESOURCES
    // The slash is part of the stored path, so a file name can be appended directly.
    resourcesPath_ = std::string(KP_SOURCE_RESOURCES) + "/";
#endif
    // Eight program windows, each with its view filling the content area
    // below a 28-point title bar.
    for (int n = 0; n < 8; ++n) {
        WindowState w;
        // Each window is shifted by 20 points: window 3 starts at (160, 160). The height of 428
        // less the 28-point title bar gives the 400 of the view.
        w.Frame = PlatformRect{100.0 + 20 * n, 100.0 + 20 * n, 640, 428};
        w.Title = "View0" + std::to_string(n);
        windows_[programWindowId(n)] = w;
        ViewState v;
        v.WindowId = programWindowId(n);
        v.Frame = PlatformRect{0, 0, 640, 400};
        views_[n] = v;
    }
    const char* names[] = {"Zwischenablage", "Drucker", "Konsole", "Einstellungen", "Pictoframe"};
    // namedWindow finds these entries by the numeric value of its enum, so the numbers here must
    // agree with that enum.
    for (int k = 8; k <= 12; ++k) {
        WindowState w;
        w.Frame = PlatformRect{200, 200, 500, 400};
        w.Title = names[k - 8];
        windows_[namedWindowId(k)] = w;
        named_[k] = namedWindowId(k);
    }
    // Text windows: the pasteboard's scroll view lies 10 points inside the
    // content area on every side (so the title bar measures 400 - 352 - 20 =
    // 28 points); printer and console have a scroll view 20 points from the
    // left and bottom and a 19-point ruler above it.
    TextViewState pb;
    pb.ScrollFrame = PlatformRect{10, 10, 480, 352};
    textViews_[8] = pb;
    for (int k : {9, 10}) {
        TextViewState t;
        t.ScrollFrame = PlatformRect{20, 20, 460, 317};
        t.HasRuler = true;
        // The scroll view ends at 20 + 317 = 337; the ruler starts 5 points above that and ends at
        // 342 + 19 = 361, inside the content height of 372.
        t.RulerFrame = PlatformRect{20, 342, 452, 19};
        textViews_[k] = t;
    }
    // The order counts, because items are removed and checked by position, separators included: in
    // "Bearbeiten" position 3 is the first separator.
    menus_ = {
        {"Pictoframe",
         {item("Pictoframe", "Über Pictoframe", 0), separator("Pictoframe"), item("Pictoframe", "Beenden", 0, "q")}},
        {"Ablage", {item("Ablage", "Grafik öffnen…", 1, "o"), item("Ablage", "Grafik sichern…", 2, "s")}},
        {"Bearbeiten",
         {item("Bearbeiten", "Kopieren", 110, "c"), item("Bearbeiten", "Text kopieren", 111),
          item("Bearbeiten", "Einsetzen", 0, "v"), separator("Bearbeiten"), item("Bearbeiten", "Diktat starten …", 0),
          item("Bearbeiten", "Emoji & Symbole", 0), separator("Bearbeiten")}},
        {"Fenster",
         {item("Fenster", "Vollbildmodus", 0), item("Fenster", "Hauptfenster", 205), item("Fenster", "Drucker", 209)}},
    };
    // Inline mode has no thread of its own; callers run the main work themselves.
    if (inline_) return;
    main_ = std::thread([this] { mainLoop(); });
    // The id is stored by the thread itself before it runs any work; wait
    // for it so isMainThread answers correctly from the first call.
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(qm_);
            if (mainId_ != std::thread::id()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

HeadlessPlatform::~HeadlessPlatform()
{
    // Background tasks run code that calls this platform, and may wait for
    // the main thread; the destructor waits (1 ms steps) until every one
    // has ended, while the main thread still serves them. Endless ones must
    // have been stopped by the test before (a forgotten one hangs here,
    // which the test's time limit reports, rather than running on into a
    // destroyed object). A task may start another; the count covers it.
    while (background_->Running.load(std::memory_order_acquire) > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        // Set under the lock, so the main loop cannot miss the change between testing its
        // condition and going to sleep.
        std::lock_guard<std::mutex> lock(qm_);
        stopping_ = true;
    }
    qcv_.notify_all();
    // In inline mode there is no thread to join. Otherwise this returns only after the work still
    // queued has run.
    if (main_.joinable()) main_.join();
}

// Runs queued work one piece at a time, in the order it was queued. Stopping takes effect only
// once the queue is empty.
void HeadlessPlatform::mainLoop()
{
    {
        std::lock_guard<std::mutex> lock(qm_);
        mainId_ = std::this_thread::get_id();
    }
    std::unique_lock<std::mutex> lock(qm_);
    for (;;) {
        qcv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) {
            if (stopping_) return;
            continue;
        }
        // Taken out of the queue before the lock is released, because the work runs without it.
        // Work may queue more work, and runOnMainSync's wrapper takes the same lock to raise its
        // flag; holding it here would deadlock both.
        std::function<void()> work = std::move(queue_.front());
        queue_.pop_front();
        ++busy_;
        lock.unlock();
        work();
        lock.lock();
        --busy_;
        qcv_.notify_all();
    }
}

// Inline, a thread counts as main only while it runs main work of this very object; work of
// another instance does not count.
bool HeadlessPlatform::isMainThread() const
{
    return inline_ ? inlineMainOf == this : std::this_thread::get_id() == mainId_;
}

void HeadlessPlatform::runOnMainSync(const std::function<void()>& work)
{
    // On the main thread the work must run directly: queued, it would wait for the thread that is
    // waiting for it. In inline mode the same test lets work nest without locking inlineMain_
    // twice.
    if (isMainThread()) {
        work();
        return;
    }
    if (inline_) {
        // Callers on different threads take turns, so inline main work never overlaps, just as on
        // a single main thread.
        std::lock_guard<std::mutex> lock(inlineMain_);
        struct Mark {
            explicit Mark(const HeadlessPlatform* p) { inlineMainOf = p; }
            // Clears the mark even when the work throws. The mark is declared after the lock and
            // so is destroyed first, before another thread can enter.
            ~Mark() { inlineMainOf = nullptr; }
        } mark(this);
        work();
        return;
    }
    // The caller blocks until the main thread has run the work. A program
    // makes hundreds of these hand-overs while it starts and opens a file,
    // so each must cost a thread switch, not a sleep step of 1 ms: the
    // command line's start-up would otherwise spend about 100 ms asleep.
    // The flag is raised under the queue's lock, and the caller's frame
    // (which owns it) may end as soon as the lock is released; the queued
    // function touches only the platform's own condition after that.
    bool done = false;
    // Capturing by reference works because this frame stays alive until the flag is raised.
    runOnMainAsync([&] {
        work();
        {
            std::lock_guard<std::mutex> lock(qm_);
            done = true;
        }
        // Several callers may be waiting on this condition, each for its own flag, so all are
        // woken and test theirs.
        doneCv_.notify_all();
    });
    std::unique_lock<std::mutex> lock(qm_);
    // The test also covers work that finished before the wait began; the notification alone would
    // have been lost.
    doneCv_.wait(lock, [&] { return done; });
}

// With a main thread the call returns without waiting, and work queued from the main thread itself
// starts only after the current piece ends. In inline mode the work is done when the call returns.
void HeadlessPlatform::runOnMainAsync(std::function<void()> work)
{
    // Inline, the caller does not wait for a main thread either way.
    if (inline_) {
        runOnMainSync(work);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(qm_);
        queue_.push_back(std::move(work));
    }
    qcv_.notify_all();
}

void HeadlessPlatform::startBackground(std::function<void()> work)
{
    // The thread holds the count it lowers, not the platform: once the work
    // (and everything it captured) is gone and the count is lowered, the
    // thread touches nothing of this object. Threads are detached: a
    // platform that lives until the process ends (the batch mode's) never
    // joins them.
    std::shared_ptr<BackgroundCount> count = background_;
    // Raised before the thread starts; raised inside it, the destructor could see 0 while a task
    // was about to begin.
    count->Running.fetch_add(1, std::memory_order_acq_rel);
    std::thread([work = std::move(work), count]() mutable {
        {
            // Moved out of the closure, so that the captured objects are destroyed at the end of
            // this block. Left in the closure, they would outlive the lowering of the count.
            std::function<void()> task = std::move(work);
            task();
        }
        // The release pairs with the destructor's acquiring read, so the task's effects are
        // visible once 0 is seen.
        count->Running.fetch_sub(1, std::memory_order_acq_rel);
    }).detach();
}

// Queues an empty piece of work and waits for it. As the queue keeps its order, everything queued
// earlier has then run; work added later is not waited for. On the main thread it returns at once
// without draining.
void HeadlessPlatform::drainMainQueue()
{
    if (isMainThread()) return;
    runOnMainSync([] {});
}

// Only counts the call, which then goes on as usual. The counter is atomic, since callers come
// here before they take m_.
void HeadlessPlatform::checkMain() const
{
    if (!isMainThread()) offMain_.fetch_add(1);
}

// --- Pasteboard ---------------------------------------------------------------

std::optional<PlatformPicture> HeadlessPlatform::pasteboardPicture()
{
    // The pasteboard methods make no main-thread check; the lock alone orders them. The caller
    // gets a copy that later writes do not touch.
    std::lock_guard<std::mutex> lock(m_);
    return pastePicture_;
}

void HeadlessPlatform::setPasteboardPicture(const PlatformPicture& picture)
{
    // Picture and text are kept side by side: setting one leaves the other, so a caller that wants
    // to replace everything clears first.
    std::lock_guard<std::mutex> lock(m_);
    pastePicture_ = picture;
}

std::string HeadlessPlatform::pasteboardText()
{
    std::lock_guard<std::mutex> lock(m_);
    return pasteText_;
}

void HeadlessPlatform::setPasteboardText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_);
    pasteText_ = text;
}

void HeadlessPlatform::clearPasteboard()
{
    // Both are emptied under one lock, so no reader finds only one of them gone.
    std::lock_guard<std::mutex> lock(m_);
    pasteText_.clear();
    pastePicture_.reset();
}

// --- Preferences --------------------------------------------------------------------

std::string HeadlessPlatform::preference(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_);
    const auto it = preferences_.find(key);
    // A key never set and a key set to an empty text give the same answer.
    return it == preferences_.end() ? std::string() : it->second;
}

// Values live in memory as long as this object does, and storing one always reports success.
bool HeadlessPlatform::setPreference(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_);
    preferences_[key] = value;
    return true;
}

// --- Application facts ----------------------------------------------------------

std::string HeadlessPlatform::applicationPath() const
{
    std::lock_guard<std::mutex> lock(m_);
    return applicationPath_;
}

std::string HeadlessPlatform::resourcesPath() const
{
    // Returned as stored: the constructor's path ends in a slash, while setResourcesPath adds
    // none.
    std::lock_guard<std::mutex> lock(m_);
    return resourcesPath_;
}

std::string HeadlessPlatform::applicationName() const { return "Pictoframe"; }

std::string HeadlessPlatform::desktopPath() const
{
    std::lock_guard<std::mutex> lock(m_);
    return desktopPath_;
}

// --- Outlets ----------------------------------------------------------------------

PlatformView HeadlessPlatform::programView(int n)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    if (views_.count(n) == 0) return {};
    // The handle is one more than the view's number; the view methods subtract 1 again to find the
    // record.
    return PlatformView{static_cast<uint64_t>(n) + 1};
}

PlatformWindow HeadlessPlatform::windowOfView(PlatformView view)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    auto it = views_.find(static_cast<int>(view.Id) - 1);
    if (!view || it == views_.end()) return {};
    return PlatformWindow{it->second.WindowId};
}

PlatformWindow HeadlessPlatform::namedWindow(PlatformNamedWindow which)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    // Looks only at the outlet. After removeNamedWindow this gives a null handle, though the
    // window's record still exists.
    auto it = named_.find(static_cast<int>(which));
    if (it == named_.end()) return {};
    return PlatformWindow{it->second};
}

// Changes only through makeKeyAndOrderFront and setMainWindow; hiding the main window leaves it
// the main one.
PlatformWindow HeadlessPlatform::mainWindow()
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    return PlatformWindow{mainWindow_};
}

// --- Windows ------------------------------------------------------------------------

HeadlessPlatform::WindowState* HeadlessPlatform::findWindow(uint64_t id)
{
    // The caller must hold m_ for as long as it uses the pointer. An unknown id gives null, which
    // readers turn into default values and writers into no action.
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
}

const HeadlessPlatform::WindowState* HeadlessPlatform::findWindow(uint64_t id) const
{
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
}

PlatformRect HeadlessPlatform::windowFrame(PlatformWindow window)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    const WindowState* w = findWindow(window.Id);
    return w ? w->Frame : PlatformRect{};
}

// The unnamed flag has no effect: the new frame applies at once. The view inside keeps its size
// until setViewSize is called, and setting the same frame again still counts as a change.
void HeadlessPlatform::setWindowFrame(PlatformWindow window, const PlatformRect& frame, bool)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    if (WindowState* w = findWindow(window.Id)) {
        w->Frame = frame;
        ++w->FrameChanges;
    }
}

std::string HeadlessPlatform::windowTitle(PlatformWindow window)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    const WindowState* w = findWindow(window.Id);
    return w ? w->Title : std::string();
}

void HeadlessPlatform::setWindowTitle(PlatformWindow window, const std::string& title)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    if (WindowState* w = findWindow(window.Id)) w->Title = title;
}

int64_t HeadlessPlatform::windowStyle(PlatformWindow window)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    const WindowState* w = findWindow(window.Id);
    // An unknown window cannot be told from one whose style mask is 0.
    return w ? w->Style : 0;
}

void HeadlessPlatform::setWindowStyle(PlatformWindow window, int64_t styleMask)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    if (WindowState* w = findWindow(window.Id)) w->Style = styleMask;
}

bool HeadlessPlatform::windowVisible(PlatformWindow window)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    const WindowState* w = findWindow(window.Id);
    return w && w->Visible;
}

// Shows the window without making it the main one; makeKeyAndOrderFront does both.
void HeadlessPlatform::orderFront(PlatformWindow window)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    if (WindowState* w = findWindow(window.Id)) {
        w->Visible = true;
        ++w->OrderFrontCount;
    }
}

void HeadlessPlatform::orderOut(PlatformWindow window)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    if (WindowState* w = findWindow(window.Id)) {
        w->Visible = false;
        // Counts calls, not changes: hiding a hidden window adds one too.
        ++w->OrderOutCount;
    }
}

void HeadlessPlatform::makeKeyAndOrderFront(PlatformWindow window)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    if (WindowState* w = findWindow(window.Id)) {
        w->Visible = true;
        ++w->MakeKeyCount;
        // Set only for a window that exists, so an unknown handle leaves the main window as it
        // was.
        mainWindow_ = window.Id;
    }
}

void HeadlessPlatform::setWindowBackground(PlatformWindow window, double red, double green, double blue, double alpha)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    if (WindowState* w = findWindow(window.Id)) {
        // The components are stored as given, without limiting their range.
        w->Background[0] = red;
        w->Background[1] = green;
        w->Background[2] = blue;
        w->Background[3] = alpha;
    }
}

// An unknown window and one marked as off screen both give no value. Every other window lies on
// the same screen of 1920 by 1080 points.
std::optional<PlatformRect> HeadlessPlatform::screenFrameOfWindow(PlatformWindow window)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    const WindowState* w = findWindow(window.Id);
    if (!w || !w->OnScreen) return std::nullopt;
    return PlatformRect{0, 0, 1920, 1080};
}

// A constant that touches no shared state, hence neither a lock nor a main-thread check.
PlatformRect HeadlessPlatform::mainScreenFrame() { return PlatformRect{0, 0, 1920, 1080}; }

// --- Views ------------------------------------------------------------------------------

PlatformRect HeadlessPlatform::viewFrame(PlatformView view)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    auto it = views_.find(static_cast<int>(view.Id) - 1);
    return (view && it != views_.end()) ? it->second.Frame : PlatformRect{};
}

void HeadlessPlatform::setViewSize(PlatformView view, double width, double height)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    auto it = views_.find(static_cast<int>(view.Id) - 1);
    if (!view || it == views_.end()) return;
    // Only the size changes; the origin stays, as setViewOrigin in turn keeps the size.
    it->second.Frame.Width = width;
    it->second.Frame.Height = height;
}

void HeadlessPlatform::setViewOrigin(PlatformView view, double x, double y)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    auto it = views_.find(static_cast<int>(view.Id) - 1);
    if (!view || it == views_.end()) return;
    it->second.Frame.X = x;
    it->second.Frame.Y = y;
}

// Draws nothing: it counts the request and calls the display hook, on the calling thread, with the
// view's number and false.
void HeadlessPlatform::setNeedsDisplay(PlatformView view)
{
    checkMain();
    std::function<void(int, bool)> hook;
    int n = static_cast<int>(view.Id) - 1;
    {
        std::lock_guard<std::mutex> lock(m_);
        auto it = views_.find(n);
        if (!view || it == views_.end()) return;
        ++it->second.NeedsDisplayCount;
        // The hook is copied under the lock and called after its release. m_ is not recursive, so
        // a hook that asked the platform for anything would otherwise block itself.
        hook = displayHook_;
    }
    if (hook) hook(n, false);
}

// Works like setNeedsDisplay with a counter of its own; the hook gets true, which lets a test tell
// the two requests apart.
void HeadlessPlatform::displayNow(PlatformView view)
{
    checkMain();
    std::function<void(int, bool)> hook;
    int n = static_cast<int>(view.Id) - 1;
    {
        std::lock_guard<std::mutex> lock(m_);
        auto it = views_.find(n);
        if (!view || it == views_.end()) return;
        ++it->second.DisplayNowCount;
        hook = displayHook_;
    }
    if (hook) hook(n, true);
}

// --- Text windows -------------------------------------------------------------------------

HeadlessPlatform::TextViewState& HeadlessPlatform::text(PlatformTextWindow which)
{
    // The caller must hold m_, because a number without a record gets a default one here. The
    // reference points into the map.
    return textViews_[static_cast<int>(which)];
}

bool HeadlessPlatform::hasTextView(PlatformTextWindow which)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    // Asks the flag, not the map: a removed text view keeps its record and its text.
    return text(which).Exists;
}

std::string HeadlessPlatform::textViewText(PlatformTextWindow which)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    // A missing view reads like an empty one; hasTextView tells them apart.
    return text(which).Exists ? text(which).Text : std::string();
}

void HeadlessPlatform::setTextViewText(PlatformTextWindow which, const std::string& t)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    // Text for a missing view is dropped without any sign to the caller.
    if (text(which).Exists) text(which).Text = t;
}

void HeadlessPlatform::configureTextView(PlatformTextWindow which, const std::string& fontName, double fontSize)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    TextViewState& t = text(which);
    if (!t.Exists) return;
    t.FontName = fontName;
    t.FontSize = fontSize;
    // Lets a test see that the view was configured at all, whatever font and size were given.
    t.Configured = true;
}

void HeadlessPlatform::setTextViewNeedsDisplay(PlatformTextWindow which)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    if (text(which).Exists) ++text(which).NeedsDisplayCount;
}

void HeadlessPlatform::scrollTextViewToEnd(PlatformTextWindow which)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    // No scroll position is kept; the request is only counted.
    if (text(which).Exists) ++text(which).ScrollToEndCount;
}

PlatformRect HeadlessPlatform::scrollViewFrame(PlatformTextWindow which)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    return text(which).Exists ? text(which).ScrollFrame : PlatformRect{};
}

void HeadlessPlatform::setScrollViewFrame(PlatformTextWindow which, const PlatformRect& frame)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    if (text(which).Exists) text(which).ScrollFrame = frame;
}

bool HeadlessPlatform::hasRuler(PlatformTextWindow which)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    // The ruler methods depend on this flag alone, so removing the text view does not take its
    // ruler away. At the start the printer and the console have one, the pasteboard has none.
    return text(which).HasRuler;
}

std::string HeadlessPlatform::rulerText(PlatformTextWindow which)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    return text(which).Ruler;
}

void HeadlessPlatform::setRulerText(PlatformTextWindow which, const std::string& t)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    // Without a ruler the text is dropped, so rulerText goes on returning what the record held
    // before.
    if (text(which).HasRuler) text(which).Ruler = t;
}

PlatformRect HeadlessPlatform::rulerFrame(PlatformTextWindow which)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    return text(which).HasRuler ? text(which).RulerFrame : PlatformRect{};
}

void HeadlessPlatform::setRulerFrame(PlatformTextWindow which, const PlatformRect& frame)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    if (text(which).HasRuler) text(which).RulerFrame = frame;
}

// --- Menus -----------------------------------------------------------------------------------

std::vector<PlatformMenuItem>* HeadlessPlatform::findMenu(const std::string& title)
{
    // The caller must hold m_. With equal titles the first menu wins, and the pointer becomes
    // invalid when setMenuBar replaces the list.
    for (auto& menu : menus_)
        if (menu.first == title) return &menu.second;
    return nullptr;
}

bool HeadlessPlatform::hasMenu(const std::string& menuTitle)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    return findMenu(menuTitle) != nullptr;
}

std::vector<PlatformMenuItem> HeadlessPlatform::menuItems(const std::string& menuTitle)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    auto* menu = findMenu(menuTitle);
    // A copy, so changes to the returned items do not reach the menu; an unknown title gives an
    // empty list.
    return menu ? *menu : std::vector<PlatformMenuItem>{};
}

bool HeadlessPlatform::removeMenuItem(const std::string& menuTitle, int64_t position)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    auto* menu = findMenu(menuTitle);
    if (!menu || position < 0 || position >= static_cast<int64_t>(menu->size())) return false;
    // Later items move up by one: removing position 1 twice takes away the items that were at 1
    // and 2.
    menu->erase(menu->begin() + position);
    return true;
}

bool HeadlessPlatform::setMenuItemEnabled(const std::string& menuTitle, const std::string& itemTitle, bool enabled)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    auto* menu = findMenu(menuTitle);
    if (!menu) return false;
    for (PlatformMenuItem& i : *menu) {
        // Only the first item with this title is changed. Separators are passed over, so an empty
        // title cannot pick one.
        if (!i.Separator && i.Title == itemTitle) {
            i.Enabled = enabled;
            return true;
        }
    }
    return false;
}

bool HeadlessPlatform::setMenuItemChecked(const std::string& menuTitle, int64_t position, bool checked)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    auto* menu = findMenu(menuTitle);
    if (!menu || position < 0 || position >= static_cast<int64_t>(menu->size())) return false;
    PlatformMenuItem& item = (*menu)[static_cast<size_t>(position)];
    // A separator has a valid position but cannot be checked, so the call reports failure and
    // changes nothing.
    if (item.Separator) return false;
    item.Checked = checked;
    return true;
}

// --- Panels ----------------------------------------------------------------------------------

PanelAnswer HeadlessPlatform::runOpenPanel(const OpenPanelRequest& request)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    // Recorded before an answer is looked for, so a test sees the request even when it has queued
    // none.
    openRequests_.push_back(request);
    // Never blocks: without a queued answer a default one is returned. Queued answers are used
    // once each, in the order they were added.
    if (openAnswers_.empty()) return PanelAnswer{};
    PanelAnswer a = openAnswers_.front();
    openAnswers_.pop_front();
    return a;
}

PanelAnswer HeadlessPlatform::runSavePanel(const SavePanelRequest& request)
{
    checkMain();
    std::lock_guard<std::mutex> lock(m_);
    saveRequests_.push_back(request);
    // Save panels have a queue of their own, so an answer meant for an open panel is not used up
    // here.
    if (saveAnswers_.empty()) return PanelAnswer{};
    PanelAnswer a = saveAnswers_.front();
    saveAnswers_.pop_front();
    return a;
}

// --- Sound ------------------------------------------------------------------------------------

PlatformSound HeadlessPlatform::loadSound(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_);
    // One sound is known by name; any other name, or sound switched off by the test, gives a null
    // handle.
    if (!soundAvailable_ || name != "sysbeep.aif") return {};
    return PlatformSound{1};
}

bool HeadlessPlatform::soundIsPlaying(PlatformSound sound)
{
    std::lock_guard<std::mutex> lock(m_);
    return sound && soundPlaying_;
}

void HeadlessPlatform::playSound(PlatformSound sound)
{
    std::lock_guard<std::mutex> lock(m_);
    // A null handle is not counted as a play and leaves the playing state alone.
    if (!sound) return;
    ++soundPlays_;
    // A headless sound keeps playing until a test says it has ended, so
    // "twice in quick succession" is deterministic.
    soundPlaying_ = true;
}

void HeadlessPlatform::beep()
{
    std::lock_guard<std::mutex> lock(m_);
    // Counted apart from played sounds, so a test can tell which of the two was used.
    ++beeps_;
}

// --- Set-up for tests ------------------------------------------------------------------------

PlatformWindow HeadlessPlatform::addStrayWindow()
{
    std::lock_guard<std::mutex> lock(m_);
    // The id is entered in neither the view nor the named-window table, so the window can be
    // reached only through the returned handle.
    uint64_t id = nextWindowId_++;
    windows_[id] = WindowState{};
    return PlatformWindow{id};
}

void HeadlessPlatform::removeProgramView(int n)
{
    std::lock_guard<std::mutex> lock(m_);
    // Only the view goes; its window keeps its record and can still be inspected by number.
    views_.erase(n);
}

void HeadlessPlatform::removeNamedWindow(PlatformNamedWindow which)
{
    std::lock_guard<std::mutex> lock(m_);
    named_.erase(static_cast<int>(which));
}

void HeadlessPlatform::removeTextView(PlatformTextWindow which)
{
    std::lock_guard<std::mutex> lock(m_);
    text(which).Exists = false;
}

void HeadlessPlatform::setMainWindow(PlatformWindow window)
{
    std::lock_guard<std::mutex> lock(m_);
    // Taken over without looking the window up, so a test can also set a null or unknown one.
    // Visibility and counters stay unchanged, unlike with makeKeyAndOrderFront.
    mainWindow_ = window.Id;
}

void HeadlessPlatform::setMenuBar(std::vector<std::pair<std::string, std::vector<PlatformMenuItem>>> menus)
{
    std::lock_guard<std::mutex> lock(m_);
    menus_ = std::move(menus);
    // Each item gets the title of the menu it stands in, whatever the caller had filled in, so the
    // two cannot disagree.
    for (auto& menu : menus_)
        for (auto& i : menu.second) {
            i.HasMenu = true;
            i.MenuTitle = menu.first;
        }
}

void HeadlessPlatform::queueOpenPanelAnswer(PanelAnswer answer)
{
    std::lock_guard<std::mutex> lock(m_);
    openAnswers_.push_back(std::move(answer));
}

void HeadlessPlatform::queueSavePanelAnswer(PanelAnswer answer)
{
    std::lock_guard<std::mutex> lock(m_);
    saveAnswers_.push_back(std::move(answer));
}

void HeadlessPlatform::setSoundAvailable(bool available)
{
    std::lock_guard<std::mutex> lock(m_);
    // Affects later loads only; a handle already given out can still be played.
    soundAvailable_ = available;
}

void HeadlessPlatform::setSoundPlaying(bool playing)
{
    std::lock_guard<std::mutex> lock(m_);
    // The only way to end a playing sound, as no time passes for it here.
    soundPlaying_ = playing;
}

void HeadlessPlatform::setApplicationPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_);
    applicationPath_ = path;
}

void HeadlessPlatform::setDesktopPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_);
    desktopPath_ = path;
}

void HeadlessPlatform::setResourcesPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_);
    resourcesPath_ = path;
}

void HeadlessPlatform::setDisplayHook(std::function<void(int, bool)> hook)
{
    std::lock_guard<std::mutex> lock(m_);
    // An empty function switches the hook off. A display call that has already copied the old hook
    // still runs it.
    displayHook_ = std::move(hook);
}

// --- Inspection ----------------------------------------------------------------------------------

HeadlessPlatform::WindowState HeadlessPlatform::windowState(PlatformWindow window) const
{
    // The inspection methods return copies and make no main-thread check, so a test may call them
    // from its own thread without raising the count.
    std::lock_guard<std::mutex> lock(m_);
    const WindowState* w = findWindow(window.Id);
    return w ? *w : WindowState{};
}

HeadlessPlatform::WindowState HeadlessPlatform::windowStateOf(int n) const
{
    // Goes by number straight to the window record, so it also works after the view or the named
    // outlet was removed.
    uint64_t id = n < 8 ? programWindowId(n) : namedWindowId(n);
    std::lock_guard<std::mutex> lock(m_);
    const WindowState* w = findWindow(id);
    return w ? *w : WindowState{};
}

HeadlessPlatform::ViewState HeadlessPlatform::viewState(int n) const
{
    std::lock_guard<std::mutex> lock(m_);
    auto it = views_.find(n);
    return it == views_.end() ? ViewState{} : it->second;
}

HeadlessPlatform::TextViewState HeadlessPlatform::textViewState(PlatformTextWindow which) const
{
    std::lock_guard<std::mutex> lock(m_);
    // Uses find because the map's index operator would add a missing record, which a const method
    // cannot do.
    auto it = textViews_.find(static_cast<int>(which));
    return it == textViews_.end() ? TextViewState{} : it->second;
}

std::vector<OpenPanelRequest> HeadlessPlatform::openPanelRequests() const
{
    // The requests stand in the order in which the panels were run.
    std::lock_guard<std::mutex> lock(m_);
    return openRequests_;
}

std::vector<SavePanelRequest> HeadlessPlatform::savePanelRequests() const
{
    std::lock_guard<std::mutex> lock(m_);
    return saveRequests_;
}

int64_t HeadlessPlatform::soundPlayCount() const
{
    std::lock_guard<std::mutex> lock(m_);
    return soundPlays_;
}

int64_t HeadlessPlatform::beepCount() const
{
    std::lock_guard<std::mutex> lock(m_);
    return beeps_;
}

// 0 means that every checked call so far came from the main thread; methods without the check do
// not show up here.
int64_t HeadlessPlatform::offMainThreadCalls() const { return offMain_.load(); }

/*
 * Answers questions about the platform windows' geometry and changes their frames, titles,
 * visibility and border colour. Most operations turn the window number into a platform window
 * first, and end with a logged message where there is none. The platform is then called on the
 * main thread while the caller waits, except for a title set from another thread. Numbers below
 * t_WindowCount also have a shared record, which geometry answers and frame sizes are computed
 * from, so record and platform window must change together.
 */
#include "windows/window_geometry.h"

#include "seam/platform.h"
#include "tools/log.h"
#include "tools/sound.h"
#include "windows/memory.h"
#include "windows/runtime.h"
#include "windows/window.h"

namespace {

// The platform window of n, or none after the operation's message.
PlatformWindow existingWindow(const char* operation, uint8_t n)
{
    // Without an installed platform the result is empty, so callers stop after the same message as
    // for a missing window.
    PlatformWindow w = platforminstalled() ? t_WindowOfNumber(n) : PlatformWindow{};
    if (!w) kplog(std::string(operation) + ": Window does not exist.");
    return w;
}

bool isProgramWindow(uint8_t n) { return n < t_WindowCount; }

PlatformTextWindow textWindow(uint8_t n) { return static_cast<PlatformTextWindow>(n); }

// The selector's answer; runs on the main thread.
int64_t windowPosOnMain(uint8_t n, PlatformWindow window, int64_t selector)
{
    Platform& p = platform();
    const bool program = isProgramWindow(n);
    // Before the runtime is ready, a program window is measured from its platform frame with
    // borders of 0.
    const bool fromRecord = program && t_IsReady();
    int64_t W = 0, H = 0, T = 0, Bw = 0, Bh = 0;
    if (fromRecord) {
        const t_Window& r = t_WindowRecord(n);
        Bw = t_Load(r.BorderWidth);
        Bh = t_Load(r.BorderHeight);
        T = t_Load(r.TitleHeight);
        // The record holds the content size, so borders and title are added to get the outer size.
        // Content of 640 x 400 with borders of 10 and a title of 22 gives W = 660 and H = 442;
        // selector 9 takes them off again: 442 - 22 - 20 = 400.
        W = t_Load(r.Width) + 2 * Bw;
        H = t_Load(r.Height) + 2 * Bh + T;
    } else {
        PlatformRect f = p.windowFrame(window);
        W = static_cast<int64_t>(f.Width);
        H = static_cast<int64_t>(f.Height);
        T = t_param_titleBarHeight.load();
    }
    if (program && selector >= 0 && selector <= 7) {
        // Answering 0 here keeps a program window from falling through to the pixel meanings of
        // these selectors.
        if (!fromRecord) return 0;
        const t_Window& r = t_WindowRecord(n);
        int64_t firstColumn = t_Load(r.TextFirstColumn), lastColumn = t_Load(r.TextLastColumn);
        int64_t firstLine = t_Load(r.TextFirstLine), lastLine = t_Load(r.TextLastLine);
        switch (selector) {
        case 0: return firstColumn;
        case 1: return firstLine;
        case 2: return lastColumn;
        case 3: return lastLine;
        case 4: return lastColumn - firstColumn + 1;
        // Both bounds are inclusive, so columns 1 to 80 count 80. A window set up without a font
        // has -1 as its last column and gives -1.
        case 5: return lastLine - firstLine + 1;
        case 6: return t_Load(r.TextWidth);
        default: return t_Load(r.TextHeight);
        }
    }
    switch (selector) {
    case 0:
    case 1: return 0;
    case 2: return W - 1;
    case 3: return H - 1;
    case 4:
    case 6: return W;
    case 5:
    case 7: return H;
    case 8: return W - 2 * Bw;
    case 9: return H - T - 2 * Bh;
    case 10: return W;
    case 11: return H - T;
    case 12: return H;
    case 13: return static_cast<int64_t>(p.windowFrame(window).X);
    case 20: return static_cast<int64_t>(p.windowFrame(window).Y);
    case 14: {
        auto screen = p.screenFrameOfWindow(window);
        if (!screen) return 0;
        // Turns the distance from the bottom into one from the top: a screen 1080 high, Y = 100
        // and H = 442 give 538.
        return static_cast<int64_t>(screen->Height - p.windowFrame(window).Y - static_cast<double>(H));
    }
    case 15: {
        auto screen = p.screenFrameOfWindow(window);
        return screen ? static_cast<int64_t>(screen->Width) : 0;
    }
    case 16: {
        auto screen = p.screenFrameOfWindow(window);
        return screen ? static_cast<int64_t>(screen->Height) : 0;
    }
    case 17: return T;
    case 18: return Bw;
    case 19: return Bh;
    default: return 0;
    }
}

}  // namespace

int64_t t_WindowPos(uint8_t window, int64_t selector)
{
    PlatformWindow w = existingWindow("t_WindowPos", window);
    if (!w) return 0;
    // Capturing by reference works because the call waits for its result.
    return onmainsync([&] { return windowPosOnMain(window, w, selector); });
}

void t_WindowSize(uint8_t window, int64_t x, int64_t y, int64_t width, int64_t height)
{
    PlatformWindow w = existingWindow("t_WindowSize", window);
    if (!w) return;
    onmainsync([&] {
        Platform& p = platform();
        // The arguments are kept because a -1 is replaced below, and the text windows' branch must
        // still see which sizes were given.
        const int64_t widthArgument = width;
        const int64_t heightArgument = height;
        if (x == -1) x = windowPosOnMain(window, w, 13);
        if (y == -1) y = windowPosOnMain(window, w, 20);
        // Selectors 8 and 9 give the size without borders and title. Both are added again for the
        // new frame, so a kept size does not grow with each call.
        if (width == -1) width = windowPosOnMain(window, w, 8);
        if (height == -1) height = windowPosOnMain(window, w, 9);
        const double titleBar = static_cast<double>(t_param_titleBarHeight.load());
        if (isProgramWindow(window)) {
            if (!t_WindowValid(window)) {
                kplog("t_WindowSize: Window #" + std::to_string(window) + " not initialized.");
                return;
            }
            const t_Window& r = t_WindowRecord(window);
            int64_t bw = t_Load(r.BorderWidth), bh = t_Load(r.BorderHeight);
            p.setWindowFrame(
                w,
                PlatformRect{static_cast<double>(x), static_cast<double>(y), static_cast<double>(width + 2 * bw),
                             static_cast<double>(t_Load(r.TitleHeight) + height + 2 * bh)},
                true);
            PlatformView v = p.programView(window);
            // The frame is wider than the view by two borders, so an origin of one border centres
            // it. Without a view only the frame changes.
            if (v) {
                p.setViewSize(v, static_cast<double>(width), static_cast<double>(height));
                p.setViewOrigin(v, static_cast<double>(bw), static_cast<double>(bh));
            }
            return;
        }
        PlatformRect frame{static_cast<double>(x), static_cast<double>(y), static_cast<double>(width),
                           titleBar + static_cast<double>(height)};
        if (window <= t_SystemConsoleWindow) {
            if (p.windowVisible(w)) p.orderFront(w);
            p.setWindowFrame(w, frame, true);
            // The scroll view keeps its origin; the margins 40 and 77 fit the
            // text windows' arrangement of scroll view and ruler, and a -1
            // argument leaves that dimension of the scroll view as it is.
            PlatformRect scroll = p.scrollViewFrame(textWindow(window));
            // A width of 600 makes the scroll view 560 wide. For a kept width the 40 added here is
            // subtracted again below.
            double sw = widthArgument > 0 ? static_cast<double>(widthArgument) : scroll.Width + 40;
            double sh = heightArgument > 0 ? static_cast<double>(heightArgument) : scroll.Height + 77;
            scroll.Width = sw - 40;
            scroll.Height = sh - 77;
            p.setScrollViewFrame(textWindow(window), scroll);
            return;
        }
        p.setWindowFrame(w, frame, true);
    });
}

void t_WindowTitle(uint8_t window, const std::string& title)
{
    PlatformWindow w = existingWindow("t_WindowTitle", window);
    if (!w) return;
    Platform& p = platform();
    // On the main thread the title is set before returning. The asynchronous path copies the
    // string, since the caller's may be gone when it runs.
    if (p.isMainThread()) {
        p.setWindowTitle(w, title);
    } else {
        // The only hand-over that does not wait: a title may change while the
        // program goes on.
        p.runOnMainAsync([w, title] { platform().setWindowTitle(w, title); });
    }
}

void t_WindowTitleVisible(uint8_t window, bool visible)
{
    PlatformWindow w = existingWindow("t_WindowTitleVisible", window);
    if (!w) return;
    // Later size calculations read this height, so it must match the style set below. The frame is
    // not resized here; t_WindowSize applies the new height.
    if (isProgramWindow(window))
        t_Store(t_WindowRecord(window).TitleHeight, visible ? t_param_titleBarHeight.load() : 0);
    onmainsync([&] { platform().setWindowStyle(w, visible ? kPlatformStyleTitled : kPlatformStyleBorderless); });
}

void t_WindowVisible(uint8_t window, bool visible)
{
    PlatformWindow w = existingWindow("t_WindowVisible", window);
    if (!w) return;
    if (window >= t_PasteboardWindow && window <= t_SystemConsoleWindow) {
        const PlatformTextWindow which = textWindow(window);
        // The text view is looked up in a call of its own, so the message and the beep come from
        // the calling thread.
        bool exists = onmainsync([&] { return platform().hasTextView(which); });
        if (!exists) {
            const char* name = window == t_PasteboardWindow       ? "Pasteboard"
                               : window == t_VirtualPrinterWindow ? "Virtual printer"
                                                                  : "System console";
            kplog(std::string("t_WindowVisible: ") + name + " window is nil, resource undefined.");
            sysbeep();
            return;
        }
        onmainsync([&] {
            Platform& p = platform();
            if (!visible) {
                p.orderOut(w);
                return;
            }
            // The pasteboard text is fetched at each showing, before the window comes to the
            // front.
            if (window == t_PasteboardWindow) p.setTextViewText(which, p.pasteboardText());
            p.orderFront(w);
            p.setTextViewNeedsDisplay(which);
        });
        return;
    }
    onmainsync([&] {
        if (visible)
            platform().orderFront(w);
        else
            platform().orderOut(w);
    });
    if (isProgramWindow(window)) {
        t_Window& r = t_WindowRecord(window);
        // t_WindowImage reads this flag and builds no picture while it is false, so ordering the
        // platform window alone is not enough.
        t_Store(r.Visible, visible);
        if (!visible) t_Store(r.UpdateDuration, 0);
    }
}

void t_WindowFront(uint8_t window)
{
    PlatformWindow w = existingWindow("t_WindowFront", window);
    if (!w) return;
    // Goes first because it also sets the record's Visible flag and loads the pasteboard text,
    // which making the window key would not do.
    t_WindowVisible(window, true);
    onmainsync([&] { platform().makeKeyAndOrderFront(w); });
}

void t_ColorBorder(uint8_t window, int64_t colour)
{
    if (!t_CheckWindow("t_ColorBorder", window)) return;
    t_Window& r = t_WindowRecord(window);
    // The mask keeps the index within the 16 palette colours: 21 becomes 5 and -1 becomes 15.
    t_RGBColor c = t_PaletteColor(static_cast<uint32_t>(colour & 15));
    // Stored before the platform is checked, so the record keeps the colour even when there is no
    // window to paint.
    t_Store(r.RGBColorBorder, c);
    PlatformWindow w = r.Window;
    if (!w || !platforminstalled()) return;
    // The platform takes channels from 0 to 1, so a byte of 51 becomes 0.2.
    onmainsync(
        [&] { platform().setWindowBackground(w, c.Red / 255.0, c.Green / 255.0, c.Blue / 255.0, c.Alpha / 255.0); });
}

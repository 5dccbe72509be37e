/*
 * Keeps the records of the program windows and translates between window numbers and platform
 * windows. The checks read only the Initialized field, through t_Load, and only after the number
 * and the runtime's readiness have passed. The translations don't use the table: they ask the
 * platform on the main thread and wait for its answer.
 */
#include "windows/window.h"

#include <string>

#include "tools/log.h"
#include "windows/memory.h"

namespace {

// The table lives at a fixed place for the whole process; t_InitMemory
// overwrites its entries with the default record.
std::array<t_Window, t_WindowCount> windowTable;

bool checkWindow(const char* operation, uint8_t n, const char* uninitialisedWord)
{
    // The range test comes first because n indexes the table below; the || then keeps the record
    // unread until the runtime is ready.
    if (n >= t_WindowCount) {
        kplog(std::string(operation) + ": Window is not a graphic window.");
        return false;
    }
    if (!t_IsReady() || !t_Load(windowTable[n].Initialized)) {
        kplog(std::string(operation) + ": " + uninitialisedWord + " #" + std::to_string(n) + " not initialized.");
        return false;
    }
    return true;
}

}  // namespace

t_Window t_DefaultWindow() { return t_Window{}; }

// The remainder keeps the index inside the table but doesn't reject a wrong number: 9 yields the
// record of window 1, so callers check n first.
t_Window& t_WindowRecord(uint8_t n) { return windowTable[n % t_WindowCount]; }

bool t_CheckWindow(const char* operation, uint8_t n) { return checkWindow(operation, n, "Window"); }

bool t_CheckGraphicWindow(const char* operation, uint8_t n) { return checkWindow(operation, n, "Graphic window"); }

bool t_WindowValid(uint8_t n) { return n < t_WindowCount && t_IsReady() && t_Load(windowTable[n].Initialized); }

uint8_t t_WindowNumber(PlatformWindow window)
{
    return onmainsync([window]() -> uint8_t {
        Platform& p = platform();
        if (!window) return t_NoWindow;
        // The order of the comparisons is fixed: printer, console,
        // pasteboard, preferences, main window, then the views' windows.
        const PlatformNamedWindow named[] = {PlatformNamedWindow::VirtualPrinter, PlatformNamedWindow::SystemConsole,
                                             PlatformNamedWindow::Pasteboard, PlatformNamedWindow::Preferences,
                                             PlatformNamedWindow::Main};
        for (PlatformNamedWindow which : named) {
            PlatformWindow w = p.namedWindow(which);
            // The enumerator's value is returned as the window number, so PlatformNamedWindow must
            // keep the same values as the window constants 8 ... 12.
            if (w && w == window) return static_cast<uint8_t>(which);
        }
        for (int n = 0; n < t_WindowCount; ++n) {
            PlatformView v = p.programView(n);
            if (!v) continue;
            PlatformWindow w = p.windowOfView(v);
            if (w && w == window) return static_cast<uint8_t>(n);
        }
        return t_NoWindow;
    });
}

PlatformView t_ViewOfWindow(uint8_t n)
{
    if (n >= t_WindowCount) return {};
    return onmainsync([n] { return platform().programView(n); });
}

PlatformWindow t_WindowOfNumber(uint8_t n)
{
    if (n > t_MainWindow) return {};
    return onmainsync([n]() -> PlatformWindow {
        Platform& p = platform();
        // The test above has limited n to 12, so the cast sees only 8 ... 12; smaller numbers go
        // through their view.
        if (n >= t_PasteboardWindow) return p.namedWindow(static_cast<PlatformNamedWindow>(n));
        PlatformView v = p.programView(n);
        if (!v) return {};
        return p.windowOfView(v);
    });
}

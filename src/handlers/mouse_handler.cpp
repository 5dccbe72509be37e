/*
 * Turns a click into a mouse event in the window's own graphic coordinates, queues it and starts
 * the program's mouse procedure. Clicks in unknown or uninitialized windows are logged but not
 * queued, although the procedure still starts. The shared helper that stamps window, time and
 * modifiers also serves key events.
 */
#include <cmath>
#include <string>

#include "events/event.h"
#include "handlers/handlers.h"
#include "events/queues.h"
#include "tools/clock.h"
#include "tools/log.h"
#include "tools/threads.h"
#include "windows/memory.h"
#include "windows/window.h"
#include "windows/window_geometry.h"

namespace {

// A location truncated toward zero; NaN gives 0 and values beyond the range
// of 32-bit coordinates are held at its ends (no screen is that large).
int64_t truncated(double v)
{
    // NaN must be caught first: it fails both comparisons below, and converting it to an integer
    // is undefined.
    if (std::isnan(v)) return 0;
    if (v > 2147483647.0) return 2147483647;
    if (v < -2147483648.0) return -2147483648LL;
    return static_cast<int64_t>(v);
}

}  // namespace

void t_MouseEventHandler(uint8_t window, const PlatformMouseEvent& event, double x, double y)
{
    const uint64_t buttons = event.PressedButtons;
    const uint64_t mods = event.ModifierFlags;
    const int64_t now = absolutemilliseconds();
    const int64_t X = truncated(x), Y = truncated(y);

    if (window < 8 && t_WindowValid(window)) {
        const t_Window& w = t_WindowRecord(window);
        const int64_t width = t_Load(w.Width), height = t_Load(w.Height);
        const int64_t dx = X - t_Load(w.BorderWidth);
        // Flips the axis, so that 0 is the top row of the graphic. With a border of 0 and a height
        // of 400, Y = 400 gives 0 and Y = 1 gives 399.
        const int64_t dy = t_Load(w.BorderHeight) + height - Y;
        t_Event e;
        e.Kind = t_MouseEventKind;
        e.Index = static_cast<int64_t>(buttons);
        e.WindowX = X;
        e.WindowY = Y;
        // -1 marks a click left of or above the graphic, -2 one right of or below it. With a width
        // of 640, 639 is the last column and 640 gives -2.
        e.ClickX = dx < 0 ? -1 : (dx >= width ? -2 : dx);
        e.ClickY = dy < 0 ? -1 : (dy >= height ? -2 : dy);
        t_EventSetOrigin(e, window, now, mods);
        // t_EventSetOrigin leaves this modifier to its callers; a key event stores it in FnPressed
        // instead.
        e.FunctionKeyPressed = mods & kPlatformModFunction;
        t_QueueAppend(t_MouseEventQueue, e);
        kplog("t_MouseEventHandler: Graphic #" + std::to_string(window) + " window, X = " + std::to_string(e.ClickX) +
              ", Y = " + std::to_string(e.ClickY));
    } else {
        if (window >= 8)
            kplog("t_MouseEventHandler: Unknown window, AbsX = " + std::to_string(X) + ", AbsY = " + std::to_string(Y));
        else
            kplog("t_MouseEventHandler: Window #" + std::to_string(window) + " not initialized.");
        kplog("t_MouseEventHandler:  window, X = -3, Y = -3");
    }
    t_QueueRecompute(t_MouseEventQueue);
    startbackgroundprocess(t_EventMouse);
    kplog("t_MouseEventHandler: Calling program mouse handler asynchronously.");
}

void t_MouseEventPostCloseBoxClick(uint8_t window)
{
    t_WindowVisible(window, false);
    kplog("t_MouseEventPostCloseBoxClick: Window = " + std::to_string(window));
}

void t_EventSetOrigin(t_Event& e, uint8_t window, int64_t now, uint64_t mods)
{
    // Keeps bits 16 to 31 as a 16-bit word: 0x20000 becomes 2.
    e.Mods = static_cast<int64_t>((mods >> 16) & 0xFFFF);
    e.Window = window;
    e.Time = now;
    e.CapsLockPressed = mods & kPlatformModCapsLock;
    e.ShiftPressed = mods & kPlatformModShift;
    e.ControlPressed = mods & kPlatformModControl;
    e.OptionPressed = mods & kPlatformModOption;
    e.CommandPressed = mods & kPlatformModCommand;
    e.NumericPadPressed = mods & kPlatformModNumericPad;
    e.HelpPressed = mods & kPlatformModHelp;
}

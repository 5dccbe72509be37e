// Printing: texts, bytes, single characters, spaces and tabulation, the
// display-mode translation, attributes, redirection, the window font and
// the Ctrl-S pause.

#include "text/output.h"

#include <chrono>
#include <thread>

#include "events/queues.h"
#include "records/palette.h"
#include "text/cells.h"
#include "text/key_wait.h"
#include "text/text_record.h"
#include "tools/log.h"
#include "tools/utf8.h"
#include "windows/window.h"
#include "windows/window_geometry.h"

namespace {

// Prints one code of a text that t_Print has already validated.
void printCode(uint8_t n, uint32_t c)
{
    t_Window& w = rec(n);
    if (c < 32 && w.TextDisplayMode < 3) {
        if (c == 13) t_PauseCheck();
        t_PrintControl(n, c);
        return;
    }
    const t_DisplayModeResult r = t_ApplyDisplayMode(n, c);
    if (r.HasCode) {
        uint32_t d = r.Code;
        if (d > 255) {
            if (w.TextDisplayMode == 4) t_Color(n, 1);
            d = 63;  // "?"
        }
        t_PrintSymbol(n, static_cast<uint8_t>(d), w.TextColor, w.TextHpos, w.TextVpos);
        t_CursorRight(n);
    }
    w.TextInverse = r.Inverse;
    w.TextColor = r.Color;
}

// Validation shared by both forms of t_Print.
bool printable(uint8_t n)
{
    if (!textcells::checktextwindow("t_Print", n)) return false;
    if (rec(n).Font.Data.empty()) {
        kplog("t_Print: Window #" + std::to_string(n) + " has no text font.");
        return false;
    }
    return true;
}

// The escape command c (mode 99): true when c is a command, which has then
// been carried out, with `color` changed for the ink and paper commands.
bool escapeCommand(uint8_t n, uint32_t c, uint8_t& color)
{
    t_Window& w = rec(n);
    if (c >= 64 && c <= 79) {
        color = static_cast<uint8_t>(((c - 64) << 4) | (color & 0x0F));
    } else if (c >= 80 && c <= 95) {
        color = static_cast<uint8_t>((color & 0xF0) | (c - 80));
    } else if (c == 101) {
        w.TextDisplayMode = 0;
        t_CursorEnd(n);
    } else if (c == 102) {
        w.TextDisplayMode = 0;
        t_Htab(n, w.TextWidth - w.TextFirstColumn + 1);
    } else if (c >= 105 && c <= 107) {
        // Tabulation to the next stop of a grid of 10, 20 or 40 columns. The
        // mode goes back to 0 first, so the spaces print plainly.
        w.TextDisplayMode = 0;
        const int64_t grid = c == 105 ? 10 : (c == 106 ? 20 : 40);
        const int64_t target = w.TextHpos / grid * grid + grid + 1;
        if (target > w.TextWidth - w.TextFirstColumn + 1) {
            t_ClearEndOfLine(n);
            t_Cr(n);
        } else {
            t_PrintTab(n, target, 32);
        }
    } else if (c >= 110 && c <= 127) {
        t_ColorBorder(n, static_cast<int64_t>(c) - 110);
    } else {
        return false;
    }
    w.TextDisplayMode = 0;
    return true;
}

}  // namespace

void t_Print(uint8_t window, const std::string& text)
{
    if (!printable(window)) return;
    if (text.empty()) {
        t_PauseCheck();
        return;
    }
    // Bytes that are no valid UTF-8 decode as U+FFFD and print as "?".
    for (size_t at = 0; at < text.size();) {
        size_t length = 1;
        const char32_t c = utf8::decodeat(text, at, length);
        at += length;
        printCode(window, static_cast<uint32_t>(c));
    }
    t_PauseCheck();
}

void t_Print(uint8_t window, const ByteArray& bytes)
{
    if (!printable(window)) return;
    if (bytes.empty()) {
        t_PauseCheck();
        return;
    }
    for (uint8_t b : bytes) printCode(window, b);
    t_PauseCheck();
}

void t_PrintChar(uint8_t window, uint8_t code)
{
    if (!textcells::checktextwindow("t_PrintChar", window)) return;
    t_Window& w = rec(window);
    const t_DisplayModeResult r = t_ApplyDisplayMode(window, code);
    if (r.HasCode && r.Code < 256) {
        t_PrintSymbol(window, static_cast<uint8_t>(r.Code), w.TextColor, w.TextHpos, w.TextVpos);
        t_CursorRight(window);
    }
    w.TextInverse = r.Inverse;
    w.TextColor = r.Color;
}

void t_PrintSpc(uint8_t window, int64_t count)
{
    if (!textcells::checktextwindow("t_PrintSpc", window)) return;
    for (int64_t i = 0; i < count; ++i) t_PrintChar(window, 32);
}

void t_PrintTab(uint8_t window, int64_t column, uint8_t fill)
{
    if (!textcells::checktextwindow("t_PrintTab", window)) return;
    // A column beyond the one just right of the window's last column is out
    // of range and ignored: filling towards it would wrap and scroll without
    // end (a column near 2^63 would never be reached).
    const t_Window& w = rec(window);
    if (column > w.TextWidth + 1) return;
    const int64_t count = column - w.TextHpos;
    for (int64_t i = 0; i < count; ++i) t_PrintChar(window, fill);
}

t_DisplayModeResult t_ApplyDisplayMode(uint8_t window, uint32_t c)
{
    t_DisplayModeResult r;
    if (!textcells::checktextwindow("t_ApplyDisplayMode", window)) return r;
    t_Window& w = rec(window);
    r.Inverse = w.TextInverse;
    r.Color = w.TextColor;
    r.HasCode = true;
    r.Code = c;
    switch (w.TextDisplayMode) {
    case 1:
        if (c >= 32 && c <= 127) r.Code = c + 128;
        break;
    case 2:
        if (c >= 64 && c <= 95)
            r.Code = c - 64;
        else if (c >= 96 && c <= 127)
            r.Code = c + 32;
        break;
    case 3:
        if (c < 32) {
            t_Inverse(window);
            r.Code = c + 64;
        }
        break;
    case 4:
        if (c < 32) {
            t_Color(window, 1);
            r.Code = c + 64;
        }
        break;
    case 99:
        if (escapeCommand(window, c, r.Color)) r.HasCode = false;
        break;
    default: break;
    }
    return r;
}

void t_Color(uint8_t window, int64_t colour)
{
    if (!t_CheckWindow("t_Color", window)) return;
    t_Window& w = rec(window);
    const uint8_t k = static_cast<uint8_t>(((colour % 16) + 16) % 16);
    w.TextColor = static_cast<uint8_t>((k << 4) | (w.TextColor & 0x0F));
    t_Store(w.RGBColor, t_PaletteColor(k));
}

void t_RedirectOutput(uint8_t window, int64_t mode)
{
    if (t_CheckWindow("t_RedirectOutput", window)) t_Store(rec(window).TextRedirectOutput, mode);
}

void t_WindowFont(uint8_t window, const t_Font& font)
{
    if (t_CheckWindow("t_WindowFont", window)) rec(window).Font = font;
}

void t_PauseCheck()
{
    if (!t_QueuePending(t_EventQueue)) return;
    const std::vector<t_Event> queued = t_QueueRecords(t_EventQueue);
    if (queued.empty() || queued.back().Value != 19) return;
    // The menu count is taken before the keys are emptied and the key count
    // is 0 by construction: counting the keys after the emptying would take
    // in a key that arrives in between, and the pause would ignore that key
    // and wait for another one.
    const size_t menus = t_QueueLength(t_MenuEventQueue);
    t_QueueClear(t_EventQueue);
    const size_t keys = 0;
    {
        const textcells::KeyWaitScope waiting(t_KeyWait::Pause);
        while (t_QueueLength(t_EventQueue) == keys && t_QueueLength(t_MenuEventQueue) == menus) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            textcells::countkeywaitstep();
        }
    }
    // The key that resumed the output is consumed; a menu event stays queued
    // for the program.
    if (t_QueueLength(t_EventQueue) != keys) t_QueueTakeOut(t_EventQueue);
    t_QueueRecompute(t_EventQueue);
}

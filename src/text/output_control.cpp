// Control characters and cursor movement.

#include "text/cells.h"
#include "text/output.h"
#include "text/text_record.h"
#include "tools/log.h"
#include "tools/sound.h"
#include "windows/memory.h"
#include "windows/window.h"

namespace {

}  // namespace

// Inverse, normal and reversed video live beside the control codes that
// switch them (14, 15 and 17), so that the output calls the controls and
// never the other way round.
void t_Inverse(uint8_t window)
{
    // Display mode 3 also comes through here, after t_ApplyDisplayMode has saved the old flag; its
    // callers put that back, so a single character is inverted.
    if (t_CheckWindow("t_Inverse", window)) t_WindowRecord(window).TextInverse = true;
}

void t_Normal(uint8_t window)
{
    if (t_CheckWindow("t_Normal", window)) t_WindowRecord(window).TextInverse = false;
}

void t_Reverse(uint8_t window)
{
    if (t_CheckWindow("t_Reverse", window)) t_WindowRecord(window).TextInverse = !t_WindowRecord(window).TextInverse;
}

void t_PrintControl(uint8_t window, uint32_t code)
{
    if (window >= t_WindowCount) {
        kplog("t_PrintControl: Window is not a graphic window.");
        return;
    }
    if (!t_IsReady()) {
        textcells::lognotinitialized("t_PrintControl", window);
        return;
    }
    t_Window& w = rec(window);
    const int64_t redirect = t_Load(w.TextRedirectOutput);
    const bool valid = t_Load(w.Initialized) && w.TextMemoryStart >= 0;
    // Redirection to standard output works even for a window that is not initialized, and passes
    // on every code, including those the switch ignores. Any value but 1 and 2 discards silently.
    if (!valid || redirect != 1) {
        if (redirect == 2)
            textcells::writestandardoutput(code);
        else if (redirect == 1)
            textcells::lognotinitialized("t_PrintControl", window);
        return;
    }
    switch (code) {
    case 7: sysbeep(); break;
    case 8: t_CursorLeft(window); break;
    case 10: t_CursorDown(window); break;
    case 11: t_ClearEndOfWindow(window); break;
    case 12:
        t_CursorHome(window);
        t_ClearEndOfWindow(window);
        break;
    case 13: t_Cr(window); break;
    case 14: t_Normal(window); break;
    case 15: t_Inverse(window); break;
    case 17: t_Reverse(window); break;
    case 18: t_Htab(window, 1); break;
    case 19: w.TextDisplayMode = 0; break;
    case 20: w.TextDisplayMode = 1; break;
    case 22: t_ScrollDown(window); break;
    case 23: t_ScrollUp(window); break;
    case 25: t_CursorHome(window); break;
    case 26:
        t_Htab(window, 1);
        t_ClearEndOfLine(window);
        break;
    // Mode 99 hands the next code to the escape commands, even one below 32, since t_Print
    // executes controls only in modes below 3. A command that is carried out sets the mode back to
    // 0.
    case 27: w.TextDisplayMode = 99; break;
    case 28: t_CursorRight(window); break;
    case 29: t_ClearEndOfLine(window); break;
    case 30: t_CursorUp(window); break;
    case 31: w.TextDisplayMode = 2; break;
    default: break;  // 0 ... 6, 9, 16, 21, 24 and everything from 32 on
    }
}

void t_Htab(uint8_t window, int64_t column)
{
    if (!textcells::checktextwindow("t_Htab", window)) return;
    t_Window& w = rec(window);
    if (column < 1 || column > w.TextWidth) return;  // also keeps the sum below from overflowing
    // Columns count from TextFirstColumn: with first column 5, column 3 gives 7. With TextWidth
    // 40, column 37 would give 41 and leaves the cursor where it is.
    const int64_t h = column + w.TextFirstColumn - 1;
    if (h <= w.TextWidth) w.TextHpos = h;
}

void t_Vtab(uint8_t window, int64_t line)
{
    if (!textcells::checktextwindow("t_Vtab", window)) return;
    t_Window& w = rec(window);
    // Unlike the column in t_Htab, the line is absolute: TextFirstLine is not added.
    if (line >= 1 && line <= w.TextHeight) w.TextVpos = line;
}

int64_t t_Hpos(uint8_t window)
{
    if (!textcells::checktextwindow("t_Hpos", window)) return 0;
    const t_Window& w = rec(window);
    // Undoes the sum in t_Htab: TextHpos 7 with first column 5 gives 3.
    return w.TextHpos - w.TextFirstColumn + 1;
}

void t_Cr(uint8_t window)
{
    if (!textcells::checktextwindow("t_Cr", window)) return;
    t_Window& w = rec(window);
    w.TextHpos = w.TextFirstColumn;
    w.TextVpos += 1;
    if (w.TextVpos > w.TextLastLine) {
        t_ScrollUp(window);
        w.TextVpos -= 1;
    }
}

void t_CursorHome(uint8_t window)
{
    if (!textcells::checktextwindow("t_CursorHome", window)) return;
    t_Window& w = rec(window);
    w.TextHpos = w.TextFirstColumn;
    w.TextVpos = w.TextFirstLine;
}

void t_CursorEnd(uint8_t window)
{
    if (!textcells::checktextwindow("t_CursorEnd", window)) return;
    t_Window& w = rec(window);
    w.TextHpos = w.TextLastColumn;
    w.TextVpos = w.TextLastLine;
}

void t_CursorUp(uint8_t window)
{
    if (!textcells::checktextwindow("t_CursorUp", window)) return;
    t_Window& w = rec(window);
    w.TextVpos -= 1;
    // On the first line the text moves down instead and the cursor keeps its line.
    if (w.TextVpos < w.TextFirstLine) {
        t_ScrollDown(window);
        w.TextVpos += 1;
    }
}

void t_CursorDown(uint8_t window)
{
    if (!textcells::checktextwindow("t_CursorDown", window)) return;
    t_Window& w = rec(window);
    w.TextVpos += 1;
    // Scrolls as t_Cr does, but the column stays.
    if (w.TextVpos > w.TextLastLine) {
        t_ScrollUp(window);
        w.TextVpos -= 1;
    }
}

void t_CursorLeft(uint8_t window)
{
    if (!textcells::checktextwindow("t_CursorLeft", window)) return;
    t_Window& w = rec(window);
    w.TextHpos -= 1;
    // With columns 5 to 40, a step left from 5 lands on 40 of the line above; on the first line
    // t_CursorUp scrolls.
    if (w.TextHpos < w.TextFirstColumn) {
        w.TextHpos = w.TextLastColumn;
        t_CursorUp(window);
    }
}

void t_CursorRight(uint8_t window)
{
    if (!textcells::checktextwindow("t_CursorRight", window)) return;
    t_Window& w = rec(window);
    w.TextHpos += 1;
    // Wraps at once, not at the next character: printing into the last column of the last line
    // already scrolls the text.
    if (w.TextHpos > w.TextLastColumn) t_Cr(window);
}

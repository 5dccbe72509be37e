// Clearing and scrolling of the text area.

#include <algorithm>
#include <vector>

#include "text/cells.h"
#include "text/output.h"
#include "text/text_record.h"
#include "windows/memory.h"
#include "windows/window.h"
#include "windows/window_init.h"

namespace {

// Moves count bytes of the emulated memory from `from` to `to`, correctly
// when the ranges overlap. The memory is shared with the rendering thread,
// so the bytes travel through the relaxed atomic copies of windows/memory.h
// in chunks; chunks go front to back when moving down in memory and back
// to front when moving up, so no byte is overwritten before it is read.
void moveMemory(int64_t to, int64_t from, int64_t count)
{
    if (count <= 0 || to == from) return;
    constexpr int64_t chunk = 64 * 1024;
    thread_local std::vector<uint8_t> buffer;
    if (buffer.size() < static_cast<size_t>(chunk)) buffer.resize(chunk);
    if (to < from) {
        for (int64_t done = 0; done < count; done += chunk) {
            const int64_t n = std::min(chunk, count - done);
            t_MemoryRead(from + done, buffer.data(), static_cast<size_t>(n));
            t_MemoryWrite(to + done, buffer.data(), static_cast<size_t>(n));
        }
    } else {
        for (int64_t left = count; left > 0;) {
            const int64_t n = std::min(chunk, left);
            left -= n;
            t_MemoryRead(from + left, buffer.data(), static_cast<size_t>(n));
            t_MemoryWrite(to + left, buffer.data(), static_cast<size_t>(n));
        }
    }
}

// True when both ranges [a, a + count) and [b, b + count) lie inside
// [low, high].
bool inside(int64_t a, int64_t b, int64_t count, int64_t low, int64_t high)
{
    return count >= 0 && std::min(a, b) >= low && std::max(a, b) + count - 1 <= high && high < t_MemorySize;
}

// Full-width scroll by block moves: lines `first` .. `last` - 1 of the cell
// grid take the content of the lines one below (up) or above (down). The
// three moves (both planes and the pixels) are each checked against their
// block; a record whose font or sizes no longer match its blocks (after
// t_WindowFont with a larger font, say) moves only what lies inside.
void moveLines(t_Window& w, bool up)
{
    const int64_t first = w.TextFirstLine;
    const int64_t last = w.TextLastLine;
    if (first < 1 || last <= first || last > w.TextHeight) return;
    const int64_t lines = last - first;  // lines that move

    // The two planes.
    const int64_t h = textcells::planehalf(w);
    const int64_t width = w.TextWidth;
    if (width > 0 && h > 0) {
        const int64_t top = w.TextMemoryStart + width * (first - 1);
        const int64_t count = width * lines;
        const int64_t from = up ? top + width : top;
        const int64_t to = up ? top : top + width;
        const int64_t planeEnd = w.TextMemoryStart + h - 1;
        if (inside(from, to, count, w.TextMemoryStart, planeEnd)) {
            moveMemory(to, from, count);
            moveMemory(to + h, from + h, count);
        }
    }

    // The pixels: from the first pixel row of the upper line to the end of
    // the last cell of the lower line (x = Font.Width x TextLastColumn of its
    // last pixel row, exclusive).
    const int64_t rowBytes = t_RowBytes(w.BitDepth, w.Width);
    const int64_t fw = w.Font.Width, fh = w.Font.Height;
    if (rowBytes <= 0 || fw <= 0 || fh <= 0 || w.MemoryStart < 0) return;
    if (fh * last > w.Height || fw * w.TextLastColumn > w.Width) return;
    const int64_t lineBytes = fh * rowBytes;
    const int64_t endX = fw * w.TextLastColumn * w.BitDepth / 8;
    const int64_t upper = w.MemoryStart + fh * (first - 1) * rowBytes;  // first row of line `first`
    const int64_t count = lineBytes * (lines - 1) + (fh - 1) * rowBytes + endX;
    const int64_t from = up ? upper + lineBytes : upper;
    const int64_t to = up ? upper : upper + lineBytes;
    if (inside(from, to, count, w.MemoryStart, w.MemoryEnd)) moveMemory(to, from, count);
}

// Narrow area: each cell of the moving lines is drawn again from the text
// memory of its neighbour, with TextInverse off so the recorded colours are
// used as they are. Like every drawing of a cell this goes through
// t_PrintSymbol, so with output redirected to standard output the
// characters of the moved lines (as the text memory last recorded them) go
// there, one a cell, before the spaces of the cleared line.
void redrawLines(uint8_t n, t_Window& w, bool up)
{
    const bool inverse = w.TextInverse;
    w.TextInverse = false;
    const int64_t first = w.TextFirstLine, last = w.TextLastLine;
    const int64_t c1 = w.TextFirstColumn, c2 = w.TextLastColumn;
    if (up) {
        for (int64_t l = first; l < last; ++l)
            for (int64_t c = c1; c <= c2; ++c)
                t_PrintSymbol(n, textcells::charat(w, c, l + 1), textcells::colorat(w, c, l + 1), c, l);
    } else {
        for (int64_t l = last; l > first; --l)
            for (int64_t c = c1; c <= c2; ++c)
                t_PrintSymbol(n, textcells::charat(w, c, l - 1), textcells::colorat(w, c, l - 1), c, l);
    }
    w.TextInverse = inverse;
}

// A space with TextColor in every column of the area on one line, drawn
// with the current TextInverse.
void clearLine(uint8_t n, t_Window& w, int64_t line)
{
    for (int64_t c = w.TextFirstColumn; c <= w.TextLastColumn; ++c) t_PrintSymbol(n, 32, w.TextColor, c, line);
}

void scroll(const char* name, uint8_t n, bool up)
{
    if (!textcells::checktextwindow(name, n)) return;
    t_Window& w = rec(n);
    if (w.ScrollLock) return;
    if (w.TextFirstColumn == 1 && w.TextLastColumn == w.TextWidth)
        moveLines(w, up);
    else
        redrawLines(n, w, up);
    clearLine(n, w, up ? w.TextLastLine : w.TextFirstLine);
}

}  // namespace

void t_ScrollUp(uint8_t window) { scroll("t_ScrollUp", window, true); }

void t_ScrollDown(uint8_t window) { scroll("t_ScrollDown", window, false); }

void t_ClearEndOfLine(uint8_t window)
{
    if (!textcells::checktextwindow("t_ClearEndOfLine", window)) return;
    t_Window& w = rec(window);
    if (textcells::printblanks(window, w.TextColor, w.TextHpos, w.TextLastColumn, w.TextVpos)) return;
    for (int64_t c = w.TextHpos; c <= w.TextLastColumn; ++c) t_PrintSymbol(window, 32, w.TextColor, c, w.TextVpos);
}

void t_ClearEndOfWindow(uint8_t window)
{
    if (!textcells::checktextwindow("t_ClearEndOfWindow", window)) return;
    t_Window& w = rec(window);
    const int64_t h = w.TextHpos, v = w.TextVpos;
    t_ClearEndOfLine(window);
    for (int64_t l = v + 1; l <= w.TextLastLine; ++l) {
        w.TextHpos = w.TextFirstColumn;
        w.TextVpos = l;
        t_ClearEndOfLine(window);
    }
    w.TextHpos = h;
    w.TextVpos = v;
}

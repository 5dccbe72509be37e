#include "text/screen.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "events/queues.h"
#include "text/cells.h"
#include "text/output.h"
#include "text/text_record.h"
#include "tools/binary.h"
#include "tools/numbers.h"
#include "tools/text.h"
#include "tools/utf8.h"
#include "windows/runtime.h"
#include "windows/window.h"
#include "windows/window_geometry.h"

namespace {

// True when the bytes are well-formed UTF-8 (the decoder marks every byte
// that starts no well-formed sequence as a one-byte U+FFFD).
bool validUtf8(const std::string& s)
{
    for (size_t at = 0; at < s.size();) {
        size_t length = 1;
        const char32_t c = utf8::decodeat(s, at, length);
        if (c == utf8::Replacement && length == 1) return false;
        at += length;
    }
    return true;
}

}  // namespace

void t_CursorOn(uint8_t window)
{
    if (!textcells::checktextwindow("t_CursorOn", window)) return;
    t_Window& w = rec(window);
    // The level is read by other threads (a batch runner looks whether the
    // program waits for a key), so it is stored as a whole value.
    const int64_t before = t_Load(w.TextCursorLevel);
    t_Store(w.TextCursorLevel, before + 1);
    if (before == 0) t_CursorDraw(window);
}

void t_CursorOff(uint8_t window)
{
    if (!textcells::checktextwindow("t_CursorOff", window)) return;
    t_Window& w = rec(window);
    const int64_t before = t_Load(w.TextCursorLevel);
    t_Store(w.TextCursorLevel, before - 1);
    if (before == 1) t_CursorDraw(window);
}

namespace {

// Inverts the cells c1..c2 x l1..l2 by drawing each again from the text
// memory with TextInverse set. With output redirected to standard output
// each cell's character goes there (t_PrintSymbol's redirection), as for
// every other drawing, unless `quietWhenRedirected` is set.
void invertCells(uint8_t window, int64_t c1, int64_t l1, int64_t c2, int64_t l2, bool quietWhenRedirected)
{
    t_Window& w = rec(window);
    if (c1 < 1 || c1 > c2 || c2 > w.TextWidth || l1 < 1 || l1 > l2 || l2 > w.TextHeight) return;
    if (quietWhenRedirected && t_Load(w.TextRedirectOutput) != 1) return;
    const bool inverse = w.TextInverse;
    w.TextInverse = true;
    for (int64_t l = l1; l <= l2; ++l)
        for (int64_t c = c1; c <= c2; ++c)
            t_PrintSymbol(window, textcells::charat(w, c, l), textcells::colorat(w, c, l), c, l);
    w.TextInverse = inverse;
}

}  // namespace

void t_CursorDraw(uint8_t window)
{
    if (!textcells::checktextwindow("t_CursorDraw", window)) return;
    const t_Window& w = rec(window);
    // The cursor alone stays silent while output is redirected: it is drawn
    // and removed around every key wait, and each time it would write the
    // character under it to standard output, twice a key, between the
    // program's own text. With output to the window it inverts the cell as
    // t_InvertRect does.
    invertCells(window, w.TextHpos, w.TextVpos, w.TextHpos, w.TextVpos, true);
}

void t_InvertRect(uint8_t window, int64_t c1, int64_t l1, int64_t c2, int64_t l2)
{
    if (!textcells::checktextwindow("t_InvertRect", window)) return;
    invertCells(window, c1, l1, c2, l2, false);
}

std::string t_GetScreen(uint8_t window, const std::string& separator)
{
    if (!textcells::checktextwindow("t_GetScreen", window)) return "";
    const t_Window& w = rec(window);
    std::string text;
    for (int64_t l = 1; l <= w.TextHeight; ++l) {
        for (int64_t c = 1; c <= w.TextWidth; ++c) utf8::append(text, textcells::charat(w, c, l));
        text += separator;
    }
    if (separator.empty()) return text;

    std::vector<ByteArray> pieces = splitbinary(bytesof(text), 13);
    for (ByteArray& piece : pieces)
        while (!piece.empty() && piece.back() == 32) piece.pop_back();
    while (pieces.size() > 1 && pieces.back().empty()) pieces.pop_back();
    const ByteArray joined = joinbinary(pieces, 13);
    std::string result = stringof(joined);
    // The separator is the caller's text and may hold bytes that are no
    // UTF-8; the tool library's Latin-1 reading then keeps every byte.
    return validUtf8(result) ? result : texttostring(joined);
}

std::string t_WaitKey(uint8_t window)
{
    if (!textcells::checktextwindow("t_WaitKey", window)) return "";
    for (;;) {
        if (!t_QueuePending(t_EventQueue)) {
            t_CursorOn(window);
            {
                const textcells::KeyWaitScope waiting(textcells::inlineinput() ? t_KeyWait::LineInput : t_KeyWait::Key);
                while (!t_QueuePending(t_EventQueue)) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    textcells::countkeywaitstep();
                }
            }
            t_CursorOff(window);
        }
        const std::optional<t_Event> event = t_QueueTakeOut(t_EventQueue);
        if (!event) continue;
        const int64_t value = event->Value;
        if (value < 0) continue;
        std::string s;
        utf8::append(s, value);
        return s;
    }
}

void t_Banner(uint8_t window)
{
    std::string first;
    for (size_t at = 0; at < t_param_programName.size();) {
        const size_t length = utf8::lengthat(t_param_programName, at);
        first.append(t_param_programName, at, length);
        first += ' ';
        at += length;
    }
    first += "  ";
    std::string version = realtostring(32, 1, 2, false, static_cast<double>(t_param_programVersion.load()) / 100.0);
    for (char& ch : version)
        if (ch == ',') ch = '.';
    first += version;
    const bool professional = t_param_professional.load();
    if (professional) first += "   P r o f e s s i o n a l";
    const std::string second = t_param_programTitle + " " + t_param_programNotice;
    t_BannerBox(window, first, second, !professional);
}

void t_BannerBox(uint8_t window, const std::string& first, const std::string& second, bool inverse)
{
    const int64_t width = t_WindowPos(window, 4);
    const int64_t right = t_WindowPos(window, 2);
    const int64_t top = t_WindowPos(window, 1);
    const auto stars = [](int64_t n) { return n > 0 ? std::string(static_cast<size_t>(n), '*') : std::string(); };
    t_CursorHome(window);
    t_ClearEndOfWindow(window);
    if (inverse) t_Inverse(window);
    t_Print(window, stars(width + 10));
    for (int i = 0; i < 4; ++i) {
        t_ClearEndOfLine(window);
        t_Htab(window, right - 9);
        t_Print(window, stars(20));
    }
    t_ClearEndOfLine(window);
    t_Htab(window, right - 9);
    t_Print(window, stars(width + 10));
    t_Vtab(window, top + 2);
    t_Htab(window, width / 2 - static_cast<int64_t>(utf8::count(first)) / 2);
    t_Print(window, first);
    t_Vtab(window, top + 4);
    t_Htab(window, width / 2 - static_cast<int64_t>(utf8::count(second)) / 2);
    t_Print(window, second);
    if (inverse) t_Normal(window);
    t_Vtab(window, top + 6);
    t_Cr(window);
}

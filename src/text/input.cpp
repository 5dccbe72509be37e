#include "text/input.h"

#include <algorithm>
#include <vector>

#include "events/queues.h"
#include "seam/platform.h"
#include "text/cells.h"
#include "text/output.h"
#include "text/text_record.h"
#include "text/screen.h"
#include "tools/strings.h"
#include "tools/utf8.h"
#include "windows/window.h"

namespace {

// Lengths and positions of the answer count extended grapheme clusters, the
// characters a reader sees: "e" with a combining acute is one character,
// and so are a flag of two regional indicators and an emoji sequence joined
// by U+200D. The segmentation is Unicode's own (the seam's, from utf8proc).
// Every edit works on whole clusters, and the answer is shown one cluster a
// cell (below), so the edit position is also the column after InputHpos.
struct Clusters {
    explicit Clusters(const std::string& s) : text(s), starts(platformgraphemestarts(s)) {}
    int64_t count() const { return static_cast<int64_t>(starts.size()); }
    // Byte offset of cluster `index` (0-based); the text's size from the
    // last cluster's end on.
    size_t offset(int64_t index) const
    {
        if (index <= 0) return 0;
        return index < count() ? starts[static_cast<size_t>(index)] : text.size();
    }
    // The first `n` clusters, and the text from cluster `from` on.
    std::string head(int64_t n) const { return text.substr(0, offset(n)); }
    std::string tail(int64_t from) const { return text.substr(offset(from)); }
    // Cluster `index`; empty outside the text.
    std::string at(int64_t index) const
    {
        if (index < 0 || index >= count()) return std::string();
        return text.substr(offset(index), offset(index + 1) - offset(index));
    }
    // The number of clusters that begin before byte offset `end`.
    int64_t before(size_t end) const
    {
        return static_cast<int64_t>(std::lower_bound(starts.begin(), starts.end(), end) - starts.begin());
    }

    const std::string& text;
    std::vector<size_t> starts;
};

int64_t length(const std::string& s) { return Clusters(s).count(); }

// What the screen shows of a text: one character for each cluster, so that
// every cluster takes one cell. A cluster shows as the first character of
// its canonical composition: "e" with a combining acute as the one
// character "\u00E9", a flag or an emoji sequence as its first code point
// (which printing then shows as "?", like every character above U+00FF).
std::string shown(const std::string& s)
{
    const Clusters clusters(s);
    std::string out;
    for (int64_t i = 0; i < clusters.count(); ++i) {
        const std::string cluster = clusters.at(i);
        const std::string composed = cluster.size() > 1 ? platformcomposecanonical(cluster) : cluster;
        out.append(composed, 0, utf8::lengthat(composed, 0));
    }
    return out;
}

// The value of a hexadecimal digit, or -1.
int64_t hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool contains(const std::string& s, char c) { return s.find(c) != std::string::npos; }

// Prints an answer from its start in display mode 4, so control characters
// show as letters in ink colour 1, followed by `spaces` blanks that wipe
// what a longer answer left on the screen.
void showFromStart(uint8_t n, const std::string& answer, int64_t spaces)
{
    t_Window& w = rec(n);
    w.TextHpos = w.InputHpos;
    w.TextDisplayMode = 4;
    t_Print(n, shown(answer) + std::string(static_cast<size_t>(std::max<int64_t>(spaces, 0)), ' '));
    w.TextDisplayMode = 0;
}

void placeCursor(t_Window& w)
{
    w.TextVpos = w.InputVpos;
    w.TextHpos = w.InputHpos + w.InputCursorPos;
}

// What the input mode makes of code c at the current edit position: the
// character to insert, or 0 when it is refused.
int64_t accepted(const t_Window& w, int64_t c)
{
    const bool digit = c >= '0' && c <= '9';
    const int64_t pos = w.InputCursorPos;
    const std::string& s = w.InputString;
    switch (w.InputMode) {
    case 2:
        if (digit) return c;
        if (c == '-' && pos == 0) return c;
        return 0;
    case 3: {
        const int64_t lower = lowercasecharactercode(c);
        if (digit) return c;
        if ((lower == '.' || lower == ',') && !contains(s, ',')) return ',';
        if (lower == 'e' && !contains(s, 'e')) return 'e';
        if (c == '-' && (pos == 0 || Clusters(s).at(pos - 1) == "e")) return c;
        return 0;
    }
    case 4:
        if (digit) return c;
        if (c == '-' && pos != 0 && !contains(s, '-')) return c;
        return 0;
    default: return c == 0 ? 0 : c;
    }
}

// Ctrl-^: up to three digits read with t_WaitKey give a character code.
void numericEntry(uint8_t n)
{
    const auto digitOf = [](const std::string& key) -> int64_t {
        const int64_t c = firstcharactercode(key);
        return (c >= '0' && c <= '9') ? c - '0' : -1;
    };
    const int64_t d1 = digitOf(t_WaitKey(n));
    if (d1 < 0) return;
    int64_t value = d1;
    const int64_t d2 = digitOf(t_WaitKey(n));
    if (d2 >= 0) {
        value = 10 * d1 + d2;
        const int64_t d3 = digitOf(t_WaitKey(n));
        if (d3 >= 0) value = 100 * d1 + 10 * d2 + d3;
    }
    const int64_t low = rec(n).InputMode == 1 ? 1 : 32;
    if (value >= low && value <= 255) t_InputInsert(n, value);
}

// Ctrl-V. Left to us: the pasted text is typed in through the key queue, and
// a character above U+00FF posted in its escape form (ESC, four hex digits,
// GS) would reach the editor as the Escape key first, emptying the answer
// and ending the edit while the rest stayed queued. Such a character is
// therefore posted as itself: it arrives as one key whose value is above 255
// and is inserted as one character (shown as "?" in ink colour 1; the number
// modes refuse it), and copying gives it back unchanged.
void paste()
{
    std::string text = platforminstalled() ? platform().pasteboardText() : std::string();
    std::string typed;
    for (size_t at = 0; at < text.size();) {
        size_t n = 1;
        const char32_t c = utf8::decodeat(text, at, n);
        if (c == 13 || c == 10) break;  // LF counts as CR; the paste ends before the first line break
        typed.append(text, at, n);
        at += n;
    }
    if (!typed.empty()) t_PostText(typed);
}

void copy(const std::string& answer)
{
    if (!platforminstalled()) return;
    Platform& p = platform();
    p.clearPasteboard();
    p.setPasteboardText(t_InputDecodeEscapes(answer));
}

}  // namespace

std::string t_InputDecodeEscapes(const std::string& text)
{
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] != 27) {
            out += text[at];
            ++at;
            continue;
        }
        // Digits up to the first character that is no hexadecimal digit; the
        // value saturates, since more than six digits can only be no scalar.
        size_t i = at + 1;
        uint64_t value = 0;
        while (i < text.size() && hexValue(text[i]) >= 0) {
            value = std::min<uint64_t>(value * 16 + static_cast<uint64_t>(hexValue(text[i])), 0x1000000);
            ++i;
        }
        if (i < text.size() && text[i] == 29) {
            utf8::append(out, utf8::isscalar(static_cast<int64_t>(value)) ? static_cast<int64_t>(value) : 0);
            at = i + 1;
        } else {
            // An ESC that no GS follows is kept, and the copy goes on after it.
            out += text[at];
            ++at;
        }
    }
    return out;
}

std::string t_InputForm(uint8_t window, const std::string& prompt, const std::string& defaultAnswer, bool noWait,
                        int64_t mode, int64_t maxCharacters)
{
    if (!textcells::checktextwindow("t_InputForm", window)) return "";
    t_Window& w = rec(window);
    w.TextDisplayMode = 4;
    t_Print(window, prompt);
    w.TextDisplayMode = 0;
    w.InputHpos = w.TextHpos;
    w.InputVpos = w.TextVpos;
    w.InputMode = mode;
    w.InputMaxCharacters = maxCharacters;
    w.InputString = maxCharacters < 1 ? std::string() : Clusters(defaultAnswer).head(maxCharacters);
    w.InputFinished = false;
    w.InputCursorPos = length(w.InputString);
    t_Print(window, shown(w.InputString));
    if (!noWait) {
        const textcells::LineInputScope lineInput;
        int64_t code = 0;
        do {
            t_InputEdit(window, 31);
            code = firstcharactercode(t_WaitKey(window));
            t_InputEdit(window, code);
        } while (code != 13 && code != 27);
        t_Cr(window);
    }
    return w.InputString;
}

void t_InputEdit(uint8_t window, int64_t key)
{
    if (!textcells::checktextwindow("t_InputEdit", window)) return;
    t_Window& w = rec(window);
    placeCursor(w);
    const std::string answer = w.InputString;
    const Clusters clusters(answer);
    const int64_t len = clusters.count();
    // The rest of the answer, after a delete, is shown with as many blanks
    // as it lost characters (one, unless the characters on either side of
    // the deleted one join).
    const auto showAfterDelete = [&] {
        showFromStart(window, w.InputString, std::max<int64_t>(1, len - length(w.InputString)));
    };
    switch (key) {
    case 0:
        showFromStart(window, w.InputString, 0);
        placeCursor(w);
        break;
    case 1:
    case 2:
    case 11:
    case 18: w.InputCursorPos = 0; break;
    case 3:
    case 5:
    case 6:
    case 10: w.InputCursorPos = len; break;
    case 4:
        if (w.InputCursorPos < len) {
            ++w.InputCursorPos;
            while (w.InputCursorPos < len && clusters.at(w.InputCursorPos - 1) != " ") ++w.InputCursorPos;
        }
        break;
    case 7:
        if (w.InputCursorPos >= 0 && w.InputCursorPos < len) {
            w.InputString = clusters.head(w.InputCursorPos) + clusters.tail(w.InputCursorPos + 1);
            showAfterDelete();
        }
        break;
    case 8: --w.InputCursorPos; break;
    case 12: copy(w.InputString); break;
    case 13: w.InputFinished = true; break;
    case 19:
        if (w.InputCursorPos > 0) {
            --w.InputCursorPos;
            while (w.InputCursorPos > 0 && clusters.at(w.InputCursorPos - 1) != " ") --w.InputCursorPos;
        }
        break;
    case 21: ++w.InputCursorPos; break;
    case 22: paste(); break;
    case 24: {
        const int64_t pos = std::clamp<int64_t>(w.InputCursorPos, 0, len);
        w.InputString = clusters.tail(pos);
        w.InputCursorPos = 0;
        showFromStart(window, w.InputString, len - length(w.InputString));
        break;
    }
    case 26:
        w.InputString.clear();
        w.InputCursorPos = 0;
        w.TextHpos = w.InputHpos;
        t_PrintSpc(window, len);
        break;
    case 27:
        w.InputString.clear();
        w.InputFinished = false;
        w.TextHpos = w.InputHpos;
        t_Print(window, ByteArray(static_cast<size_t>(len), 32));
        break;
    case 30: numericEntry(window); break;
    case 127:
        if (w.InputCursorPos > 0 && w.InputCursorPos <= len) {
            w.InputString = clusters.head(w.InputCursorPos - 1) + clusters.tail(w.InputCursorPos);
            --w.InputCursorPos;
            showAfterDelete();
        }
        break;
    default:
        if ((key >= 32 && key <= 126) || key >= 128) t_InputInsert(window, key);
        break;  // 9, 14 ... 17, 20, 23, 25, 28, 29, 31 and negative codes change nothing
    }
    w.InputCursorPos = std::clamp<int64_t>(w.InputCursorPos, 0, length(w.InputString));
}

void t_InputInsert(uint8_t window, int64_t code)
{
    if (!textcells::checktextwindow("t_InputInsert", window)) return;
    t_Window& w = rec(window);
    const std::string answer = w.InputString;
    const Clusters clusters(answer);
    const int64_t len = clusters.count();
    if (!(w.InputHpos + len < w.TextLastColumn && len < w.InputMaxCharacters)) return;
    const int64_t c = accepted(w, code);
    if (c == 0) return;
    const int64_t pos = std::clamp<int64_t>(w.InputCursorPos, 0, len);
    std::string front = clusters.head(pos);
    utf8::append(front, c);
    const std::string inserted = front + clusters.tail(pos);
    // A combining mark joins the character before it, and the answer keeps
    // its length; no code point makes it more than one character longer,
    // which the guard keeps true for the edge and the maximum tested above.
    const Clusters after(inserted);
    if (after.count() > len + 1) return;
    w.InputString = inserted;
    // The edit position goes behind the character that holds the new code.
    w.InputCursorPos = after.before(front.size());
    showFromStart(window, w.InputString, 0);
}

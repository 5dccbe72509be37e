#pragma once
// Cursor display, screen reading, waiting for a key and the banner.

#include <cstdint>
#include <string>

// Raise / lower TextCursorLevel; the cursor (the inverted cell at the text
// cursor) is drawn when the level leaves 0 upwards and removed when it
// comes back from 1. The level is not clamped.
void t_CursorOn(uint8_t window);
void t_CursorOff(uint8_t window);
// Inverts the cell at (TextHpos, TextVpos); nothing outside the grid.
void t_CursorDraw(uint8_t window);
// Inverts every cell of columns c1..c2, lines l1..l2; nothing unless
// 1 <= c1 <= c2 <= TextWidth and 1 <= l1 <= l2 <= TextHeight.
void t_InvertRect(uint8_t window, int64_t firstColumn, int64_t firstLine, int64_t lastColumn, int64_t lastLine);
// The characters of the whole grid, each line followed by the separator.
// With a non-empty separator the text is cut at every CR, trailing blanks
// and trailing empty lines are removed and the pieces joined with CR.
std::string t_GetScreen(uint8_t window, const std::string& separator);
// Waits (10 ms steps, cursor shown) for the next key event and returns its
// character.
std::string t_WaitKey(uint8_t window);
// How many 10 ms steps the program thread has slept for a key since the
// process began, in t_WaitKey and in the Ctrl-S pause. A runner that drives
// the program from outside looks at it to see that the program really sits
// in a key wait, however slowly it runs.
int64_t t_KeyWaitSteps();

// What the program thread sleeps for at this moment: nothing; a key of
// t_WaitKey; a key of a line input (t_WaitKey called while t_InputForm runs
// its key loop); or the key that resumes output paused with Ctrl-S. Any
// thread may ask; a runner that types for the user looks at it to know what
// it is asked for.
enum class t_KeyWait { None, Key, LineInput, Pause };
t_KeyWait t_KeyWaitNow();

// Helpers of the text terminal's files for the two values above.
namespace textcells {

// Marks the program thread as sleeping for a key of the given kind while
// it lives; the kind of a t_WaitKey is Key, or LineInput within a
// LineInputScope.
class KeyWaitScope {
public:
    explicit KeyWaitScope(t_KeyWait kind);
    ~KeyWaitScope();
    KeyWaitScope(const KeyWaitScope&) = delete;
    KeyWaitScope& operator=(const KeyWaitScope&) = delete;
};
// Counts one 10 ms step of sleeping for a key.
void countKeyWaitStep();
// Marks the key loop of a line input on the calling thread while it lives.
class LineInputScope {
public:
    LineInputScope();
    ~LineInputScope();
    LineInputScope(const LineInputScope&) = delete;
    LineInputScope& operator=(const LineInputScope&) = delete;
};

}  // namespace textcells
// The banner from the program's name, version, title and notice.
void t_Banner(uint8_t window);
// A framed box of asterisks with two centred texts, optionally inverse.
void t_BannerBox(uint8_t window, const std::string& first, const std::string& second, bool inverse);

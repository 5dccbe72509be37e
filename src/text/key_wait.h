#pragma once
// What the program thread sleeps for: the record of its key waits, which
// the text output (the Ctrl-S pause), the key wait and the line input keep,
// and which a runner that types for the user reads from any thread.

#include <cstdint>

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
void countkeywaitstep();
// Marks the key loop of a line input on the calling thread while it lives.
class LineInputScope {
public:
    LineInputScope();
    ~LineInputScope();
    LineInputScope(const LineInputScope&) = delete;
    LineInputScope& operator=(const LineInputScope&) = delete;
};
// True within a LineInputScope on the calling thread.
bool inlineinput();

}  // namespace textcells

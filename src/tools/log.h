#pragma once
// The one diagnostic sink of the whole system. Every diagnostic is one whole
// line, written to standard output in a single locked write, so lines of
// different threads never interleave. Messages begin with the operation's
// own name, a colon and a blank, e.g. "g_LoadGraphic: Invalid file type".

#include <string>
#include <string_view>
#include <vector>

// Writes one line (without its line feed) to the log.
void kplog(std::string_view line);

// Test seam: while a LogCapture lives, lines go into it instead of standard
// output. Captures nest; the innermost one receives the lines. Lines logged
// by other threads while a capture lives are captured too.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines captured so far, in the order they were logged.
    std::vector<std::string> lines() const;
    // Drops the lines captured so far.
    void clear();

private:
    friend void kplog(std::string_view line);
    std::vector<std::string> captured_;
    LogCapture* outer_;
};

// Keeps a copy of the lines the thread that made it logs while it lives;
// the lines still go where they always go. The program computes a result
// once for several graphics that share one record and logs the copy again
// for each of the others, so that the log reads as if each had been
// computed. Lines of other threads are not kept. Recorders nest; the
// innermost one of a thread receives its lines.
class LogRecorder {
public:
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    const std::vector<std::string>& lines() const { return recorded_; }

private:
    friend void kplog(std::string_view line);
    std::vector<std::string> recorded_;
    LogRecorder* outer_;
};

/*
 * Copies each line to the calling thread's innermost recorder, then sends it to the innermost
 * capture or, without one, to standard output. Both kinds form stacks linked through outer_, so
 * they must be destroyed in reverse order of creation.
 */
#include "tools/log.h"

#include <cstdio>
#include <mutex>

namespace {
// Guards standard output and the capture chain. Held only for the length of
// one write, never while waiting for anything else.
std::mutex& logMutex()
{
    // Built on first use, so logging during static initialisation finds a ready mutex.
    static std::mutex m;
    return m;
}
LogCapture* currentCapture = nullptr;
thread_local LogRecorder* currentRecorder = nullptr;
}  // namespace

void kplog(std::string_view line)
{
    // No lock is needed, as both pointer and recorder chain belong to this thread.
    if (currentRecorder != nullptr) currentRecorder->recorded_.emplace_back(line);
    std::lock_guard<std::mutex> lock(logMutex());
    if (currentCapture != nullptr) {
        currentCapture->captured_.emplace_back(line);
        return;
    }
    std::string whole;
    whole.reserve(line.size() + 1);
    whole.append(line);
    whole.push_back('\n');
    std::fwrite(whole.data(), 1, whole.size(), stdout);
    std::fflush(stdout);
}

LogCapture::LogCapture()
{
    std::lock_guard<std::mutex> lock(logMutex());
    outer_ = currentCapture;
    currentCapture = this;
}

LogCapture::~LogCapture()
{
    std::lock_guard<std::mutex> lock(logMutex());
    currentCapture = outer_;
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard<std::mutex> lock(logMutex());
    return captured_;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(logMutex());
    captured_.clear();
}

LogRecorder::LogRecorder() : outer_(currentRecorder) { currentRecorder = this; }

// Must run on the constructing thread, whose pointer it restores.
LogRecorder::~LogRecorder() { currentRecorder = outer_; }

#pragma once
// Process-wide parameters of the runtime and the documents folder. The
// program sets its identity values at its start; the runtime supplies the
// defaults. Strings are set by the program thread before anything else
// reads them and are read on that thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

// A settable procedure without arguments. Assigning replaces it; calling
// runs a copy taken under a short lock, so a program may replace it while
// another thread calls it.
class t_Procedure {
public:
    t_Procedure() = default;
    explicit t_Procedure(std::function<void()> f) : f_(std::move(f)) {}
    t_Procedure& operator=(std::function<void()> f)
    {
        std::lock_guard<std::mutex> lock(m_);
        f_ = std::move(f);
        return *this;
    }
    void operator()() const
    {
        std::function<void()> copy;
        {
            std::lock_guard<std::mutex> lock(m_);
            copy = f_;
        }
        if (copy) copy();
    }

private:
    mutable std::mutex m_;
    std::function<void()> f_;
};

extern std::atomic<bool> t_param_launchFinished;
extern std::atomic<bool> t_param_applicationActive;
// Height of a window title bar in points, measured once at launch.
extern std::atomic<int64_t> t_param_titleBarHeight;
// Default output window; 255 none; set by the first t_InitWindow.
extern std::atomic<uint8_t> t_param_outputWindow;

extern std::string t_param_programName;              // "Pictorun"
extern std::string t_param_programTitle;             // "Programm"
extern std::atomic<int64_t> t_param_programVersion;  // 100 = 1.00
extern std::string t_param_programNotice;
extern std::atomic<bool> t_param_professional;

// Called when the application terminates; does nothing by default.
extern t_Procedure t_TerminateHandler;

// Folder in which the program keeps its documents, ending in "/".
extern std::string t_DocumentPath;

// Sets t_DocumentPath from where the application lies: its folder, or that
// folder's "Dokumente/" when it exists, or for a development build in
// ".../Build/Products/Debug/" the folder beside the project's "KP-Tools/".
void t_InitDocumentPath();

// Measures t_param_titleBarHeight from the pasteboard window's frame and its
// scroll view (laid out 10 points inside on every side). Main thread.
void t_MeasureTitleBarHeight();

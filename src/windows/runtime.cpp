/*
 * Holds the runtime's parameters with their defaults and derives two values from the platform: the
 * documents folder and the title bar height. Without an installed platform both functions return
 * early and leave the current values as they are.
 */
#include "windows/runtime.h"

#include "seam/platform.h"
#include "tools/files.h"

std::atomic<bool> t_param_launchFinished{false};
std::atomic<bool> t_param_applicationActive{false};
std::atomic<int64_t> t_param_titleBarHeight{0};
std::atomic<uint8_t> t_param_outputWindow{255};

std::string t_param_programName = "Pictorun";
std::string t_param_programTitle = "Programm";
std::atomic<int64_t> t_param_programVersion{100};
std::string t_param_programNotice = "Pictoframe runtime";
std::atomic<bool> t_param_professional{false};

t_Procedure t_TerminateHandler;

std::string t_DocumentPath;

void t_InitDocumentPath()
{
    if (!platforminstalled()) return;
    std::string folder = folderfrompath(platform().applicationPath());
    t_DocumentPath = folder;
    const std::string documents = folder + "Dokumente/";
    const std::string debugBuild = "/Build/Products/Debug/";
    if (fileexists(documents) == 2) {
        t_DocumentPath = documents;
    } else if (t_DocumentPath.size() >= debugBuild.size() &&
               t_DocumentPath.compare(t_DocumentPath.size() - debugBuild.size(), debugBuild.size(), debugBuild) == 0) {
        // Cutting the suffix with its leading slash leaves the project folder as the last path
        // component, which folderfrompath then drops: "/a/Proj/Build/Products/Debug/" becomes
        // "/a/Proj", then "/a/", and the result is "/a/KP-Tools/".
        std::string project = t_DocumentPath.substr(0, t_DocumentPath.size() - debugBuild.size());
        t_DocumentPath = folderfrompath(project) + "KP-Tools/";
    }
}

void t_MeasureTitleBarHeight()
{
    if (!platforminstalled()) return;
    int64_t height = onmainsync([]() -> int64_t {
        Platform& p = platform();
        PlatformWindow w = p.namedWindow(PlatformNamedWindow::Pasteboard);
        if (!w) return 0;
        // The 20 is the margin above plus the one below: a frame 448 high around a scroll view of
        // 400 gives 28.
        double h = p.windowFrame(w).Height - p.scrollViewFrame(PlatformTextWindow::Pasteboard).Height - 20;
        return static_cast<int64_t>(h);
    });
    t_param_titleBarHeight.store(height);
}

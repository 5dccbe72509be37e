#include "windows/window_update.h"

#include <chrono>
#include <string>
#include <thread>

#include "seam/platform.h"
#include "tools/clock.h"
#include "tools/log.h"
#include "tools/threads.h"
#include "windows/memory.h"
#include "windows/window.h"

std::atomic<bool> t_param_autoUpdateRunning{false};

namespace {
std::atomic<int64_t> passCount{0};
std::atomic<int64_t> activeBodies{0};
std::atomic<int64_t> pendingLaunches{0};
std::atomic<bool> launching{false};
}  // namespace

void t_StartAutoUpdateProcess()
{
    // The process sets t_param_autoUpdateRunning itself when it begins; the
    // launch flag covers the moment between the start and that, so two quick
    // set-ups do not start two processes.
    if (t_param_autoUpdateRunning.load()) return;
    if (launching.exchange(true)) return;
    pendingLaunches.fetch_add(1);
    startbackgroundprocess([] {
        t_WindowAutoUpdateProcess();
        pendingLaunches.fetch_sub(1);
    });
}

int64_t t_AutoUpdatePassCount() { return passCount.load(); }

bool t_AutoUpdateProcessActive() { return activeBodies.load() > 0 || pendingLaunches.load() > 0; }

void t_WindowAutoUpdateProcess()
{
    activeBodies.fetch_add(1);
    kplog("t_WindowAutoUpdateProcess: Start.");
    if (currentthreadnumber() >= 3) setcurrentthreadname("t_WindowAutoUpdate");
    t_param_autoUpdateRunning.store(true);
    // Only now may another set-up try a launch: it sees the running flag.
    // Clearing the launch flag any earlier leaves a gap in which neither
    // flag is set and a second process starts.
    launching.store(false);
    if (t_IsReady()) {
        while (t_IsReady() && t_param_autoUpdateRunning.load()) {
            bool redrew = false;
            for (uint8_t i = 0; i < t_WindowCount; ++i) {
                t_Window& w = t_WindowRecord(i);
                if (!t_Load(w.Initialized) || !t_Load(w.AutoUpdate) || !t_Load(w.VerticalBlank)) continue;
                int64_t rate = t_Load(w.RefreshRate);
                // A rate of 0 (or a nonsensical negative one) means "every pass".
                int64_t interval = rate > 0 ? 1000 / rate : 0;
                if (absolutemilliseconds() - t_Load(w.UpdateStarted) < interval) continue;
                PlatformView view = t_ViewOfWindow(i);
                if (!view) {
                    kplog("t_WindowAutoUpdateProcess: Window #" + std::to_string(i) +
                          " view is nil, resource undefined.");
                    continue;
                }
                t_Store(w.UpdateStarted, absolutemilliseconds());
                onmainsync([view] { platform().setNeedsDisplay(view); });
                redrew = true;
            }
            passCount.fetch_add(1);
            if (!redrew) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    t_param_autoUpdateRunning.store(false);
    kplog("t_WindowAutoUpdateProcess: End.");
    activeBodies.fetch_sub(1);
}

void t_WindowUpdate(uint8_t window, bool later)
{
    if (!t_IsReady()) return;
    if (window >= t_WindowCount) {
        kplog("t_WindowUpdate: Window is not a graphic window.");
        return;
    }
    PlatformView view = t_ViewOfWindow(window);
    if (!view) {
        kplog("t_WindowUpdate: Window #" + std::to_string(window) + " view is nil, resource undefined.");
        return;
    }
    onmainsync([view, later] {
        if (later)
            platform().setNeedsDisplay(view);
        else
            platform().displayNow(view);
    });
}

// The batch program: the headless platform with the panel answers of the
// batch mode, the desktop's start-up sequence on it, and the routines of
// the way in that the batch mode's and the command line's front ends drive
// it with.

#include "app/batch_program.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "app/app_internal.h"
#include "app/inbound.h"
#include "app/interface_menus.h"
#include "app/rasterbench.h"
#include "codecs/png_codec.h"
#include "events/queues.h"
#include "platform/headless/headless_platform.h"
#include "text/key_wait.h"
#include "text/screen.h"
#include "tools/log.h"
#include "tools/resources.h"
#include "tools/threads.h"
#include "windows/window.h"
#include "windows/window_image.h"

namespace {

// The headless platform with one queue of panel answers for open and save
// panels alike: the batch names the answers in the order the program will
// ask, whatever kind of panel asks. An empty answer, or none left, cancels.
class BatchPlatform : public HeadlessPlatform {
public:
    explicit BatchPlatform(MainWork mainWork) : HeadlessPlatform(mainWork) {}

    void queueAnswer(const std::string& answer)
    {
        std::lock_guard<std::mutex> lock(answersMutex_);
        answers_.push_back(answer);
    }

    PanelAnswer runOpenPanel(const OpenPanelRequest& request) override
    {
        HeadlessPlatform::runOpenPanel(request);  // recorded for inspection; its own script is empty
        return next("open panel", request.Title);
    }
    PanelAnswer runSavePanel(const SavePanelRequest& request) override
    {
        HeadlessPlatform::runSavePanel(request);
        return next("save panel", request.Title);
    }

private:
    PanelAnswer next(const char* kind, const std::string& title)
    {
        std::string answer;
        bool have = false;
        {
            std::lock_guard<std::mutex> lock(answersMutex_);
            if (!answers_.empty()) {
                answer = answers_.front();
                answers_.pop_front();
                have = true;
            }
        }
        if (!have)
            kplog(std::string("RasterbenchBatchMain: No answer left for the ") + kind + " \"" + title +
                  "\"; cancelled.");
        PanelAnswer result;
        if (have && !answer.empty()) {
            result.Ok = true;
            result.Items.push_back(answer);
        }
        return result;
    }

    std::mutex answersMutex_;
    std::deque<std::string> answers_;
};

BatchPlatform* batchPlatform = nullptr;
std::once_flag startOnce;
// The items that end the application, "MENU/ITEM", from the interface file;
// written once before the program starts.
std::vector<std::string> quitItems;

// The desktop's start-up sequence, with its log lines, on the main thread.
void launchOnMainThread()
{
    kplog("applicationWillFinishLaunching: Called.");
    if (currentthreadnumber() == 1) setcurrentthreadname("AppDelegate");
    kplog("applicationDidFinishLaunching: Start.");
    InboundLaunch(RasterbenchMain);
    kplog("applicationDidFinishLaunching: End.");
    InboundLaunchFinished();
}

// Runs a procedure on the program thread, between its commands, and waits
// for its end in 1 ms steps.
void onProgramThread(const std::function<void()>& call)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    RasterbenchPostCall([&call, done] {
        call();
        done->store(true, std::memory_order_release);
    });
    while (!done->load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

void InboundLaunchBatch(const std::string& interfacePath, bool showsNothing)
{
    std::call_once(startOnce, [&interfacePath, showsNothing] {
        // The platform lives until the process ends: the program thread and
        // the runtime's processes use it to the last moment.
        // The runner waits for two idle passes of the program's loop after
        // every step; short idle sleeps keep that wait short.
        RasterbenchIdleSleepMs = 1;
        RasterbenchShowsNothing = showsNothing;
        batchPlatform = new BatchPlatform(showsNothing ? HeadlessPlatform::MainWork::Inline
                                                       : HeadlessPlatform::MainWork::OwnThread);
        std::error_code ec;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec && !exe.empty()) batchPlatform->setApplicationPath(exe.string());
        batchPlatform->setResourcesPath(resourcefolder() + "/");
        // The menu bar is the interface file's, as on the desktop; without
        // it (logged) there is nothing to choose.
        InterfaceMenus menus;
        ReadInterfaceMenus(interfacePath, menus);
        batchPlatform->setMenuBar(menus.Bar);
        quitItems = menus.QuitItems;
        installplatform(batchPlatform);
        onmainsync(launchOnMainThread);
    });
}

HeadlessPlatform& BatchHeadlessPlatform() { return *batchPlatform; }

bool InboundProgramRunning() { return RasterbenchRunning(); }

int64_t InboundIdlePasses() { return RasterbenchIdlePasses(); }

std::optional<PlatformMenuItem> InboundFindMenuItem(const std::string& menuTitle, const std::string& itemTitle)
{
    const std::vector<PlatformMenuItem> items = onmainsync([&menuTitle] { return platform().menuItems(menuTitle); });
    for (const PlatformMenuItem& item : items)
        if (!item.Separator && item.Title == itemTitle) return item;
    return std::nullopt;
}

bool InboundMenuItemQuits(const std::string& command)
{
    return std::find(quitItems.begin(), quitItems.end(), command) != quitItems.end();
}

void InboundQueuePanelAnswer(const std::string& answer) { batchPlatform->queueAnswer(answer); }

void InboundBeginOutcome() { onProgramThread(BeginCommandOutcome); }

CommandOutcome InboundTakeOutcome()
{
    CommandOutcome outcome;
    onProgramThread([&outcome] { outcome = TakeCommandOutcome(); });
    return outcome;
}

InboundKeyWait InboundKeyWaitNow()
{
    InboundKeyWait now;
    switch (t_KeyWaitNow()) {
    case t_KeyWait::None: now.Wait = InboundWait::None; break;
    case t_KeyWait::Key: now.Wait = InboundWait::Key; break;
    case t_KeyWait::LineInput: now.Wait = InboundWait::LineInput; break;
    case t_KeyWait::Pause: now.Wait = InboundWait::Pause; break;
    }
    now.EventsQueued = t_QueueLength(t_EventQueue) != 0;
    now.Steps = t_KeyWaitSteps();
    return now;
}

void InboundTypeText(const std::string& text) { t_PostText(text); }

std::vector<std::string> InboundTextLines(uint8_t n)
{
    // t_GetScreen joins the lines with the separator and keeps one piece
    // even when every line is empty.
    const std::string text = t_GetScreen(n, "\r");
    std::vector<std::string> lines;
    size_t begin = 0;
    while (true) {
        const size_t end = text.find('\r', begin);
        lines.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    return lines;
}

std::vector<InboundSnapshot> InboundWindowSnapshots()
{
    std::vector<InboundSnapshot> snapshots;
    for (uint8_t n = 0; n < t_WindowCount; ++n) {
        if (!t_WindowValid(n)) continue;
        const std::optional<PlatformPicture> picture = onmainsync([n] { return t_WindowImage(n); });
        if (!picture) continue;
        snapshots.push_back({n, platformencodepng(*picture)});
    }
    return snapshots;
}

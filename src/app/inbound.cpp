// The way in for the front ends (see inbound.h).

#include "app/inbound.h"

#include "app/interface_menus.h"
#include "app/rasterbench.h"
#include "events/queues.h"
#include "handlers/handlers.h"
#include "text/key_wait.h"
#include "tools/clock.h"
#include "tools/files.h"
#include "tools/log.h"
#include "tools/process.h"
#include "tools/tables.h"
#include "tools/threads.h"
#include "windows/memory.h"
#include "windows/runtime.h"
#include "windows/window.h"
#include "windows/window_geometry.h"
#include "windows/window_image.h"

// Turns each call of a front end into a step of the runtime. Key, mouse, menu and close-box calls
// go straight to the runtime's handlers and input states are stored for the program to ask for,
// while an opened document is queued as an event and the report on an unopened file is posted to
// the program's loop. Routines that read a window record first check that the runtime is ready and
// the number is within 0..7. InboundLaunch belongs before the rest, and RasterbenchShowsNothing
// must be set before it, because the start pause is chosen from it here.
void InboundLaunch(std::function<void()> program)
{
    initkptools();
    t_MeasureTitleBarHeight();
    kplog("Program: Start.");
    // A run that shows nothing (the command line) waits for the program
    // thread alone, so it starts that thread without the start's pause.
    startprocess(std::move(program), 0x40000000,
                 RasterbenchShowsNothing.load() ? StartPause::None : StartPause::TenMilliseconds);
}

void InboundLaunchFinished() { t_param_launchFinished = true; }

void InboundTerminate() { t_TerminateHandler(); }

void InboundApplicationActive(bool active) { t_param_applicationActive = active; }

bool InboundOpenDocument(const std::string& path)
{
    if (path.empty()) return false;
    t_Event event;
    event.Kind = t_FileEventKind;
    event.Index = 0;
    event.Description = path;
    // A missing file is queued too, with the result of the existence test in Value, so true from
    // this routine means only that the event was queued.
    event.Value = fileexists(path);
    event.Time = absolutemilliseconds();
    t_QueueAppend(t_FileEventQueue, event);
    // Started after the append, so the event is already in the queue when the background process
    // begins.
    startbackgroundprocess(t_StartEventFile);
    return true;
}

bool InboundWindowTakesInput(uint8_t n, const char* operation)
{
    // Readiness is tested before the record is touched; this refusal is silent, unlike the one for
    // a window that is not set up.
    if (!t_IsReady() || n > 7) return false;
    const t_Window& record = t_WindowRecord(n);
    if (!t_Load(record.Initialized)) {
        kplog(std::string(operation) + ": Graphic window (" + std::to_string(n) + ") not initialized.");
        return false;
    }
    return !t_Load(record.IgnoreEvents);
}

void InboundKey(uint8_t n, const PlatformKeyEvent& key) { t_KeyEventHandler(n, key); }

void InboundMouse(uint8_t n, const PlatformMouseEvent& event) { t_MouseEventHandler(n, event, event.X, event.Y); }

void InboundModifiers(uint64_t flags) { t_SetModifiersDown(flags); }

void InboundKeyDown(bool down) { t_SetInputDown(t_KeyDown, down); }

void InboundMouseButtons(bool left, bool right)
{
    // Both states are written on every call, so the caller passes the whole state of the buttons:
    // (true, false) also marks the right one as released.
    t_SetInputDown(t_LeftMouseDown, left);
    t_SetInputDown(t_RightMouseDown, right);
}

bool InboundLineInputWaiting() { return t_KeyWaitNow() == t_KeyWait::LineInput; }

void InboundMenuChosen(const PlatformMenuItem& item) { t_MenuEventHandler(item); }

void InboundCloseBox(PlatformWindow window) { t_MouseEventPostCloseBoxClick(t_WindowNumber(window)); }

std::optional<InboundPicture> InboundWindowPicture(uint8_t n)
{
    if (!t_IsReady() || n > 7) return std::nullopt;
    t_Window& record = t_WindowRecord(n);
    InboundPicture out;
    // Window 0 tells the update process that its picture is being built.
    if (n == 0) t_Store(record.VerticalBlank, false);
    out.Picture = t_WindowImage(n);
    if (n == 0) t_Store(record.VerticalBlank, true);
    out.Source = t_GetViewSource(n);
    return out;
}

bool InboundShowWindow(uint8_t n)
{
    if (n > 7 || !t_IsReady() || !t_WindowValid(n)) return false;
    t_WindowVisible(n, true);
    return true;
}

void InboundTextCells(uint8_t n, double& columns, double& lines)
{
    // Cleared before the checks, so a refused call leaves zeros and not the caller's old values.
    columns = lines = 0;
    if (n > 7 || !t_IsReady()) return;
    const t_Window& record = t_WindowRecord(n);
    columns = double(t_Load(record.TextWidth));
    lines = double(t_Load(record.TextHeight));
}

uint64_t InboundViewSerial() { return t_ViewSerial(); }

std::vector<t_ViewRequest> InboundTakeViewRequests() { return t_TakeViewRequests(); }

void InboundProgramMain() { RasterbenchMain(); }

int64_t InboundProgramVersion() { return kRasterbenchVersion; }

std::vector<std::string> InboundMenuCommands(const std::string& interfacePath)
{
    InterfaceMenus menus;
    // The command table stands in only when reading fails; a readable file with an empty menu list
    // gives an empty list.
    if (ReadInterfaceMenus(interfacePath, menus)) return InterfaceMenuCommands(menus);
    return RasterbenchMenuCommands();
}

void InboundProgressToTerminal(bool on) { RasterbenchProgressToTerminal = on; }

void InboundReportUnopenedFile(const std::string& path, bool exists)
{
    // The path is captured by value because the call runs later on the program thread, when the
    // caller's string may be gone.
    RasterbenchPostCall([path, exists] { ReportUnopenedFile(path, exists); });
}

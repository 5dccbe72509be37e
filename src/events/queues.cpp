#include "events/queues.h"

#include "tools/clock.h"
#include "tools/sound.h"
#include "tools/threads.h"
#include "tools/utf8.h"

std::atomic<bool> t_EventsPending{false};
std::atomic<bool> t_MouseEventsPending{false};
std::atomic<bool> t_MenuEventsPending{false};
std::atomic<bool> t_FileEventsPending{false};

t_RecordQueue<t_Event> t_EventQueue(t_EventsPending);
t_RecordQueue<t_Event> t_MouseEventQueue(t_MouseEventsPending);
t_RecordQueue<t_MenuEvent> t_MenuEventQueue(t_MenuEventsPending);
t_RecordQueue<t_Event> t_FileEventQueue(t_FileEventsPending);

t_Event t_CurrentEvent;
t_MenuEvent t_CurrentMenuEvent;
t_Event t_CurrentFileEvent;

std::atomic<bool> t_KeyDown{false};
std::atomic<bool> t_LeftMouseDown{false};
std::atomic<bool> t_RightMouseDown{false};
std::atomic<bool> t_CapsLockDown{false};
std::atomic<bool> t_ShiftDown{false};
std::atomic<bool> t_ControlDown{false};
std::atomic<bool> t_OptionDown{false};
std::atomic<bool> t_CommandDown{false};
std::atomic<bool> t_FnDown{false};

t_Procedure t_ProgramMouseHandler;
t_Procedure t_ProgramMenuHandler;
t_Procedure t_PasteHandler{[] { sysbeep(); }};
t_Procedure t_EventFileHandler;

int64_t t_GetEvent()
{
    if (!t_EventsPending.load(std::memory_order_acquire)) return -1;
    // takeInto recomputes the flag, and copies and removes the first record
    // under the queue's lock. t_CurrentEvent is written and read only by the
    // thread that takes events out (the program thread).
    if (!t_EventQueue.takeInto(t_CurrentEvent)) return -1;
    return t_CurrentEvent.Value;
}

void t_PostText(const std::string& text)
{
    size_t at = 0;
    while (at < text.size()) {
        size_t length = 0;
        char32_t code = utf8::decodeat(text, at, length);
        t_Event e;
        e.Kind = t_KeyEventKind;
        e.Index = 0;
        e.Description = text.substr(at, length);
        e.Value = static_cast<int64_t>(code);
        e.Window = 1;
        e.Time = absolutemilliseconds();
        t_EventQueue.append(e);
        at += length;
    }
    t_EventQueue.recompute();
}

void t_EventMouse()
{
    if (currentthreadnumber() >= 3) setcurrentthreadname("t_EventMouse");
    t_ProgramMouseHandler();
}

void t_EventMenu()
{
    if (currentthreadnumber() >= 3) setcurrentthreadname("t_EventMenu");
    t_ProgramMenuHandler();
}

void t_StartEventFile()
{
    if (currentthreadnumber() >= 3) setcurrentthreadname("t_StartEventFile");
    t_EventFileHandler();
}

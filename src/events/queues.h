#pragma once
// The four event queues, their pending flags and current records, the input
// flags and the program's procedures. All of it is this module's own state,
// kept in queues.cpp; every other file reaches it through the functions
// below.
//
// Each queue has its own lock; it guards the queue, its pending flag and its
// current record. Every append, every taking out (copy, removal and
// recomputation of the flag as one step) and every clearing holds it, and
// nobody sleeps while holding it. The pending flags may be read without the
// lock as a hint.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "events/event.h"

// The queues are named by enumerators that keep the runtime's names
// (t_EventQueue, ...), so that a call reads as t_QueueAppend(t_EventQueue, e)
// and one family of functions serves all four. The three queues of t_Event
// records and the queue of t_MenuEvent records are two enumerations, so that
// the compiler refuses a menu event for a key queue and a key event for the
// menu queue.
//
// Key events: filled by the key handler and t_PostText, emptied by
// t_GetEvent, t_WaitKey and the pause check. Mouse events: filled by the
// mouse handler; nothing in the system empties it. File events: filled by
// the document opening, emptied by the program.
enum t_EventQueueName : uint8_t { t_EventQueue, t_MouseEventQueue, t_FileEventQueue };
// Menu events: filled by the menu handler, emptied by the program.
enum t_MenuEventQueueName : uint8_t { t_MenuEventQueue };

// Appends at the end and sets the pending flag, under the queue's lock.
void t_QueueAppend(t_EventQueueName queue, const t_Event& event);
void t_QueueAppend(t_MenuEventQueueName queue, const t_MenuEvent& event);

// Takes the first record out: copies it into the queue's current record,
// removes it and recomputes the pending flag, all as one step under the
// lock, and returns the copy. Nothing (current record and queue unchanged,
// flag recomputed) when the queue is empty.
std::optional<t_Event> t_QueueTakeOut(t_EventQueueName queue);
std::optional<t_MenuEvent> t_QueueTakeOut(t_MenuEventQueueName queue);

// Empties the queue and clears its pending flag; the current record stays.
void t_QueueClear(t_EventQueueName queue);
void t_QueueClear(t_MenuEventQueueName queue);

// Empties the queue and gives its current record the fresh value (every
// number 0, every Boolean false, texts empty): the state at the process's
// start, for a test or a runner that starts the program anew.
void t_QueueReset(t_EventQueueName queue);
void t_QueueReset(t_MenuEventQueueName queue);

// The number of records in the queue, read under its lock.
size_t t_QueueLength(t_EventQueueName queue);
size_t t_QueueLength(t_MenuEventQueueName queue);

// The pending flag, read without the lock: a hint for polling loops, which
// take the lock (t_QueueTakeOut) before they rely on it.
bool t_QueuePending(t_EventQueueName queue);
bool t_QueuePending(t_MenuEventQueueName queue);

// Sets the pending flag to whether the queue holds records; that value.
bool t_QueueRecompute(t_EventQueueName queue);
bool t_QueueRecompute(t_MenuEventQueueName queue);

// A copy of the records in the queue, first first, taken under its lock.
std::vector<t_Event> t_QueueRecords(t_EventQueueName queue);
std::vector<t_MenuEvent> t_QueueRecords(t_MenuEventQueueName queue);

// A copy of the queue's current record (t_CurrentEvent, t_CurrentFileEvent,
// t_CurrentMenuEvent; the mouse queue's is the last click a program took
// out), taken under the queue's lock.
t_Event t_QueueCurrent(t_EventQueueName queue);
t_MenuEvent t_QueueCurrent(t_MenuEventQueueName queue);

// Input flags a program may poll at any time; each is an atomic Boolean.
enum t_InputFlag : uint8_t {
    t_KeyDown,         // from a key-down to the next key-up in a window
    t_LeftMouseDown,   // set on a button press, cleared on a release
    t_RightMouseDown,  // likewise
    t_CapsLockDown,    // modifier bit 16
    t_ShiftDown,       // bit 17
    t_ControlDown,     // bit 18
    t_OptionDown,      // bit 19
    t_CommandDown,     // bit 20
    t_FnDown,          // bit 23
};
bool t_InputDown(t_InputFlag flag);
void t_SetInputDown(t_InputFlag flag, bool down);
// Sets the six modifier flags from the platform's modifier flags (bits 16
// to 20 and 23), on every key press and every change of the modifier keys.
void t_SetModifiersDown(uint64_t modifierFlags);

// The program's procedures: mouse (after every click, thread "t_EventMouse"),
// menu (after a choice the runtime does not handle, thread "t_EventMenu"),
// paste (the runtime's paste command with a graphic window in front;
// default sysbeep), file (after a file was opened from the desktop, thread
// "t_StartEventFile"). The others do nothing by default.
enum t_ProcedureName : uint8_t { t_ProgramMouseHandler, t_ProgramMenuHandler, t_PasteHandler, t_EventFileHandler };
// Installs a program's procedure; an empty one does nothing. A procedure may
// be replaced while another thread calls it.
void t_SetProcedure(t_ProcedureName name, std::function<void()> procedure);
// Calls the procedure installed now (a copy taken under a short lock).
void t_CallProcedure(t_ProcedureName name);

// Takes the first key event out into t_CurrentEvent and returns its Value;
// -1 when there is none.
int64_t t_GetEvent();
// Appends one key event per character (Window 1, Value its scalar value).
void t_PostText(const std::string& text);
// Thread bodies that run the program's mouse and menu procedures.
void t_EventMouse();
void t_EventMenu();
// Thread body that runs t_EventFileHandler.
void t_StartEventFile();

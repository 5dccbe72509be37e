#pragma once
// The four event queues, their pending flags and current records, the input
// flags and the program's procedures.
//
// Each queue has its own lock; it guards the queue, its pending flag and its
// current record. Every append, every taking out (copy, removal and
// recomputation of the flag as one step) and every clearing holds it, and
// nobody sleeps while holding it. The pending flags may be read without the
// lock as a hint.

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "events/event.h"
#include "windows/runtime.h"

template <class Record>
class t_RecordQueue {
public:
    explicit t_RecordQueue(std::atomic<bool>& pending) : pending_(pending) {}
    t_RecordQueue(const t_RecordQueue&) = delete;
    t_RecordQueue& operator=(const t_RecordQueue&) = delete;

    // Appends at the end and recomputes the pending flag.
    void append(const Record& record)
    {
        std::lock_guard<std::mutex> lock(m_);
        q_.push_back(record);
        pending_.store(true, std::memory_order_release);
    }
    // Copies the first record into current, removes it and recomputes the
    // flag, all under the lock; false (current unchanged) when empty.
    bool takeInto(Record& current)
    {
        std::lock_guard<std::mutex> lock(m_);
        pending_.store(!q_.empty(), std::memory_order_release);
        if (q_.empty()) return false;
        current = q_.front();
        q_.pop_front();
        pending_.store(!q_.empty(), std::memory_order_release);
        return true;
    }
    // Removes and returns the first record (for a queue without a current
    // record); false when empty.
    bool takeFirst(Record& out) { return takeInto(out); }
    // Recomputes the pending flag from the queue.
    bool recompute()
    {
        std::lock_guard<std::mutex> lock(m_);
        bool any = !q_.empty();
        pending_.store(any, std::memory_order_release);
        return any;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_);
        q_.clear();
        pending_.store(false, std::memory_order_release);
    }
    size_t size() const
    {
        std::lock_guard<std::mutex> lock(m_);
        return q_.size();
    }
    std::vector<Record> snapshot() const
    {
        std::lock_guard<std::mutex> lock(m_);
        return std::vector<Record>(q_.begin(), q_.end());
    }
    // The queue's lock, for code that reads the current record bound to it.
    std::mutex& lock() const { return m_; }

private:
    mutable std::mutex m_;
    std::deque<Record> q_;
    std::atomic<bool>& pending_;
};

extern std::atomic<bool> t_EventsPending;
extern std::atomic<bool> t_MouseEventsPending;
extern std::atomic<bool> t_MenuEventsPending;
extern std::atomic<bool> t_FileEventsPending;

// Key events: filled by the key handler and t_PostText, emptied by
// t_GetEvent, t_WaitKey and the pause check.
extern t_RecordQueue<t_Event> t_EventQueue;
// Mouse events: filled by the mouse handler; nothing in the system empties it.
extern t_RecordQueue<t_Event> t_MouseEventQueue;
// Menu events: filled by the menu handler, emptied by the program.
extern t_RecordQueue<t_MenuEvent> t_MenuEventQueue;
// File events: filled by the document opening, emptied by the program.
extern t_RecordQueue<t_Event> t_FileEventQueue;

// The records taken out last. Written under their queue's lock by the
// taking thread (the program thread), read there afterwards.
extern t_Event t_CurrentEvent;
extern t_MenuEvent t_CurrentMenuEvent;
extern t_Event t_CurrentFileEvent;

// Input flags a program may poll at any time.
extern std::atomic<bool> t_KeyDown;
extern std::atomic<bool> t_LeftMouseDown;
extern std::atomic<bool> t_RightMouseDown;
extern std::atomic<bool> t_CapsLockDown;
extern std::atomic<bool> t_ShiftDown;
extern std::atomic<bool> t_ControlDown;
extern std::atomic<bool> t_OptionDown;
extern std::atomic<bool> t_CommandDown;
extern std::atomic<bool> t_FnDown;

// The program's procedures: mouse (after every click, thread "t_EventMouse"),
// menu (after a choice the runtime does not handle, thread "t_EventMenu"),
// paste (the runtime's paste command with a graphic window in front;
// default sysbeep).
extern t_Procedure t_ProgramMouseHandler;
extern t_Procedure t_ProgramMenuHandler;
extern t_Procedure t_PasteHandler;
// Called after a file was opened from the desktop (thread "t_StartEventFile").
extern t_Procedure t_EventFileHandler;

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

/*
 * Keeps input records, input flags and handler procedures for use across threads. Producers append
 * records to one of four locked queues; a consumer polls the pending flag without the lock, then
 * takes out the oldest record, which also stays behind as the queue's current record. The public
 * functions pick a queue through queueOf and hand the work to RecordQueue, whose methods do their
 * own locking. The input flags are separate atomics outside those locks, so a flag and a queued
 * record are not read as one state.
 */
#include "events/queues.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "seam/platform.h"
#include "tools/clock.h"
#include "tools/sound.h"
#include "tools/threads.h"
#include "tools/utf8.h"
#include "windows/runtime.h"

namespace {

// One queue with its lock, its pending flag and its current record. The lock
// guards all three; the flag is atomic besides, so that polling loops may
// read it without the lock.
template <class Record>
class RecordQueue {
public:
    void append(const Record& record)
    {
        std::lock_guard<std::mutex> lock(m_);
        q_.push_back(record);
        pending_.store(true, std::memory_order_release);
    }
    std::optional<Record> takeOut()
    {
        std::lock_guard<std::mutex> lock(m_);
        if (q_.empty()) {
            pending_.store(false, std::memory_order_release);
            return std::nullopt;
        }
        // The record is moved into current_ before pop_front destroys the front element; the
        // return then copies current_, so it stays readable through current().
        current_ = std::move(q_.front());
        q_.pop_front();
        pending_.store(!q_.empty(), std::memory_order_release);
        return current_;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_);
        q_.clear();
        pending_.store(false, std::memory_order_release);
    }
    void reset()
    {
        std::lock_guard<std::mutex> lock(m_);
        q_.clear();
        pending_.store(false, std::memory_order_release);
        current_ = Record{};
    }
    size_t length() const
    {
        std::lock_guard<std::mutex> lock(m_);
        return q_.size();
    }
    // Acquire pairs with the release stores in the other methods. The answer may be out of date
    // when the caller acts on it, so takeOut can still come back empty.
    bool pending() const { return pending_.load(std::memory_order_acquire); }
    bool recompute()
    {
        std::lock_guard<std::mutex> lock(m_);
        // Reading the queue and storing the flag under one lock keeps an append from falling
        // between them and having its true replaced by false.
        const bool any = !q_.empty();
        pending_.store(any, std::memory_order_release);
        return any;
    }
    std::vector<Record> records() const
    {
        std::lock_guard<std::mutex> lock(m_);
        return std::vector<Record>(q_.begin(), q_.end());
    }
    Record current() const
    {
        std::lock_guard<std::mutex> lock(m_);
        return current_;
    }

private:
    mutable std::mutex m_;
    std::deque<Record> q_;
    std::atomic<bool> pending_{false};
    Record current_;
};

RecordQueue<t_Event> keyQueue;
RecordQueue<t_Event> mouseQueue;
RecordQueue<t_Event> fileQueue;
RecordQueue<t_MenuEvent> menuQueue;

RecordQueue<t_Event>& queueOf(t_EventQueueName name)
{
    switch (name) {
    case t_MouseEventQueue: return mouseQueue;
    case t_FileEventQueue: return fileQueue;
    // t_EventQueue leaves the switch for the return below, which also serves a value outside the
    // enumeration.
    case t_EventQueue: break;
    }
    return keyQueue;
}

RecordQueue<t_MenuEvent>& queueOf(t_MenuEventQueueName) { return menuQueue; }

// Indexed by t_InputFlag; t_FnDown is the last.
std::atomic<bool> inputFlags[t_FnDown + 1];

// Indexed by t_ProcedureName; the paste procedure beeps until the program
// installs its own.
t_Procedure procedures[t_EventFileHandler + 1] = {t_Procedure(), t_Procedure(), t_Procedure([] { sysbeep(); }),
                                                  t_Procedure()};

}  // namespace

void t_QueueAppend(t_EventQueueName queue, const t_Event& event) { queueOf(queue).append(event); }
void t_QueueAppend(t_MenuEventQueueName queue, const t_MenuEvent& event) { queueOf(queue).append(event); }
std::optional<t_Event> t_QueueTakeOut(t_EventQueueName queue) { return queueOf(queue).takeOut(); }
std::optional<t_MenuEvent> t_QueueTakeOut(t_MenuEventQueueName queue) { return queueOf(queue).takeOut(); }
void t_QueueClear(t_EventQueueName queue) { queueOf(queue).clear(); }
void t_QueueClear(t_MenuEventQueueName queue) { queueOf(queue).clear(); }
void t_QueueReset(t_EventQueueName queue) { queueOf(queue).reset(); }
void t_QueueReset(t_MenuEventQueueName queue) { queueOf(queue).reset(); }
size_t t_QueueLength(t_EventQueueName queue) { return queueOf(queue).length(); }
size_t t_QueueLength(t_MenuEventQueueName queue) { return queueOf(queue).length(); }
bool t_QueuePending(t_EventQueueName queue) { return queueOf(queue).pending(); }
bool t_QueuePending(t_MenuEventQueueName queue) { return queueOf(queue).pending(); }
bool t_QueueRecompute(t_EventQueueName queue) { return queueOf(queue).recompute(); }
bool t_QueueRecompute(t_MenuEventQueueName queue) { return queueOf(queue).recompute(); }
std::vector<t_Event> t_QueueRecords(t_EventQueueName queue) { return queueOf(queue).records(); }
std::vector<t_MenuEvent> t_QueueRecords(t_MenuEventQueueName queue) { return queueOf(queue).records(); }
t_Event t_QueueCurrent(t_EventQueueName queue) { return queueOf(queue).current(); }
t_MenuEvent t_QueueCurrent(t_MenuEventQueueName queue) { return queueOf(queue).current(); }

// The range test comes before the index, so a value past t_FnDown reads as not down;
// t_SetInputDown ignores such a value.
bool t_InputDown(t_InputFlag flag) { return flag <= t_FnDown && inputFlags[flag].load(); }

void t_SetInputDown(t_InputFlag flag, bool down)
{
    if (flag <= t_FnDown) inputFlags[flag].store(down);
}

void t_SetModifiersDown(uint64_t modifierFlags)
{
    // Every flag is stored whether set or not, so released modifiers are cleared too: with only
    // bits 17 and 18 set, Shift and Control go down and the other four up. The six stores are
    // separate, so a poller may see a mix of old and new.
    t_SetInputDown(t_CapsLockDown, (modifierFlags & kPlatformModCapsLock) != 0);
    t_SetInputDown(t_ShiftDown, (modifierFlags & kPlatformModShift) != 0);
    t_SetInputDown(t_ControlDown, (modifierFlags & kPlatformModControl) != 0);
    t_SetInputDown(t_OptionDown, (modifierFlags & kPlatformModOption) != 0);
    t_SetInputDown(t_CommandDown, (modifierFlags & kPlatformModCommand) != 0);
    t_SetInputDown(t_FnDown, (modifierFlags & kPlatformModFunction) != 0);
}

void t_SetProcedure(t_ProcedureName name, std::function<void()> procedure)
{
    if (name <= t_EventFileHandler) procedures[name] = std::move(procedure);
}

void t_CallProcedure(t_ProcedureName name)
{
    if (name <= t_EventFileHandler) procedures[name]();
}

int64_t t_GetEvent()
{
    if (!t_QueuePending(t_EventQueue)) return -1;
    // The taking out recomputes the flag, and copies and removes the first
    // record under the queue's lock.
    const std::optional<t_Event> event = t_QueueTakeOut(t_EventQueue);
    // Another reader may have taken the last record since the flag was read, hence the second
    // test.
    return event ? event->Value : -1;
}

void t_PostText(const std::string& text)
{
    // Walks the text by the byte length decodeat reports: "aé" in UTF-8 gives length 1 at 0 and
    // length 2 at 1, with Values 97 and 233, and ends at 3. The loop needs a length of at least 1
    // to advance.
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
        // The lock is taken anew for each character, so events from other threads can land between
        // them.
        t_QueueAppend(t_EventQueue, e);
        at += length;
    }
    t_QueueRecompute(t_EventQueue);
}

void t_EventMouse()
{
    // Threads numbered below 3 keep their name, so a direct call from one of them runs the handler
    // without renaming it.
    if (currentthreadnumber() >= 3) setcurrentthreadname("t_EventMouse");
    t_CallProcedure(t_ProgramMouseHandler);
}

void t_EventMenu()
{
    if (currentthreadnumber() >= 3) setcurrentthreadname("t_EventMenu");
    t_CallProcedure(t_ProgramMenuHandler);
}

void t_StartEventFile()
{
    if (currentthreadnumber() >= 3) setcurrentthreadname("t_StartEventFile");
    t_CallProcedure(t_EventFileHandler);
}

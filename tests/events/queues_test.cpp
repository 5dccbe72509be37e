// The queue operations of the program side.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "events/queues.h"
#include "seam/platform.h"

namespace {

// Checks the queue operations and input flags from a single thread. Records go in through
// t_QueueAppend or t_PostText and come out through t_QueueTakeOut or t_GetEvent, which also make
// the record taken the queue's current one. The queues are global state shared by all tests, so
// the fixture resets the four of them before and after each test.
class QueueTest : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
    // t_QueueClear would not be enough here: it drops the waiting records but keeps the current
    // one, so a value taken in one test would still show in the next.
    static void resetAll()
    {
        t_QueueReset(t_EventQueue);
        t_QueueReset(t_MouseEventQueue);
        t_QueueReset(t_MenuEventQueue);
        t_QueueReset(t_FileEventQueue);
    }
};

TEST_F(QueueTest, EmptyQueueLeavesTheCurrentEventAlone)
{
    t_PostText("*");
    EXPECT_EQ(t_GetEvent(), 42);
    // -1 means that nothing was waiting. The current record still holds 42, the code of "*", so a
    // caller has to look at the result and not at the current record to learn that the queue was
    // empty.
    EXPECT_EQ(t_GetEvent(), -1);
    EXPECT_EQ(t_QueueCurrent(t_EventQueue).Value, 42);
    EXPECT_FALSE(t_QueueTakeOut(t_EventQueue).has_value());
    EXPECT_FALSE(t_QueuePending(t_EventQueue));
    EXPECT_EQ(t_QueueCurrent(t_EventQueue).Value, 42);
}

TEST_F(QueueTest, PostedTextComesOutInOrder)
{
    t_PostText("ab\xC3\xA9");  // "abé"
    EXPECT_TRUE(t_QueuePending(t_EventQueue));
    // Four bytes were posted but three records wait, one for each character: C3 A9 is the UTF-8
    // form of one character, whose Value is its code E9 and whose Description is the two bytes
    // again.
    ASSERT_EQ(t_QueueLength(t_EventQueue), 3u);
    EXPECT_EQ(t_GetEvent(), 97);
    // This is a copy, so the checks below describe the record of "a" whatever is taken later.
    const t_Event a = t_QueueCurrent(t_EventQueue);
    EXPECT_EQ(a.Kind, 1);
    EXPECT_EQ(a.Window, 1);
    EXPECT_EQ(a.Description, "a");
    EXPECT_EQ(a.Index, 0);
    EXPECT_GT(a.Time, 0);
    EXPECT_EQ(t_GetEvent(), 98);
    EXPECT_EQ(t_GetEvent(), 0xE9);
    EXPECT_EQ(t_QueueCurrent(t_EventQueue).Description, "\xC3\xA9");
    EXPECT_FALSE(t_QueuePending(t_EventQueue));
    EXPECT_EQ(t_GetEvent(), -1);
}

// After every change the pending flag tells whether the queue holds records,
// and only a taking out or a reset changes the current record.
TEST_F(QueueTest, ThePendingFlagAndTheCurrentRecordFollowEveryChange)
{
    const auto key = [](int64_t value) {
        t_Event e;
        e.Kind = t_KeyEventKind;
        e.Value = value;
        return e;
    };
    // length and currentValue are the state expected after the change, not before it.
    struct Step {
        const char* what;
        std::function<void()> change;
        size_t length;
        int64_t currentValue;
    };
    // The rows work on one queue in turn, so each starts from the state the row before left. After
    // the take out one record waits, posting "xy" makes it 3, and the current value stays 1
    // through the clear until the reset sets it to 0.
    const Step steps[] = {
        {"append", [&] { t_QueueAppend(t_EventQueue, key(1)); }, 1, 0},
        {"append", [&] { t_QueueAppend(t_EventQueue, key(2)); }, 2, 0},
        {"take out", [] { EXPECT_EQ(t_QueueTakeOut(t_EventQueue)->Value, 1); }, 1, 1},
        {"post", [] { t_PostText("xy"); }, 3, 1},
        {"recompute", [] { EXPECT_TRUE(t_QueueRecompute(t_EventQueue)); }, 3, 1},
        {"clear", [] { t_QueueClear(t_EventQueue); }, 0, 1},
        {"take out of empty", [] { EXPECT_FALSE(t_QueueTakeOut(t_EventQueue)); }, 0, 1},
        {"recompute empty", [] { EXPECT_FALSE(t_QueueRecompute(t_EventQueue)); }, 0, 1},
        {"append", [&] { t_QueueAppend(t_EventQueue, key(3)); }, 1, 1},
        {"reset", [] { t_QueueReset(t_EventQueue); }, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        EXPECT_EQ(t_QueueLength(t_EventQueue), s.length);
        EXPECT_EQ(t_QueuePending(t_EventQueue), s.length > 0);
        EXPECT_EQ(t_QueueCurrent(t_EventQueue).Value, s.currentValue);
    }
}

// Each of the three queues of t_Event records keeps its own records, flag
// and current record: what goes into one is neither seen nor taken by
// another.
TEST_F(QueueTest, EachQueueKeepsItsOwnRecordsAndFlag)
{
    // names and kinds belong together by index. The menu queue holds t_MenuEvent records and is
    // therefore filled separately below.
    const t_EventQueueName names[] = {t_EventQueue, t_MouseEventQueue, t_FileEventQueue};
    const int64_t kinds[] = {t_KeyEventKind, t_MouseEventKind, t_FileEventKind};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The pass before left its taken record as the current one of its queue; without this
        // reset the Kind check at the end of the pass would find it there.
        resetAll();
        t_Event e;
        e.Kind = kinds[i];
        e.Description = "only here";
        t_QueueAppend(names[i], e);
        for (size_t j = 0; j < 3; ++j) {
            EXPECT_EQ(t_QueuePending(names[j]), i == j);
            EXPECT_EQ(t_QueueLength(names[j]), i == j ? 1u : 0u);
        }
        EXPECT_FALSE(t_QueuePending(t_MenuEventQueue));
        // For the key queue itself t_GetEvent would take out the record that the next lines still
        // need.
        if (names[i] != t_EventQueue) {
            EXPECT_EQ(t_GetEvent(), -1);  // the key queue does not see the others
        }
        ASSERT_TRUE(t_QueueTakeOut(names[i]).has_value());
        for (size_t j = 0; j < 3; ++j) EXPECT_EQ(t_QueueCurrent(names[j]).Kind, i == j ? kinds[i] : 0);
        EXPECT_FALSE(t_QueuePending(names[i]));
    }

    // This click is never taken out; it has to be still waiting after both menu records are gone.
    t_Event click;
    click.Kind = t_MouseEventKind;
    t_QueueAppend(t_MouseEventQueue, click);
    t_MenuEvent earlier;
    earlier.Kind = t_MenuEventKind;
    earlier.MenuTitle = "Ablage";
    earlier.ItemAction = 5;
    t_QueueAppend(t_MenuEventQueue, earlier);
    t_MenuEvent choice;
    // A Kind of 0 is a valid record here, so the returned optional, and not Kind, tells whether
    // something came out.
    choice.Kind = 0;  // an item without a menu
    t_QueueAppend(t_MenuEventQueue, choice);
    EXPECT_TRUE(t_QueuePending(t_MenuEventQueue));
    ASSERT_TRUE(t_QueueTakeOut(t_MenuEventQueue).has_value());
    EXPECT_EQ(t_QueueCurrent(t_MenuEventQueue).ItemAction, 5);
    EXPECT_TRUE(t_QueuePending(t_MenuEventQueue));
    // The second record leaves its title and action at their defaults. Taking it out has to
    // replace the whole current record, or "Ablage" and 5 would remain from the first one.
    const std::optional<t_MenuEvent> taken = t_QueueTakeOut(t_MenuEventQueue);
    ASSERT_TRUE(taken.has_value());
    for (const t_MenuEvent& m : {*taken, t_QueueCurrent(t_MenuEventQueue)}) {
        EXPECT_EQ(m.Kind, 0);
        EXPECT_EQ(m.ItemAction, 0);
        EXPECT_TRUE(m.MenuTitle.empty());
    }
    EXPECT_FALSE(t_QueuePending(t_MenuEventQueue));
    EXPECT_TRUE(t_QueuePending(t_MouseEventQueue));
}

TEST_F(QueueTest, ModifierFlagsSetTheirOwnInputFlagsOnly)
{
    struct Case {
        uint64_t bit;
        t_InputFlag flag;
    };
    const Case cases[] = {
        {kPlatformModCapsLock, t_CapsLockDown}, {kPlatformModShift, t_ShiftDown},
        {kPlatformModControl, t_ControlDown},   {kPlatformModOption, t_OptionDown},
        {kPlatformModCommand, t_CommandDown},   {kPlatformModFunction, t_FnDown},
    };
    // Set before the loop so that each call of t_SetModifiersDown can be seen to leave it alone.
    t_SetInputDown(t_KeyDown, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        // Numeric pad and help (bits 21, 22) have no flag and change none.
        t_SetModifiersDown(c.bit | kPlatformModNumericPad | kPlatformModHelp);
        // The call sets the complete modifier state: the flag of the case before has to go off
        // without being cleared by hand.
        for (const Case& other : cases) EXPECT_EQ(t_InputDown(other.flag), other.flag == c.flag);
        EXPECT_TRUE(t_InputDown(t_KeyDown));  // the key and mouse flags are not modifiers
    }
    t_SetModifiersDown(0);
    // resetAll deals with the queues and not with these flags, so the test puts them back itself.
    t_SetInputDown(t_KeyDown, false);
    for (const Case& c : cases) EXPECT_FALSE(t_InputDown(c.flag));
    EXPECT_FALSE(t_InputDown(t_KeyDown));
}

}  // namespace

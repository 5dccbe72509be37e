// The key queue operations of the program side.

#include <gtest/gtest.h>

#include "events/queues.h"

namespace {

class QueueTest : public ::testing::Test {
protected:
    void SetUp() override { clearAll(); }
    void TearDown() override { clearAll(); }
    static void clearAll()
    {
        t_EventQueue.clear();
        t_MouseEventQueue.clear();
        t_MenuEventQueue.clear();
        t_FileEventQueue.clear();
        t_CurrentEvent = t_Event{};
    }
};

TEST_F(QueueTest, EmptyQueueLeavesTheCurrentEventAlone)
{
    t_CurrentEvent.Value = 42;
    EXPECT_EQ(t_GetEvent(), -1);
    EXPECT_EQ(t_CurrentEvent.Value, 42);
    // A stale pending flag is corrected without taking anything.
    t_EventsPending.store(true);
    EXPECT_EQ(t_GetEvent(), -1);
    EXPECT_FALSE(t_EventsPending.load());
    EXPECT_EQ(t_CurrentEvent.Value, 42);
}

TEST_F(QueueTest, PostedTextComesOutInOrder)
{
    t_PostText("ab\xC3\xA9");  // "abé"
    EXPECT_TRUE(t_EventsPending.load());
    ASSERT_EQ(t_EventQueue.size(), 3u);
    EXPECT_EQ(t_GetEvent(), 97);
    EXPECT_EQ(t_CurrentEvent.Kind, 1);
    EXPECT_EQ(t_CurrentEvent.Window, 1);
    EXPECT_EQ(t_CurrentEvent.Description, "a");
    EXPECT_EQ(t_CurrentEvent.Index, 0);
    EXPECT_GT(t_CurrentEvent.Time, 0);
    EXPECT_EQ(t_GetEvent(), 98);
    EXPECT_EQ(t_GetEvent(), 0xE9);
    EXPECT_EQ(t_CurrentEvent.Description, "\xC3\xA9");
    EXPECT_FALSE(t_EventsPending.load());
    EXPECT_EQ(t_GetEvent(), -1);
}

TEST_F(QueueTest, EachQueueKeepsItsOwnRecordsAndFlag)
{
    t_Event click;
    click.Kind = 2;
    t_MouseEventQueue.append(click);
    EXPECT_TRUE(t_MouseEventsPending.load());
    EXPECT_FALSE(t_EventsPending.load());
    EXPECT_EQ(t_GetEvent(), -1);  // the key queue does not see mouse clicks

    t_MenuEvent choice;
    choice.Kind = 0;  // an item without a menu
    t_MenuEventQueue.append(choice);
    EXPECT_TRUE(t_MenuEventsPending.load());
    t_CurrentMenuEvent.ItemAction = 5;
    EXPECT_TRUE(t_MenuEventQueue.takeInto(t_CurrentMenuEvent));
    EXPECT_EQ(t_CurrentMenuEvent.Kind, 0);
    EXPECT_EQ(t_CurrentMenuEvent.ItemAction, 0);
    EXPECT_TRUE(t_CurrentMenuEvent.MenuTitle.empty());
    EXPECT_FALSE(t_MenuEventsPending.load());
    EXPECT_TRUE(t_MouseEventsPending.load());
}

}  // namespace

/*
 * Checks the upper case, lower case, hex value and hex digit tables in the state before they are
 * built, right after building, and after a second build. The tables belong to the whole process,
 * so the test of the empty state needs a process in which initkptools has not run yet. The other
 * tests call initkptools themselves before they read an entry and do not rely on an earlier test
 * having done it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tools/log.h"
#include "tools/tables.h"

// Before initkptools every table is empty. The check runs in a freshly
// started copy of the test program, where nothing has built the tables yet.
TEST(KpTablesDeathTest, EmptyBeforeInit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // What the child process finds reaches the parent only through its exit code: 0 when all five
    // conditions hold, 1 otherwise.
    EXPECT_EXIT(
        {
            bool empty = !kptoolsinitialized() && uppercasetable().empty() && lowercasetable().empty() &&
                         hexvaluetable().empty() && hexdigittable().empty();
            std::exit(empty ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(KpTables, InitLogsAndBuildsTables)
{
    LogCapture capture;
    initkptools();
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"initkptools: Start.", "initkptools: End."}));
    ASSERT_TRUE(kptoolsinitialized());
    ASSERT_EQ(uppercasetable().size(), 256u);
    ASSERT_EQ(lowercasetable().size(), 256u);
    ASSERT_EQ(hexvaluetable().size(), 256u);
    ASSERT_EQ(hexdigittable().size(), 16u);
}

TEST(KpTables, EntriesMatchTheLatin1Rules)
{
    initkptools();
    struct Case {
        int code;
        int upper;
        int lower;
    };
    // Letters pair up at a distance of 32, as 224 and 192 do, but only some accented ones take
    // part: 229, 230 and 248 map to themselves in both tables. The neighbours '@', '[', '`' and
    // '{' catch a range that is one code too wide.
    const Case cases[] = {
        {'a', 'A', 'a'}, {'z', 'Z', 'z'}, {'A', 'A', 'a'}, {'Z', 'Z', 'z'}, {'@', '@', '@'}, {'[', '[', '['},
        {'`', '`', '`'}, {'{', '{', '{'}, {224, 192, 224}, {228, 196, 228}, {196, 196, 228}, {229, 229, 229},
        {230, 230, 230}, {231, 199, 231}, {246, 214, 246}, {247, 247, 247}, {248, 248, 248}, {249, 217, 249},
        {252, 220, 252}, {253, 253, 253}, {255, 255, 255}, {197, 197, 197}, {198, 198, 198}, {199, 199, 231},
        {214, 214, 246}, {215, 215, 215}, {217, 217, 249}, {220, 220, 252}, {221, 221, 221}, {223, 223, 223},
        {0, 0, 0},       {127, 127, 127},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uppercasetable()[c.code], c.upper) << "code " << c.code;
        EXPECT_EQ(lowercasetable()[c.code], c.lower) << "code " << c.code;
    }
    EXPECT_EQ(std::string(hexdigittable().begin(), hexdigittable().end()), "0123456789ABCDEF");
    int valid = 0;
    for (int c = 0; c < 256; ++c) {
        int64_t v = hexvaluetable()[c];
        if (v >= 0) ++valid;
        if (c >= '0' && c <= '9')
            EXPECT_EQ(v, c - '0');
        else if (c >= 'a' && c <= 'f')
            EXPECT_EQ(v, c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            EXPECT_EQ(v, c - 'A' + 10);
        else
            EXPECT_EQ(v, -1) << "code " << c;
    }
    // 10 digits plus 6 lower case and 6 upper case letters.
    EXPECT_EQ(valid, 22);
    EXPECT_EQ(hexvaluetable()['g'], -1);
    EXPECT_EQ(hexvaluetable()['f'], 15);
}

TEST(KpTables, SecondInitKeepsTheTables)
{
    initkptools();
    // An unchanged data pointer shows that the second call did not allocate the table anew.
    const uint8_t* before = uppercasetable().data();
    initkptools();
    EXPECT_EQ(uppercasetable().data(), before);
    EXPECT_EQ(uppercasetable()['q'], 'Q');
}

// Line input: the edit loop, the input modes, editing keys, numeric entry,
// copy and paste.

#include <gtest/gtest.h>

#include "text/input.h"
#include "text/output.h"
#include "text/screen.h"
#include "text_fixture.h"

namespace {

using Input = TextWindowTest;

std::vector<int64_t> keysOf(const std::string& s)
{
    std::vector<int64_t> v;
    for (unsigned char c : s) v.push_back(c);
    return v;
}

TEST_F(Input, FormEditsUntilReturn)
{
    openText(0, 24, 40, 4);
    queueKeys({'1', '2', 13});
    EXPECT_EQ(t_InputForm(0, "X? ", "0", false, 2, 6), "012");
    EXPECT_EQ(lineText(0, 1).substr(0, 7), "X? 012 ");
    EXPECT_TRUE(win(0).InputFinished);
    EXPECT_EQ(win(0).TextHpos, 1);
    EXPECT_EQ(win(0).TextVpos, 2);
    EXPECT_EQ(win(0).InputHpos, 4);
    EXPECT_EQ(win(0).TextDisplayMode, 0);
    EXPECT_EQ(win(0).TextCursorLevel, 0);
}

TEST_F(Input, EscapeReturnsEmptyAndBlanksTheAnswer)
{
    openText(0, 24, 40, 4);
    queueKeys({'7', 27});
    EXPECT_EQ(t_InputForm(0, ">", "abc", false, 0, 10), "");
    EXPECT_EQ(lineText(0, 1).substr(0, 6), ">     ");
    EXPECT_FALSE(win(0).InputFinished);
}

TEST_F(Input, PromptControlCharactersShowAsLettersInInkOne)
{
    openText(0, 24, 40, 4);
    t_InputForm(0, std::string("a\x07:"), "", true, 0, 5);
    EXPECT_EQ(lineText(0, 1).substr(0, 3), "aG:");
    EXPECT_EQ(colorat(0, 2, 1), 0x10);
    EXPECT_EQ(colorat(0, 3, 1), 0xC0);
    EXPECT_EQ(win(0).TextColor, 0xC0);
}

// Each row: mode, maximum, default answer, keys typed (after the cursor was
// put at the end of the default), expected answer.
TEST_F(Input, ModesAcceptTheirCharacters)
{
    struct Case {
        int64_t mode;
        int64_t max;
        std::string start;
        std::vector<int64_t> keys;
        std::string answer;
    };
    const Case cases[] = {
        {2, 9, "", keysOf("-1-2a"), "-12"},
        {2, 9, "5", {1, '-', 21, '-'}, "-5"},  // "-" only at position 0
        {3, 20, "", keysOf("1.5.,"), "1,5"},
        {3, 20, "", keysOf("1.5e-3E"), "1,5e-3"},
        {3, 20, "", keysOf("-1,2E-5"), "-1,2e-5"},
        {3, 20, "", keysOf("12-"), "12"},
        {4, 20, "", keysOf("-1-2-"), "1-2"},
        {0, 20, "", {'a', 0xE4, 0x20AC, 0x1F600, 200}, "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\xC3\x88"},
        {0, 6, "", keysOf("1234567"), "123456"},
        {0, 0, "xyz", keysOf("ab"), ""},
        {1, 3, "abcdef", {}, "abc"},
        {0, 5, "ab", {1, 'x', 5, 'y'}, "xaby"},
    };
    openText(0, 24, 80, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        t_CursorHome(0);
        t_InputForm(0, "", c.start, true, c.mode, c.max);
        for (int64_t k : c.keys) t_InputEdit(0, k);
        EXPECT_EQ(win(0).InputString, c.answer);
    }
}

TEST_F(Input, AnswerStopsBeforeTheRightEdge)
{
    openText(0, 24, 80, 4);
    t_Htab(0, 75);
    t_InputForm(0, "", "", true, 0, 20);
    for (int i = 0; i < 8; ++i) t_InputEdit(0, 'a' + i);
    EXPECT_EQ(win(0).InputString, "abcde");  // columns 75 to 79
    EXPECT_EQ(lineText(0, 1).substr(74), "abcde ");
}

TEST_F(Input, EditingKeys)
{
    struct Case {
        const char* name;
        std::vector<int64_t> keys;
        std::string answer;
        int64_t position;
    };
    // Every row starts from "ab cd" with the edit position at the end (5).
    const Case cases[] = {
        {"word left", {19}, "ab cd", 3},
        {"word left twice", {19, 19}, "ab cd", 0},
        {"word right from 0", {1, 4}, "ab cd", 3},
        {"word right twice", {1, 4, 4}, "ab cd", 5},
        {"left, right", {8, 8, 21}, "ab cd", 4},
        {"left past the start", {2, 8, 8}, "ab cd", 0},
        {"right past the end", {21, 21}, "ab cd", 5},
        {"delete", {127}, "ab c", 4},
        {"delete at 0", {1, 127}, "ab cd", 0},
        {"forward delete", {8, 8, 7}, "ab d", 3},
        {"forward delete at the end", {7}, "ab cd", 5},
        {"ctrl-x", {8, 8, 24}, "cd", 0},
        {"ctrl-z", {26}, "", 0},
        {"end keys", {1, 3}, "ab cd", 5},
        {"home keys", {18}, "ab cd", 0},
        {"nothing keys", {9, 14, 15, 16, 17, 20, 23, 25, 28, 29, 31, -4}, "ab cd", 5},
        {"return", {13}, "ab cd", 5},
    };
    openText(0, 24, 40, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t_CursorHome(0);
        t_ClearEndOfWindow(0);
        t_InputForm(0, "> ", "ab cd", true, 0, 20);
        for (int64_t k : c.keys) t_InputEdit(0, k);
        EXPECT_EQ(win(0).InputString, c.answer);
        EXPECT_EQ(win(0).InputCursorPos, c.position);
        // The screen shows the answer and nothing of the old one after it.
        EXPECT_EQ(lineText(0, 1).substr(0, 8), ("> " + c.answer + "      ").substr(0, 8));
    }
}

// Lengths, positions, moves, deletes and the maximum count characters as a
// reader sees them (extended grapheme clusters), and each takes one cell.
// Each row: maximum, default answer, keys, expected answer, edit position,
// and the cells from the start of the answer (one byte a cell; "\xE9" is
// the composed e with acute, "?" a character above U+00FF).
TEST_F(Input, CharactersAreGraphemeClusters)
{
    const std::string eAcute = "e\xCC\x81";                                     // e + U+0301
    const std::string flagDE = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";              // two regional indicators
    const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // woman ZWJ girl
    const std::string hangul = "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8";          // jamo L V T
    struct Case {
        const char* name;
        int64_t max;
        std::string start;
        std::vector<int64_t> keys;
        std::string answer;
        int64_t position;
        std::string cells;
    };
    const Case cases[] = {
        {"a default is cut after whole characters",
         3,
         eAcute + "abcdef",
         {},
         eAcute + "ab",
         3,
         "\xE9"
         "ab "},
        {"left steps over a combining mark", 9, "a" + eAcute, {8, 'x'}, "ax" + eAcute, 2, "ax\xE9 "},
        {"delete takes the mark with its letter", 9, "a" + eAcute, {127}, "a", 1, "a  "},
        {"forward delete too", 9, eAcute + "b", {1, 7}, "b", 0, "b  "},
        {"a flag is one character", 9, flagDE + "x", {8, 8, 'y'}, "y" + flagDE + "x", 1, "y?x "},
        {"deleting a flag", 9, "a" + flagDE, {127}, "a", 1, "a  "},
        {"an emoji sequence is one character", 9, family + "z", {8, 127}, "z", 0, "z  "},
        {"Hangul jamo make one character", 9, hangul + "b", {1, 21, 'a'}, hangul + "ab", 2, "?ab "},
        {"a typed mark joins the letter before", 9, "e", {0x301}, eAcute, 1, "\xE9 "},
        {"typed regional indicators pair up", 9, "", {0x1F1E9, 0x1F1EA, 'x'}, flagDE + "x", 2, "?x "},
        {"a mark typed at the start stands alone",
         9,
         "a",
         {1, 0x301},
         "\xCC\x81"
         "a",
         1,
         "?a "},
        {"word left stops after a space",
         9,
         eAcute + " " + eAcute + "x",
         {19},
         eAcute + " " + eAcute + "x",
         2,
         "\xE9 \xE9x "},
        {"the maximum counts characters", 2, "", {'e', 0x301, 'x', 'y'}, eAcute + "x", 2, "\xE9x "},
        {"a full answer takes no mark", 1, "e", {0x301}, "e", 1, "e "},
        {"ctrl-x blanks as many cells as it removed", 9, eAcute + eAcute + "c", {8, 24}, "c", 0, "c   "},
    };
    openText(0, 24, 40, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t_CursorHome(0);
        t_ClearEndOfWindow(0);
        t_InputForm(0, "> ", c.start, true, 0, c.max);
        for (int64_t k : c.keys) t_InputEdit(0, k);
        EXPECT_EQ(win(0).InputString, c.answer);
        EXPECT_EQ(win(0).InputCursorPos, c.position);
        EXPECT_EQ(lineText(0, 1).substr(2, c.cells.size()), c.cells);
        // The cursor goes to the column of the edit position.
        t_InputEdit(0, 31);
        EXPECT_EQ(win(0).TextHpos, 3 + c.position);
    }
    // Escape blanks one cell for each character; at the right edge the
    // answer still ends at column 79 of 80.
    t_CursorHome(0);
    t_ClearEndOfWindow(0);
    queueKeys({27});
    EXPECT_EQ(t_InputForm(0, ">", eAcute + flagDE + "z", false, 0, 9), "");
    EXPECT_EQ(lineText(0, 1).substr(0, 5), ">    ");
    openText(0, 24, 80, 4);
    t_Htab(0, 75);
    t_InputForm(0, "", "", true, 0, 20);
    for (int i = 0; i < 8; ++i) {
        t_InputEdit(0, 'a' + i);
        t_InputEdit(0, 0x301);
    }
    // The fifth letter reaches column 79; its mark is refused like any
    // other code, since the answer may not grow past column 79 (75 + 5 is
    // not below 80). "b" with an acute has no composed form and shows as
    // "b", "c" with an acute composes to U+0107 and shows as "?".
    EXPECT_EQ(win(0).InputString,
              "a\xCC\x81"
              "b\xCC\x81"
              "c\xCC\x81"
              "d\xCC\x81"
              "e");
    EXPECT_EQ(lineText(0, 1).substr(74),
              "\xE1"
              "b?de ");
}

TEST_F(Input, RedisplayShowsControlCharactersAndPlacesTheCursor)
{
    openText(0, 24, 40, 4);
    t_InputForm(0, ">", "", true, 1, 20);
    queueKeys({'0', '0', '1'});
    t_InputEdit(0, 30);  // Ctrl-^ 0 0 1: code 1
    t_InputEdit(0, 'b');
    EXPECT_EQ(win(0).InputString, std::string("\x01"
                                              "b"));
    EXPECT_EQ(lineText(0, 1).substr(0, 3), ">Ab");
    EXPECT_EQ(colorat(0, 2, 1), 0x10);
    t_InputEdit(0, 8);
    t_InputEdit(0, 0);
    EXPECT_EQ(win(0).TextHpos, 3);
    EXPECT_EQ(win(0).TextVpos, 1);
}

TEST_F(Input, NumericEntry)
{
    struct Case {
        int64_t mode;
        std::vector<int64_t> keys;
        std::string answer;
        size_t left;  // keys still queued afterwards
    };
    const Case cases[] = {
        {0, {'6', '5', 13}, "A", 0},         {0, {'7', 13}, "", 0},       {1, {'7', 13}, "\x07", 0},
        {0, {'2', '5', '5'}, "\xC3\xBF", 0}, {0, {'2', '5', '6'}, "", 0}, {0, {'0', '9', '7', '8'}, "a", 1},
        {0, {'x', '6', '5'}, "", 2},         {1, {'0', 'q'}, "", 0},
    };
    openText(0, 24, 40, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        t_QueueClear(t_EventQueue);
        t_InputForm(0, "", "", true, c.mode, 10);
        queueKeys(c.keys);
        t_InputEdit(0, 30);
        EXPECT_EQ(win(0).InputString, c.answer);
        EXPECT_EQ(t_QueueLength(t_EventQueue), c.left);
    }
    // In mode 1 code 7 is shown as "G" in ink colour 1.
    t_QueueClear(t_EventQueue);
    t_CursorHome(0);
    t_InputForm(0, "", "", true, 1, 10);
    queueKeys({'7', 13});
    t_InputEdit(0, 30);
    EXPECT_EQ(charat(0, 1, 1), 'G');
    EXPECT_EQ(colorat(0, 1, 1), 0x10);
}

TEST_F(Input, CopyTurnsEscapeFormsBack)
{
    openText(0, 24, 40, 4);
    hp_.setPasteboardText("old");
    t_InputForm(0, "",
                std::string("x\x1B"
                            "00E4\x1D"
                            "y"),
                true, 0, 20);
    t_InputEdit(0, 12);
    EXPECT_EQ(hp_.pasteboardText(), "x\xC3\xA4y");
}

TEST_F(Input, EscapeDecodingTable)
{
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"\x1B"
         "20AC\x1D",
         "\xE2\x82\xAC"},
        {"\x1B"
         "1F600\x1D",
         "\xF0\x9F\x98\x80"},
        {"\x1B\x1D"
         "a",
         std::string("\0a", 2)},
        {"\x1B"
         "D800\x1D",
         std::string(1, '\0')},
        {"\x1B"
         "FFFFFFFFFFFFFFFFFFFF\x1D!",
         std::string("\0!", 2)},
        {"\x1B"
         "41",
         "\x1B"
         "41"},
        {"\x1B"
         "41x\x1D",
         "\x1B"
         "41x\x1D"},
        {"\x1B\x1B"
         "41\x1D",
         "\x1B"
         "A"},
        {"a\x1B", "a\x1B"},
        {"\xC3\xA4\x1B"
         "e4\x1D",
         "\xC3\xA4\xC3\xA4"},
    };
    for (const Case& c : cases) EXPECT_EQ(t_InputDecodeEscapes(c.in), c.out);
}

TEST_F(Input, PasteTypesTheFirstLineThroughTheKeyQueue)
{
    openText(0, 24, 40, 4);
    queueKeys({'z'});
    hp_.setPasteboardText(
        "a\xE2\x82\xAC"
        "b\nsecond line");
    t_InputForm(0, "", "", true, 0, 20);
    t_InputEdit(0, 22);
    // The key already waiting comes first; the euro sign arrives as one key.
    const std::vector<t_Event> queued = t_QueueRecords(t_EventQueue);
    std::vector<int64_t> values;
    for (const t_Event& e : queued) values.push_back(e.Value);
    EXPECT_EQ(values, (std::vector<int64_t>{'z', 'a', 0x20AC, 'b'}));
    queueKeys({13});
    EXPECT_EQ(t_InputForm(0, "", "", false, 0, 20),
              "za\xE2\x82\xAC"
              "b");
    EXPECT_EQ(lineText(0, 1).substr(0, 4), "za?b");
    // A pasteboard that starts with a line break types nothing.
    hp_.setPasteboardText("\rnext");
    t_InputEdit(0, 22);
    EXPECT_EQ(t_QueueLength(t_EventQueue), 0u);
}

TEST_F(Input, ValidationMessages)
{
    LogCapture log;
    EXPECT_EQ(t_InputForm(3, "p", "d", true, 0, 5), "");
    t_InputEdit(9, 13);
    t_InputInsert(3, 'a');
    EXPECT_EQ(ownLines(log), (std::vector<std::string>{"t_InputForm: Window #3 not initialized.",
                                                       "t_InputEdit: Window is not a graphic window.",
                                                       "t_InputInsert: Window #3 not initialized."}));
}

TEST_F(Input, ScenarioEditAndReadTheScreenBack)
{
    // The converter's coordinate question in an 80 x 25 window, with typing
    // errors corrected: the default 0 is deleted, a letter refused, a digit
    // deleted again.
    openText(0, 24, 80, 25);
    t_Print(0, std::string("Koordinaten\r"));
    queueKeys({127, '4', 'x', '2', '9', 127, '0', 13});
    EXPECT_EQ(t_InputForm(0, "X = ", "0", false, 2, 6), "420");
    t_Print(0, std::string("fertig"));
    EXPECT_EQ(t_GetScreen(0, "\r"), "Koordinaten\rX = 420\rfertig");
    EXPECT_EQ(win(0).TextCursorLevel, 0);
}

}  // namespace

// Text output: printing, wrap and scroll, display modes, control characters,
// escape commands, cursor movement, clearing, scrolling, redirection.

#include <gtest/gtest.h>

#include <functional>

#include "text/output.h"
#include "text/screen.h"
#include "text_fixture.h"
#include "windows/lifecycle.h"

namespace {

using Output = TextWindowTest;

// Column and line as the tests write them, both counted from 1, so (1, 1) is the top left cell.
// The defaulted comparison lets one EXPECT_EQ check both coordinates together.
struct Pos {
    int64_t h, v;
    bool operator==(const Pos&) const = default;
};
// GoogleTest finds this operator when a check fails and prints the position as "(3, 1)" instead of
// a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& o, const Pos& p) { return o << "(" << p.h << ", " << p.v << ")"; }

Pos cursor(const t_Window& w) { return {w.TextHpos, w.TextVpos}; }

// The expected pixels start as a copy of the block before printing, and the two glyphs are then
// drawn into that copy by referenceCell. Comparing the whole block therefore also catches any
// pixel changed outside the two cells.
TEST_F(Output, PrintingDrawsCellsAndAdvancesTheCursor)
{
    openText(0, 24, 10, 4);
    std::vector<uint8_t> expected = block(0);
    t_Print(0, std::string("AB"));
    referenceCell(expected, win(0), win(0).Font, 'A', 12, 0, 1, 1);
    referenceCell(expected, win(0), win(0).Font, 'B', 12, 0, 2, 1);
    EXPECT_EQ(block(0), expected);
    EXPECT_EQ(lineText(0, 1), "AB        ");
    EXPECT_EQ(cursor(win(0)), (Pos{3, 1}));
}

TEST_F(Output, WrapAtTheLastColumnAndScrollAtTheLastLine)
{
    openText(0, 24, 10, 4);
    t_Print(0, std::string("0123456789"));
    EXPECT_EQ(cursor(win(0)), (Pos{1, 2}));
    t_Print(0, std::string("abcdefghij"
                           "klmnopqrst"
                           "uvwxyz"));
    EXPECT_EQ(cursor(win(0)), (Pos{7, 4}));
    t_Print(0, std::string("ABCD"));  // fills line 4, the area scrolls, the cursor stays on line 4
    EXPECT_EQ(cursor(win(0)), (Pos{1, 4}));
    EXPECT_EQ(lineText(0, 1), "abcdefghij");
    EXPECT_EQ(lineText(0, 3), "uvwxyzABCD");
    EXPECT_EQ(lineText(0, 4), "          ");
}

TEST_F(Output, ControlCharactersInText)
{
    openText(0, 24, 10, 4);
    // Traced: CR goes to (1, 2), "cd" ends at (3, 2), LF goes down to (3, 3), "e" lands in column
    // 3, the tab moves nothing and "f" lands in column 4, so the cursor ends in column 5.
    t_Print(0, std::string("ab\rcd\ne\tf"));
    EXPECT_EQ(lineText(0, 1), "ab        ");
    EXPECT_EQ(lineText(0, 2), "cd        ");
    EXPECT_EQ(lineText(0, 3), "  ef      ");  // LF keeps the column; tab does nothing
    EXPECT_EQ(cursor(win(0)), (Pos{5, 3}));
}

// One control character at a time, from a prepared screen with the cursor
// at (4, 2) in a 10 x 4 window whose every cell holds "x".
TEST_F(Output, EachControlCharacter)
{
    // The state expected after one control code. The defaults for mode and inverse match the state
    // set before each code, so a row names them only where the code changes them.
    struct Case {
        uint32_t code;
        Pos cursor;
        std::vector<std::string> lines;
        int64_t mode = 0;
        bool inverse = false;
    };
    const std::string x = "xxxxxxxxxx", blank = "          ";
    const Case cases[] = {
        {8, {3, 2}, {x, x, x, x}},
        {10, {4, 3}, {x, x, x, x}},
        {11, {4, 2}, {x, "xxx       ", blank, blank}},
        {12, {1, 1}, {blank, blank, blank, blank}},
        {13, {1, 3}, {x, x, x, x}},
        {15, {4, 2}, {x, x, x, x}, 0, true},
        {17, {4, 2}, {x, x, x, x}, 0, true},
        {18, {1, 2}, {x, x, x, x}},
        {20, {4, 2}, {x, x, x, x}, 1},
        {22, {4, 2}, {blank, x, x, x}},
        {23, {4, 2}, {x, x, x, blank}},
        {25, {1, 1}, {x, x, x, x}},
        {26, {1, 2}, {x, blank, x, x}},
        {27, {4, 2}, {x, x, x, x}, 99},
        {28, {5, 2}, {x, x, x, x}},
        {29, {4, 2}, {x, "xxx       ", x, x}},
        {30, {4, 1}, {x, x, x, x}},
        {31, {4, 2}, {x, x, x, x}, 2},
        {0, {4, 2}, {x, x, x, x}},
        {9, {4, 2}, {x, x, x, x}},
        {16, {4, 2}, {x, x, x, x}},
        {21, {4, 2}, {x, x, x, x}},
        {24, {4, 2}, {x, x, x, x}},
    };
    openText(0, 24, 10, 4);
    // All rows share one window, so each pass first undoes what the row before left behind: code
    // 27 leaves display mode 99 and code 15 leaves inverse on, and either would change how the "x"
    // cells are drawn.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        t_Window& w = win(0);
        w.TextDisplayMode = 0;
        w.TextInverse = false;
        t_CursorHome(0);
        for (int i = 0; i < 39; ++i) t_PrintChar(0, 'x');
        t_PrintSymbol(0, 'x', 0xC0, 10, 4);
        w.TextHpos = 4;
        w.TextVpos = 2;
        t_PrintControl(0, c.code);
        EXPECT_EQ(cursor(w), c.cursor);
        for (int64_t l = 1; l <= 4; ++l) EXPECT_EQ(lineText(0, l), c.lines[l - 1]) << "line " << l;
        EXPECT_EQ(w.TextDisplayMode, c.mode);
        EXPECT_EQ(w.TextInverse, c.inverse);
    }
    // Ctrl-N after Ctrl-O, and Ctrl-S after Ctrl-T.
    t_PrintControl(0, 15);
    // Inverse was just switched on by code 15, so the check below shows that code 14 clears it.
    // Codes 20 and 19 work the same way on the display mode: 20 sets mode 1 and 19 returns it to
    // 0.
    t_PrintControl(0, 14);
    EXPECT_FALSE(win(0).TextInverse);
    t_PrintControl(0, 20);
    t_PrintControl(0, 19);
    EXPECT_EQ(win(0).TextDisplayMode, 0);
}

TEST_F(Output, BellPlaysTheSystemSound)
{
    openText(0, 24, 10, 4);
    // The bell may be counted as a played sound or as a beep, so the test adds both counters and
    // asks for one more in the sum, whichever way was taken.
    const int64_t before = hp_.soundPlayCount() + hp_.beepCount();
    t_Print(0, std::string("\a"));
    EXPECT_EQ(hp_.soundPlayCount() + hp_.beepCount(), before + 1);
}

// Mode 1 adds 128 to codes 32 to 127, as 65 becomes 193, and leaves 31 and 128 alone. Mode 2 takes
// 64 from "A" and "_" (95 becomes 31), adds 32 to "a" (97 becomes 129) and keeps "?". The rows for
// modes 5 and -1 show that unknown modes draw the code unchanged.
TEST_F(Output, DisplayModesTranslateCodes)
{
    struct Case {
        int64_t mode;
        uint32_t code;
        uint8_t drawn;
    };
    const Case cases[] = {
        {1, 'A', 193}, {1, 31, 31},   {1, 127, 255}, {1, 128, 128}, {2, 'A', 1},   {2, 'a', 129},
        {2, '_', 31},  {2, '?', '?'}, {3, 'A', 'A'}, {4, 200, 200}, {5, 'A', 'A'}, {-1, 'A', 'A'},
    };
    openText(0, 24, 10, 4);
    for (const Case& c : cases) {
        win(0).TextDisplayMode = c.mode;
        t_CursorHome(0);
        // Code 31 must reach the screen as a glyph, but as a control character it would switch to
        // mode 2, so codes below 32 go straight to t_PrintChar. The others use the ByteArray form,
        // where 200 is a code of its own; in a string that lone byte would be broken UTF-8.
        if (c.code < 32)
            t_PrintChar(0, static_cast<uint8_t>(c.code));
        else
            t_Print(0, ByteArray{static_cast<uint8_t>(c.code)});
        EXPECT_EQ(charat(0, 1, 1), c.drawn) << c.mode << " " << c.code;
    }
}

// Code 1 is drawn as the letter 64 places higher, "A". Its colour byte 0x0C is the normal 0xC0
// with ink and paper swapped. The "B" after it must be back in 0xC0, so the inversion may not
// outlast the one character.
TEST_F(Output, ModeThreeShowsControlCharactersInInverseForOneCharacter)
{
    openText(0, 24, 10, 4);
    win(0).TextDisplayMode = 3;
    t_Print(0, ByteArray{1, 'B'});
    EXPECT_EQ(charat(0, 1, 1), 'A');
    EXPECT_EQ(colorat(0, 1, 1), 0x0C);
    EXPECT_EQ(charat(0, 2, 1), 'B');
    EXPECT_EQ(colorat(0, 2, 1), 0xC0);
    EXPECT_FALSE(win(0).TextInverse);
}

// Ink 1 marks what cannot be shown as itself: code 1 appears as "A" and the euro sign, above
// U+00FF, as "?", both with colour byte 0x10. "B" is drawn in 0xC0 again.
TEST_F(Output, ModeFourShowsControlAndWideCharactersInInkOne)
{
    openText(0, 24, 10, 4);
    win(0).TextDisplayMode = 4;
    t_Print(0, std::string("\x01"
                           "\xE2\x82\xAC"
                           "B"));
    EXPECT_EQ(lineText(0, 1).substr(0, 3), "A?B");
    EXPECT_EQ(colorat(0, 1, 1), 0x10);
    EXPECT_EQ(colorat(0, 2, 1), 0x10);
    EXPECT_EQ(colorat(0, 3, 1), 0xC0);
    EXPECT_EQ(win(0).TextColor, 0xC0);
    // TextColor returns to 0xC0 after the marked characters, but RGBColor does not follow it:
    // after "B" it still holds palette entry 1. Code that reads RGBColor after printing in this
    // mode must not expect it to match TextColor.
    const t_RGBColor red = t_PaletteColor(1);
    const t_RGBColor got = win(0).RGBColor;
    EXPECT_EQ((std::vector<int>{got.Alpha, got.Red, got.Green, got.Blue}),
              (std::vector<int>{red.Alpha, red.Red, red.Green, red.Blue}));
}

// The three bytes of the euro sign give one "?", and so does the stray byte 0xFF. The last
// character is U+00E4, which fits in one byte and is drawn as that code. In mode 0 the "?" keeps
// the normal colour, unlike in mode 4.
TEST_F(Output, WideCharactersAndBrokenBytesPrintAsQuestionMarks)
{
    openText(0, 24, 10, 4);
    t_Print(0, std::string("1\xE2\x82\xAC"
                           "2\xFF"
                           "3\xC3\xA4"));
    EXPECT_EQ(lineText(0, 1), "1?2?3\xE4    ");
    EXPECT_EQ(colorat(0, 2, 1), 0xC0);
}

TEST_F(Output, EscapeCommands)
{
    openText(0, 24, 10, 4);
    t_Window& w = win(0);
    // Escape sets mode 99 and the next character is taken as a command. "A" sets ink 1 (0x10) and
    // "Q" below sets paper 1 (0x11). Neither is drawn, so the cursor stays at (1, 1).
    t_Print(0, std::string("\x1B"
                           "A"));
    EXPECT_EQ(w.TextColor, 0x10);
    EXPECT_EQ(w.TextDisplayMode, 0);
    EXPECT_EQ(cursor(w), (Pos{1, 1}));
    t_Print(0, std::string("\x1B"
                           "Q"));
    EXPECT_EQ(w.TextColor, 0x11);
    // A digit is not a command here: it is drawn, and mode 99 stays on. The following codes 27 and
    // 13 are therefore drawn as glyphs in columns 2 and 3 until "x" is accepted as a command and
    // ends the mode.
    t_Print(0, std::string("\x1B"
                           "1"));
    EXPECT_EQ(charat(0, 1, 1), '1');
    EXPECT_EQ(w.TextDisplayMode, 99);
    t_Print(0, std::string("\x1B\x0D"));  // control characters are drawn while the mode is 99
    EXPECT_EQ(charat(0, 2, 1), 27);
    EXPECT_EQ(charat(0, 3, 1), 13);
    t_Print(0, std::string("x"));  // border colour 10
    EXPECT_EQ(w.TextDisplayMode, 0);
    const t_RGBColor grey = t_PaletteColor(10);
    EXPECT_EQ(w.RGBColorBorder.Red, grey.Red);
    EXPECT_EQ(w.RGBColorBorder.Blue, grey.Blue);
    t_Print(0, std::string("\x1B"
                           "e"));
    EXPECT_EQ(cursor(w), (Pos{10, 4}));
    t_CursorHome(0);
    t_Print(0, std::string("\x1B"
                           "f"));
    EXPECT_EQ(cursor(w), (Pos{10, 1}));
}

// The three commands blank the cells from the cursor to the next stop, with stops 10, 20 or 40
// columns apart for "i", "j" and "k". The target is (from / step + 1) * step + 1 in whole numbers:
// from 69 with step 10 that is 71. From 75 it is 81, past the window, so the rest of the line is
// blanked and the cursor goes to the next line.
TEST_F(Output, EscapeTabulation)
{
    struct Case {
        int64_t from;
        char command;
        Pos to;
        std::string line1;
    };
    const std::string x80(80, 'x');
    const Case cases[] = {
        {1, 'i', {11, 1}, std::string(10, ' ') + std::string(70, 'x')},
        {10, 'i', {21, 1}, std::string(9, 'x') + std::string(11, ' ') + std::string(60, 'x')},
        {69, 'i', {71, 1}, std::string(68, 'x') + "  " + std::string(10, 'x')},
        {75, 'i', {1, 2}, std::string(74, 'x') + std::string(6, ' ')},
        {1, 'j', {21, 1}, std::string(20, ' ') + std::string(60, 'x')},
        {41, 'k', {1, 2}, std::string(40, 'x') + std::string(40, ' ')},
    };
    openText(0, 24, 80, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        t_CursorHome(0);
        t_Print(0, x80);
        t_Vtab(0, 1);
        t_Htab(0, c.from);
        t_Print(0, std::string("\x1B") + c.command);
        EXPECT_EQ(cursor(win(0)), c.to);
        EXPECT_EQ(lineText(0, 1), c.line1);
        EXPECT_EQ(win(0).TextDisplayMode, 0);
    }
}

// Columns and lines out of range are ignored, not clipped to the nearest edge: 0 and 11 in a
// window ten columns wide leave the cursor at (1, 1).
TEST_F(Output, CursorOperations)
{
    openText(0, 24, 10, 4);
    t_Window& w = win(0);
    t_Htab(0, 0);
    t_Htab(0, 11);
    EXPECT_EQ(cursor(w), (Pos{1, 1}));
    t_Htab(0, 10);
    EXPECT_EQ(cursor(w), (Pos{10, 1}));
    t_Vtab(0, 5);
    t_Vtab(0, 0);
    EXPECT_EQ(cursor(w), (Pos{10, 1}));
    t_Vtab(0, 4);
    EXPECT_EQ(cursor(w), (Pos{10, 4}));
    // A narrowed area: Htab counts from its left edge, bounded by the window.
    w.TextFirstColumn = 3;
    w.TextLastColumn = 8;
    // With the area starting at column 3, Htab 2 gives window column 3 + 2 - 1 = 4, and t_Hpos
    // turns it back into 2. Htab 8 gives column 10, beyond the area's last column 8 but still
    // inside the window; Htab 9 would give 11 and is ignored.
    t_Htab(0, 2);
    EXPECT_EQ(t_Hpos(0), 2);
    EXPECT_EQ(w.TextHpos, 4);
    t_Htab(0, 8);
    EXPECT_EQ(w.TextHpos, 10);
    t_Htab(0, 9);
    EXPECT_EQ(w.TextHpos, 10);
    t_CursorRight(0);
    EXPECT_EQ(cursor(w), (Pos{3, 4}));  // past the last column: carriage return, scroll at the bottom
    // From the area's first column the cursor steps back to the area's last column, 8, on the line
    // above.
    t_CursorLeft(0);
    EXPECT_EQ(cursor(w), (Pos{8, 3}));
}

TEST_F(Output, CursorLeftAtHomeScrollsDown)
{
    openText(0, 24, 10, 4);
    t_Print(0, std::string("top"));
    t_CursorHome(0);
    t_CursorLeft(0);
    EXPECT_EQ(cursor(win(0)), (Pos{10, 1}));
    EXPECT_EQ(lineText(0, 1), "          ");
    EXPECT_EQ(lineText(0, 2), "top       ");
}

TEST_F(Output, PrintTabAndPrintSpc)
{
    openText(0, 24, 10, 4);
    t_Htab(0, 5);
    // The argument is a target column, not a count. Column 3 lies left of the cursor, so nothing
    // is printed; column 8 fills columns 5 to 7 and leaves the cursor on 8.
    t_PrintTab(0, 3, '*');
    EXPECT_EQ(cursor(win(0)), (Pos{5, 1}));
    t_PrintTab(0, 8, '*');
    EXPECT_EQ(lineText(0, 1), "    ***   ");
    t_PrintSpc(0, -3);
    EXPECT_EQ(cursor(win(0)), (Pos{8, 1}));
    t_PrintSpc(0, 4);
    EXPECT_EQ(cursor(win(0)), (Pos{2, 2}));
    // Up to the column just right of the window the line is filled and the
    // cursor wraps; beyond it the column is out of range and ignored.
    t_Htab(0, 7);
    t_PrintTab(0, 11, '-');
    EXPECT_EQ(lineText(0, 2), "      ----");
    EXPECT_EQ(cursor(win(0)), (Pos{1, 3}));
    t_PrintTab(0, 12, '-');
    t_PrintTab(0, INT64_MAX, '-');
    EXPECT_EQ(cursor(win(0)), (Pos{1, 3}));
}

TEST_F(Output, ClearingWithInversePaintsInk)
{
    openText(0, 24, 10, 4);
    t_Inverse(0);
    t_Htab(0, 9);
    t_ClearEndOfLine(0);
    EXPECT_EQ(colorat(0, 8, 1), 0xC0);
    EXPECT_EQ(colorat(0, 9, 1), 0x0C);
    EXPECT_EQ(colorat(0, 10, 1), 0x0C);
    std::vector<uint8_t> b = block(0);
    // Column 9 starts at pixel 8 * 8 = 64 with cells 8 pixels wide. Depth 24 stores three bytes a
    // pixel, and + 1 picks the middle one, green. The value 255 shows that the cell was filled
    // with ink, not paper.
    EXPECT_EQ(b[(8 * 8) * 3 + 1], 255);  // green pixel at x = 64
}

// Full-width scrolling moves memory; a narrow area is redrawn cell by cell.
// Both must give exactly the pixels of the lines one below.
TEST_F(Output, ScrollingMovesPixelsAndBothPlanes)
{
    // Each depth packs pixels differently, so the scroll is checked for every one of them,
    // starting from a fresh runtime.
    for (int64_t depth : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(depth);
        {
            LogCapture quiet;
            t_ResetRuntimeForTesting();
            t_MemoryReady();
        }
        openText(0, depth, 8, 5);
        for (int64_t l = 1; l <= 5; ++l) {
            t_Color(0, l + 1);
            t_Print(0, std::string(8, static_cast<char>('A' + l)));
        }
        // The ink is changed before the snapshots are compared, so moved cells that were wrongly
        // redrawn in the current colour would not match them.
        t_Color(0, 12);
        const std::vector<std::vector<uint8_t>> before = {cellBytes(0, 3, 2), cellBytes(0, 3, 3), cellBytes(0, 3, 4)};
        const uint8_t colour3 = colorat(0, 3, 3);
        win(0).TextFirstLine = 2;  // line 1 stays
        t_ScrollUp(0);
        EXPECT_EQ(lineText(0, 1), "CCCCCCCC");  // the last line printed scrolled the whole window once
        EXPECT_EQ(cellBytes(0, 3, 2), before[1]);
        EXPECT_EQ(cellBytes(0, 3, 3), before[2]);
        EXPECT_EQ(lineText(0, 5), "        ");
        EXPECT_EQ(colorat(0, 3, 2), colour3);
        t_ScrollDown(0);
        EXPECT_EQ(cellBytes(0, 3, 3), before[1]);
        EXPECT_EQ(cellBytes(0, 3, 4), before[2]);
        EXPECT_EQ(lineText(0, 2), "        ");
        EXPECT_EQ(lineText(0, 1), "CCCCCCCC");
    }
}

TEST_F(Output, NarrowAreaScrollsCellByCellAndKeepsTheRest)
{
    openText(0, 24, 10, 4);
    for (char c : std::string("abcd")) t_Print(0, std::string(10, c));
    // The last line filled the window: everything scrolled once.
    ASSERT_EQ(lineText(0, 1), "bbbbbbbbbb");
    t_Window& w = win(0);
    t_Color(0, 3);
    w.TextFirstColumn = 3;
    w.TextLastColumn = 6;
    w.TextFirstLine = 1;
    w.TextLastLine = 3;
    const std::vector<uint8_t> cCell = cellBytes(0, 4, 2);
    const uint8_t cColour = colorat(0, 4, 2);
    // Inverse is on during the redraw to show that moved cells keep their own colours while the
    // cleared line takes the current colour with ink and paper swapped. The scroll must also leave
    // the flag as it found it.
    t_Inverse(0);
    t_ScrollUp(0);
    EXPECT_TRUE(w.TextInverse);
    EXPECT_EQ(lineText(0, 1), "bbccccbbbb");
    EXPECT_EQ(lineText(0, 2), "ccddddcccc");
    EXPECT_EQ(lineText(0, 3), "dd    dddd");
    EXPECT_EQ(lineText(0, 4), "          ");
    EXPECT_EQ(cellBytes(0, 4, 1), cCell);
    EXPECT_EQ(colorat(0, 4, 1), cColour);
    EXPECT_EQ(colorat(0, 4, 3), 0x03);  // cleared with TextColor 0x30 under inverse
    t_ScrollDown(0);
    EXPECT_EQ(lineText(0, 1), "bb    bbbb");
    EXPECT_EQ(lineText(0, 2), "cccccccccc");
    EXPECT_EQ(lineText(0, 3), "dddddddddd");
    EXPECT_EQ(cellBytes(0, 4, 2), cCell);
}

// With output redirected, the cells that inverting and the narrow scroll
// draw again from the text memory go to standard output like every other
// drawn cell, one character a cell; with output discarded nothing goes out.
// The cursor alone stays silent (its blink would write twice a key).
TEST_F(Output, RedirectedRedrawsWriteTheirCells)
{
    // One action with its redirection mode and the exact text expected on standard output. Mode 2
    // writes there and mode 0 discards.
    struct Case {
        const char* name;
        int64_t mode;
        std::function<void()> action;
        std::string out;
    };
    const Case cases[] = {
        {"invert a rectangle", 2, [] { t_InvertRect(0, 2, 2, 4, 3); }, "cccddd"},
        {"invert with output discarded", 0, [] { t_InvertRect(0, 2, 2, 4, 3); }, ""},
        {"invert outside the grid", 2, [] { t_InvertRect(0, 2, 2, 11, 3); }, ""},
        {"the cursor", 2,
         [] {
             t_CursorOn(0);
             t_CursorOff(0);
         },
         ""},
        // Columns 3 to 6 of lines 1 to 3: lines 2 and 3 move up, line 3 is
        // cleared; down works from the bottom line upwards.
        {"narrow scroll up", 2, [] { t_ScrollUp(0); }, "ccccdddd    "},
        {"narrow scroll down", 2, [] { t_ScrollDown(0); }, "ccccbbbb    "},
        {"narrow scroll with output discarded", 0, [] { t_ScrollUp(0); }, ""},
    };
    LogCapture updateProcess;  // keeps log lines of other threads off standard output
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openText(0, 24, 10, 4);
        for (char ch : std::string("abcd")) t_Print(0, std::string(10, ch));
        t_CursorHome(0);
        ASSERT_EQ(lineText(0, 1), "bbbbbbbbbb");
        const std::vector<uint8_t> before = block(0);
        const auto screenText = [this] { return t_GetScreen(0, ""); };
        const std::string textBefore = screenText();
        t_Window& w = win(0);
        w.TextFirstColumn = 3;
        w.TextLastColumn = 6;
        w.TextFirstLine = 1;
        w.TextLastLine = 3;
        t_RedirectOutput(0, c.mode);
        // Capturing starts after the window is filled and the area is set, so that only the
        // action's output is compared. GoogleTest allows one stdout capture at a time, so it has
        // to end in each pass.
        testing::internal::CaptureStdout();
        c.action();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
        // Nothing was drawn into the window or its text memory.
        EXPECT_EQ(block(0), before);
        EXPECT_EQ(screenText(), textBefore);
        EXPECT_FALSE(w.TextInverse);
        // Mode 1 sends output to the window again. Without it the next row's preparation would not
        // draw its lines.
        t_RedirectOutput(0, 1);
    }
}

// A locked scroll is a normal state, not an error: both directions leave pixels and text alone and
// log nothing.
TEST_F(Output, ScrollLockStopsScrolling)
{
    openText(0, 24, 10, 4);
    t_Print(0, std::string("line1"));
    win(0).ScrollLock = true;
    const std::vector<uint8_t> before = block(0);
    LogCapture log;
    t_ScrollUp(0);
    t_ScrollDown(0);
    EXPECT_EQ(block(0), before);
    EXPECT_EQ(lineText(0, 1), "line1     ");
    EXPECT_TRUE(ownLines(log).empty());
}

TEST_F(Output, RedirectedOutputStillMovesTheCursor)
{
    openText(0, 24, 80, 4);
    LogCapture updateProcess;  // keeps log lines of other threads off standard output
    t_RedirectOutput(0, 2);
    testing::internal::CaptureStdout();
    t_Vtab(0, 4);
    t_Print(0, std::string("hi\r"));
    const std::string out = testing::internal::GetCapturedStdout();
    // The carriage return is passed on as a character but not carried out in the window: the
    // cursor stands after "hi", at (3, 4), instead of starting a new line.
    EXPECT_EQ(out, "hi\r");
    EXPECT_EQ(cursor(win(0)), (Pos{3, 4}));
    // A scroll writes one space a cell.
    testing::internal::CaptureStdout();
    t_Htab(0, 80);
    t_Print(0, std::string("z"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "z" + std::string(80, ' '));
    EXPECT_EQ(cursor(win(0)), (Pos{1, 4}));
    EXPECT_EQ(lineText(0, 4), std::string(80, ' '));

    // With output discarded the cursor still advances for the five letters, from column 1 to 6,
    // and the carriage return again moves nothing.
    t_RedirectOutput(0, 0);
    testing::internal::CaptureStdout();
    LogCapture log;
    t_Print(0, std::string("quiet\r"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(ownLines(log).empty());
    EXPECT_EQ(cursor(win(0)), (Pos{6, 4}));
}

// Window 1 has text, window 2 only graphics, and the others are not open. Numbers such as 8, 9 and
// 12 are out of range and get the message without a number; 0 and 5 are valid but unopened. Text
// calls report window 2 as not initialized, while t_Color accepts it because it logs nothing
// there.
TEST_F(Output, ValidationMessages)
{
    openText(1, 24, 10, 4);
    {
        LogCapture quiet;
        t_InitWindow(2, 24, false, 64, 64, 0, 0, t_EmptyFont(), true);  // graphic window, no text block
    }
    struct Case {
        std::function<void()> call;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {[] { EXPECT_EQ(t_Hpos(9), 0); }, {"t_Hpos: Window is not a graphic window."}},
        {[] { EXPECT_EQ(t_Hpos(0), 0); }, {"t_Hpos: Window #0 not initialized."}},
        {[] { EXPECT_EQ(t_Hpos(2), 0); }, {"t_Hpos: Window #2 not initialized."}},
        {[] { t_Print(0, std::string("x")); }, {"t_Print: Window #0 not initialized."}},
        {[] { t_Print(2, ByteArray{1}); }, {"t_Print: Window #2 not initialized."}},
        {[] { t_Color(2, 3); }, {}},
        {[] { t_Inverse(8); }, {"t_Inverse: Window is not a graphic window."}},
        {[] { t_WindowFont(8, t_EmptyFont()); }, {"t_WindowFont: Window is not a graphic window."}},
        {[] { t_WindowFont(5, t_EmptyFont()); }, {"t_WindowFont: Window #5 not initialized."}},
        {[] { t_PrintControl(0, 13); }, {"t_PrintControl: Window #0 not initialized."}},
        {[] { t_PrintControl(12, 13); }, {"t_PrintControl: Window is not a graphic window."}},
        {[] { t_ScrollUp(2); }, {"t_ScrollUp: Window #2 not initialized."}},
        {[] { t_ApplyDisplayMode(0, 65); }, {"t_ApplyDisplayMode: Window #0 not initialized."}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        c.call();
        EXPECT_EQ(ownLines(log), c.log);
    }
    LogCapture log;
    // An invalid window still yields a usable result: no code to draw, no inversion and the colour
    // byte 0xF0.
    const t_DisplayModeResult r = t_ApplyDisplayMode(9, 65);
    EXPECT_FALSE(r.HasCode);
    EXPECT_FALSE(r.Inverse);
    EXPECT_EQ(r.Color, 0xF0);
    // A window whose font has no glyphs.
    win(1).Font.Data.clear();
    // Drops the message that t_ApplyDisplayMode has just logged, so the next check sees the font
    // message alone.
    log.clear();
    t_Print(1, std::string("x"));
    EXPECT_EQ(ownLines(log), std::vector<std::string>{"t_Print: Window #1 has no text font."});
}

TEST_F(Output, WindowFontChangesOnlyTheFont)
{
    openText(0, 24, 10, 4);
    // This must be a copy, not a reference, because the font change below alters the window
    // itself.
    const t_Window before = win(0);
    t_WindowFont(0, testFont(4, 4));
    EXPECT_EQ(win(0).Font.Width, 4);
    EXPECT_EQ(win(0).TextWidth, before.TextWidth);
    EXPECT_EQ(win(0).TextHeight, before.TextHeight);
    EXPECT_EQ(win(0).TextMemoryStart, before.TextMemoryStart);
    // The next character uses the new cell size: column 2 starts at x = 4.
    std::vector<uint8_t> expected = block(0);
    t_Print(0, std::string("QR"));
    referenceCell(expected, win(0), win(0).Font, 'Q', 12, 0, 1, 1);
    referenceCell(expected, win(0), win(0).Font, 'R', 12, 0, 2, 1);
    EXPECT_EQ(block(0), expected);
    // A full-width scroll with the smaller font stays inside the block.
    t_ScrollUp(0);
}

TEST_F(Output, ScenarioPrintScrollAndReadBack)
{
    // Forty numbered lines through an 80 x 25 window: the last 24 stay, in
    // order, and the cursor ends at the start of the empty last line.
    openText(0, 24, 80, 25);
    for (int i = 1; i <= 40; ++i) t_Print(0, "Zeile " + std::to_string(i) + "\r");
    const std::string screen = t_GetScreen(0, "\r");
    std::string expected;
    for (int i = 17; i <= 40; ++i) expected += "Zeile " + std::to_string(i) + (i < 40 ? "\r" : "");
    EXPECT_EQ(screen, expected);
    EXPECT_EQ(cursor(win(0)), (Pos{1, 25}));
    // The pixels of line 1 are those of "Zeile 17" drawn there directly.
    std::vector<uint8_t> direct = block(0);
    const std::string z = "Zeile 17";
    for (size_t i = 0; i < z.size(); ++i)
        referenceCell(direct, win(0), win(0).Font, static_cast<uint8_t>(z[i]), 12, 0, static_cast<int64_t>(i + 1), 1);
    // The copy already holds the screen's pixels, so drawing "Zeile 17" over it changes nothing if
    // the scrolled line is right; a pixel displaced in those cells would make the blocks differ.
    EXPECT_EQ(block(0), direct);
}

}  // namespace

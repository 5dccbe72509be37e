// Character cells: drawing glyphs into every pixel format, the text memory
// planes, redirection and the refusals of t_PrintSymbol.

#include <gtest/gtest.h>

#include "text/cells.h"
#include "text/output.h"
#include "text_fixture.h"
#include "windows/lifecycle.h"

namespace {

using Cells = TextWindowTest;

TEST_F(Cells, FullInkAndFullPaperIn32BitsKeepAlpha)
{
    openText(0, 32, 10, 4);
    // Alpha 77 everywhere, so a changed alpha byte would show.
    std::vector<uint8_t> b = block(0);
    for (size_t i = 0; i < b.size(); i += 4) b[i] = 77;
    setBlock(0, b);
    t_PrintSymbol(0, 'A', 0xC0, 1, 1);
    const std::vector<uint8_t> after = block(0);
    const int64_t last = (7 * win(0).Width + 7) * 4;  // bottom right pixel of the cell: coverage 0
    EXPECT_EQ((std::vector<uint8_t>{after[0], after[1], after[2], after[3]}), (std::vector<uint8_t>{77, 0, 255, 0}));
    EXPECT_EQ((std::vector<uint8_t>{after[last], after[last + 1], after[last + 2], after[last + 3]}),
              (std::vector<uint8_t>{77, 0, 0, 0}));
    EXPECT_EQ(charat(0, 1, 1), 'A');
    EXPECT_EQ(colorat(0, 1, 1), 0xC0);
}

TEST_F(Cells, InverseExchangesInkAndPaperAndRecordsTheExchange)
{
    openText(0, 24, 10, 4);
    win(0).TextInverse = true;
    t_PrintSymbol(0, 'A', 0xC0, 2, 3);
    std::vector<uint8_t> expected = block(0);
    // Reference of black on green on the untouched block: draw it again there.
    std::vector<uint8_t> fresh(expected.size(), 0);
    referenceCell(fresh, win(0), win(0).Font, 'A', 0, 12, 2, 3);
    EXPECT_EQ(block(0), fresh);
    EXPECT_EQ(colorat(0, 2, 3), 0x0C);
}

// Every pixel format against the reference rules, with cells that share
// bytes with their neighbours (5-pixel cells at 4 bits and 1 bit) and an
// alpha byte that must survive (16 and 32 bits).
TEST_F(Cells, EveryBitDepthMatchesTheReference)
{
    struct Case {
        int64_t depth;
        int64_t fontWidth;
        uint8_t color;
    };
    const Case cases[] = {
        {1, 8, 0xF0},  {1, 8, 0x0F},  {4, 5, 0xC0},   {4, 5, 0x3B},  {8, 8, 0xC1}, {16, 8, 0xE2},
        {24, 8, 0x97}, {24, 5, 0x97}, {24, 11, 0x2C}, {32, 8, 0x5A}, {4, 8, 0xF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth) + " colour " + std::to_string(c.color));
        LogCapture quiet;
        t_ResetRuntimeForTesting();
        t_MemoryReady();
        const t_Font font = testFont(c.fontWidth, 8);
        // 8 columns wide for 5-pixel cells would give 40 pixels, a multiple of 8.
        openText(0, c.depth, 8, 4, font);
        std::vector<uint8_t> b = block(0);
        for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
        setBlock(0, b);
        std::vector<uint8_t> expected = b;
        const uint8_t codes[] = {'A', 'q', 200, 1};
        for (int64_t col = 1; col <= 4; ++col) {
            t_PrintSymbol(0, codes[col - 1], c.color, col, 2);
            referenceCell(expected, win(0), font, codes[col - 1], c.color >> 4, c.color & 15, col, 2);
        }
        EXPECT_EQ(block(0), expected);
    }
}

TEST_F(Cells, FourBitBlendsUseTheNearestPaletteEntry)
{
    struct Case {
        uint8_t coverage;
        uint8_t color;
        uint8_t index;
    };
    // Green 12 over black at 128 is (0, 128, 0): not grey, nearest entry 4.
    // White over black at 84 is (84, 84, 84), sum 252: 5; at 200 sum 600: 15.
    const Case cases[] = {{128, 0xC0, 4}, {84, 0xF0, 5}, {200, 0xF0, 15}, {0, 0xF0, 0}, {255, 0x0F, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.coverage));
        LogCapture quiet;
        t_ResetRuntimeForTesting();
        t_MemoryReady();
        t_Font font = testFont();
        std::fill(font.Data.begin() + 'X' * 64, font.Data.begin() + 'X' * 64 + 64, c.coverage);
        openText(0, 4, 8, 4, font);
        t_PrintSymbol(0, 'X', c.color, 1, 1);
        EXPECT_EQ(block(0)[0], static_cast<uint8_t>(c.index * 17));
    }
}

TEST_F(Cells, OneBitSetsTheBitForLightColours)
{
    openText(0, 1, 8, 4);
    t_PrintSymbol(0, ' ', 0x0F, 1, 1);  // white paper under coverage 0
    EXPECT_EQ(block(0)[0], 0xFF);
    t_PrintSymbol(0, ' ', 0xF0, 1, 1);  // black paper
    EXPECT_EQ(block(0)[0], 0x00);
}

TEST_F(Cells, RedirectionToStandardOutputAndDiscarding)
{
    // Window 0 not initialised at all, output to standard output.
    t_Store(win(0).TextRedirectOutput, 2);
    {
        LogCapture log;
        testing::internal::CaptureStdout();
        t_PrintSymbol(0, 'A', 0xC0, 1, 1);
        t_PrintSymbol(0, 0xE4, 0xC0, 2, 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "A\xC3\xA4");
        EXPECT_TRUE(ownLines(log).empty());
    }
    openText(1, 24, 10, 4);
    LogCapture updateProcess;  // keeps log lines of other threads off standard output
    const std::vector<uint8_t> before = block(1);
    for (int64_t mode : {0, 2}) {
        t_Store(win(1).TextRedirectOutput, mode);
        LogCapture log;
        testing::internal::CaptureStdout();
        t_PrintSymbol(1, 'B', 0xC0, 3, 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), mode == 2 ? "B" : "");
        EXPECT_TRUE(ownLines(log).empty());
        EXPECT_EQ(block(1), before);
        EXPECT_EQ(charat(1, 3, 1), ' ');
    }
}

TEST_F(Cells, CodeOutsideTheFontIsRecordedButNotDrawn)
{
    t_Font font = testFont();
    font.End = 100;
    openText(0, 24, 10, 4, font);
    const std::vector<uint8_t> before = block(0);
    LogCapture log;
    t_PrintSymbol(0, 101, 0xC0, 1, 1);
    EXPECT_EQ(block(0), before);
    EXPECT_EQ(charat(0, 1, 1), 101);
    EXPECT_TRUE(ownLines(log).empty());
}

TEST_F(Cells, ShortGlyphDataIsNeverRead)
{
    t_Font font = testFont();
    font.Data.resize(66 * 64 - 1);  // glyph 65 lacks its last byte
    openText(0, 24, 10, 4, font);
    const std::vector<uint8_t> before = block(0);
    t_PrintSymbol(0, 'A', 0xC0, 1, 1);
    EXPECT_EQ(block(0), before);
    EXPECT_EQ(charat(0, 1, 1), 'A');
    t_PrintSymbol(0, '@', 0xC0, 2, 1);  // glyph 64 is complete
    EXPECT_NE(block(0), before);
}

TEST_F(Cells, Refusals)
{
    openText(0, 24, 80, 4, testFont(16, 8));  // 1280 x 32 pixels
    struct Case {
        uint8_t window;
        int64_t column, line;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {0, 80, 4, {}},
        {0, 81, 1, {"t_PrintSymbol: Window #0 illegal coordinates (x = 81, y = 1)."}},
        {0, 1, 5, {"t_PrintSymbol: Window #0 illegal coordinates (x = 1, y = 5)."}},
        {0, 0, 1, {"t_PrintSymbol: Window #0 illegal coordinates (x = 0, y = 1)."}},
        {0, 1, -5, {"t_PrintSymbol: Window #0 illegal coordinates (x = 1, y = -5)."}},
        {0, INT64_MAX, 1, {"t_PrintSymbol: Window #0 illegal coordinates (x = 9223372036854775807, y = 1)."}},
        {3, 1, 1, {"t_PrintSymbol: Window #3 not initialized."}},
        {8, 1, 1, {"t_PrintSymbol: Window is not a graphic window."}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        t_PrintSymbol(c.window, 'A', 0xC0, c.column, c.line);
        EXPECT_EQ(ownLines(log), c.log) << c.column << "," << c.line;
    }
    EXPECT_EQ(charat(0, 80, 4), 'A');
    // A window without glyph data.
    win(0).Font.Data.clear();
    LogCapture log;
    t_PrintSymbol(0, 'A', 0xC0, 1, 1);
    EXPECT_EQ(ownLines(log), std::vector<std::string>{"t_PrintSymbol: Window #0 not initialized."});
}

TEST_F(Cells, FontsOfAnotherFormatAreRecordedWithAMessage)
{
    openText(0, 24, 10, 4);
    const std::vector<uint8_t> before = block(0);
    struct Case {
        int64_t format;
        const char* message;
    };
    const Case cases[] = {
        {0, "t_PrintSymbol: Font format must be uncompressed grey for text-printing."},
        {100, "t_PrintSymbol: Font format must be uncompressed grey for text-printing."},
        {102, "t_PrintSymbol: Font format must be uncompressed grey for text-printing."},
        {1, "t_PrintSymbol: Illegal font format."},
        {3, "t_PrintSymbol: Illegal font format."},
    };
    for (const Case& c : cases) {
        win(0).Font.Format = c.format;
        LogCapture log;
        t_PrintSymbol(0, 'x', 0xC0, 1, 1);
        t_PrintSymbol(0, 'y', 0xC0, 2, 1);
        EXPECT_EQ(ownLines(log), (std::vector<std::string>{c.message, c.message}));
        EXPECT_EQ(charat(0, 1, 1), 'x');
        EXPECT_EQ(charat(0, 2, 1), 'y');
        EXPECT_EQ(block(0), before);
    }
}

TEST_F(Cells, CellsBeyondTheGridAreDrawnButNotRecorded)
{
    // After a smaller font, cells right of TextWidth still lie inside the
    // pixels; recording them would overwrite the next line's cells.
    openText(0, 24, 4, 4, testFont(8, 8));
    win(0).Font = testFont(4, 8);
    LogCapture log;
    t_PrintSymbol(0, 'Z', 0xC0, 5, 1);
    EXPECT_TRUE(ownLines(log).empty());
    EXPECT_EQ(lineText(0, 2), "    ");
    EXPECT_EQ(lineText(0, 1), "    ");
}

}  // namespace

namespace {

// Clearing to the end of a line prints the space in every cell from the
// cursor on. Whether it goes in one pass over the pixel rows (a flat space
// glyph in 24-bit pixels) or cell by cell, the pixels, the untouched
// neighbours and the recorded cells are those of the reference renderer.
TEST_F(Cells, ClearingToTheLineEndMatchesTheReferenceInEveryWay)
{
    struct Case {
        const char* what;
        int64_t depth, fontWidth, column;
        bool inverse, dottedSpace, onePass;
    };
    const Case cases[] = {
        {"24 bits, whole line", 24, 8, 1, false, false, true},
        {"24 bits, from the middle, odd cell width (unaligned rows)", 24, 5, 4, false, false, true},
        {"24 bits, inverse", 24, 7, 2, true, false, true},
        {"24 bits, a space with ink in it", 24, 8, 1, false, true, false},
        {"32 bits", 32, 8, 3, false, false, false},
        {"4 bits", 4, 5, 2, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t_Font font = testFont(c.fontWidth, 6);
        if (c.dottedSpace) font.Data[static_cast<size_t>(32 * c.fontWidth * 6 + 9)] = 200;
        openText(1, c.depth, 12, 20, font);
        win(1).TextInverse = c.inverse;
        std::vector<uint8_t> b = block(1);
        for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 131 + 7);
        setBlock(1, b);
        win(1).TextColor = 0x3A;
        win(1).TextHpos = c.column;
        win(1).TextVpos = 2;
        const int ink = c.inverse ? 0x0A : 0x03, paper = c.inverse ? 0x03 : 0x0A;
        for (int64_t col = c.column; col <= 12; ++col) referenceCell(b, win(1), font, 32, ink, paper, col, 2);
        EXPECT_EQ(textcells::printblanks(1, 0x3A, c.column, 12, 2), c.onePass);
        t_ClearEndOfLine(1);
        EXPECT_EQ(block(1), b);
        for (int64_t col = c.column; col <= 12; ++col) {
            EXPECT_EQ(charat(1, col, 2), 32);
            EXPECT_EQ(colorat(1, col, 2), paper + 16 * ink);
        }
    }
}

// A run that reaches past the window's last column is never drawn in one
// pass: the cell-by-cell path gives each refused cell its message.
TEST_F(Cells, BlanksBeyondTheWindowAreLeftToTheCellByCellPath)
{
    openText(1, 24, 12, 20);
    EXPECT_FALSE(textcells::printblanks(1, 0x3A, 1, 13, 2));
    EXPECT_FALSE(textcells::printblanks(1, 0x3A, 0, 12, 2));
    EXPECT_FALSE(textcells::printblanks(1, 0x3A, 1, 12, 21));
    EXPECT_TRUE(textcells::printblanks(1, 0x3A, 1, 12, 20));
}

}  // namespace

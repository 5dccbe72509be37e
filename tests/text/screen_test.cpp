// Cursor display, inverting cells, reading the screen back, waiting for a
// key and the banner.

#include <gtest/gtest.h>

#include "text/output.h"
#include "text/screen.h"
#include "text_fixture.h"
#include "windows/runtime.h"

namespace {

using Screen = TextWindowTest;

// The keys are queued beforehand, so no wait has to draw the cursor and the window's bytes stay
// the same. Code 0xE4 comes back as its two UTF-8 bytes, C3 A4.
TEST_F(Screen, WaitKeyTakesAQueuedKeyWithoutShowingTheCursor)
{
    openText(0, 24, 10, 4);
    queueKeys({'q', -5, 0xE4});
    const std::vector<uint8_t> before = block(0);
    EXPECT_EQ(t_WaitKey(0), "q");
    EXPECT_EQ(t_QueueCurrent(t_EventQueue).Value, 'q');
    EXPECT_EQ(t_WaitKey(0), "\xC3\xA4");  // the negative value is skipped
    EXPECT_EQ(block(0), before);
    EXPECT_EQ(win(0).TextCursorLevel, 0);
    EXPECT_FALSE(t_QueuePending(t_EventQueue));
    // 0x110000 is one past the last Unicode code point, 0x10FFFF, and yields a string of one NUL
    // byte. The expectation uses the count constructor because a plain "\0" literal would make an
    // empty string.
    queueKeys({0x110000});
    EXPECT_EQ(t_WaitKey(0), std::string(1, '\0'));
}

// The cursor level is a counter, and the cells change only when it passes between 0 and 1. Here it
// runs 0, 1, 2, 1, 0, -1, 0, 1, so the second switch-on and the first switch-off leave the block
// as it was.
TEST_F(Screen, CursorLevelsDrawOnceAndRemoveOnce)
{
    openText(0, 24, 10, 4);
    t_Print(0, std::string("ab"));
    t_Htab(0, 2);
    const std::vector<uint8_t> normal = block(0);
    const uint8_t colour = colorat(0, 2, 1);
    t_CursorOn(0);
    const std::vector<uint8_t> shown = block(0);
    EXPECT_NE(shown, normal);
    EXPECT_EQ(colorat(0, 2, 1), 0x0C);
    t_CursorOn(0);
    EXPECT_EQ(block(0), shown);
    t_CursorOff(0);
    EXPECT_EQ(block(0), shown);
    t_CursorOff(0);
    EXPECT_EQ(block(0), normal);
    EXPECT_EQ(colorat(0, 2, 1), colour);
    // Below 0 the cursor shows only after coming back to 0 and rising again.
    t_CursorOff(0);
    EXPECT_EQ(win(0).TextCursorLevel, -1);
    t_CursorOn(0);
    EXPECT_EQ(block(0), normal);
    t_CursorOn(0);
    EXPECT_EQ(block(0), shown);
}

TEST_F(Screen, InvertRect)
{
    openText(0, 24, 10, 4);
    t_Print(0, std::string("0123456789abcdefghij"));
    t_Color(0, 3);
    t_Print(0, std::string("ABCDE"));
    const std::vector<uint8_t> before = block(0);
    struct Case {
        int64_t c1, l1, c2, l2;
    };
    const Case refused[] = {{3, 1, 2, 1}, {1, 1, 10, 5}, {0, 1, 2, 2}, {1, 0, 2, 2}, {2, 3, 11, 3}, {1, 2, 1, 1}};
    for (const Case& r : refused) {
        t_InvertRect(0, r.c1, r.l1, r.c2, r.l2);
        EXPECT_EQ(block(0), before);
    }
    t_InvertRect(0, 2, 1, 4, 3);
    EXPECT_NE(block(0), before);
    EXPECT_EQ(colorat(0, 2, 1), 0x0C);
    EXPECT_EQ(colorat(0, 4, 3), 0x03);
    // Column 5 lies just outside the right edge, so it keeps 0x30 while column 4 has its halves
    // swapped to 0x03.
    EXPECT_EQ(colorat(0, 5, 3), 0x30);
    EXPECT_FALSE(win(0).TextInverse);
    t_InvertRect(0, 2, 1, 4, 3);
    EXPECT_EQ(block(0), before);
    EXPECT_EQ(colorat(0, 2, 1), 0xC0);
}

TEST_F(Screen, RedirectedOutputShowsNoCursor)
{
    openText(0, 24, 10, 4);
    LogCapture updateProcess;  // keeps log lines of other threads off standard output
    t_RedirectOutput(0, 2);
    testing::internal::CaptureStdout();
    t_CursorOn(0);
    t_CursorOff(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(Screen, GetScreen)
{
    openText(0, 24, 80, 25);
    t_CursorHome(0);
    t_ClearEndOfWindow(0);
    t_Print(0, std::string("AB"));
    EXPECT_EQ(t_GetScreen(0, "\r"), "AB");
    // An empty separator returns the bare character grid: 80 x 25 = 2000 characters with the
    // trailing spaces kept, whereas CR above drops them along with the empty lines at the end.
    const std::string all = t_GetScreen(0, "");
    EXPECT_EQ(all.size(), 2000u);
    EXPECT_EQ(all, "AB" + std::string(1998, ' '));
    // Latin-1 codes come back as their characters; inner empty lines stay,
    // and any separator is cut at CR.
    t_Vtab(0, 3);
    t_Htab(0, 1);
    t_Print(0, ByteArray{0xE4, 'x', ' ', 'y'});
    EXPECT_EQ(t_GetScreen(0, "\r"), "AB\r\r\xC3\xA4x y");
    // With CR LF every line keeps its LF, so no piece is empty and all 25
    // lines stay.
    std::string crlf = "AB\r\n\r\n\xC3\xA4x y";
    // The text above has two line ends; 23 more make 25, one for each line including the last.
    for (int i = 0; i < 23; ++i) crlf += "\r\n";
    EXPECT_EQ(t_GetScreen(0, "\r\n"), crlf);
    // A separator that is no UTF-8 is read byte for byte as Latin-1.
    EXPECT_EQ(t_GetScreen(0, "\r\xFF").substr(0, 5), "AB\r\xC3\xBF");
    LogCapture log;
    EXPECT_EQ(t_GetScreen(8, "\r"), "");
    EXPECT_EQ(ownLines(log), std::vector<std::string>{"t_GetScreen: Window is not a graphic window."});
}

// Saves the program's global parameters before each test and puts them back afterwards, since they
// outlive the test and would otherwise leak into later ones. TearDown runs even when an assertion
// ends the test early.
class Banner : public TextWindowTest {
protected:
    void SetUp() override
    {
        TextWindowTest::SetUp();
        name_ = t_param_programName;
        title_ = t_param_programTitle;
        notice_ = t_param_programNotice;
        version_ = t_param_programVersion.load();
        professional_ = t_param_professional.load();
    }
    void TearDown() override
    {
        t_param_programName = name_;
        t_param_programTitle = title_;
        t_param_programNotice = notice_;
        t_param_programVersion = version_;
        t_param_professional = professional_;
        TextWindowTest::TearDown();
    }
    std::string name_, title_, notice_;
    int64_t version_ = 0;
    bool professional_ = false;
};

TEST_F(Banner, FramedBoxInAnEightyColumnWindow)
{
    openText(0, 24, 80, 12);
    t_param_programName = "Pictoframe";
    t_param_programTitle = "Rasterbench";
    t_param_programNotice = "(c) Test";
    // The version counts hundredths, so 123 prints as 1.23.
    t_param_programVersion = 123;
    t_param_professional = false;
    t_Banner(0);
    const std::string stars(80, '*');
    const std::string side = std::string(10, '*') + std::string(60, ' ') + std::string(10, '*');
    const std::string first = "P i c t o f r a m e   1.23";  // 26 characters, from column 40 - 13 = 27
    const std::string second = "Rasterbench (c) Test";       // 20 characters, from column 40 - 10 = 30
    std::string line3 = side, line5 = side;
    line3.replace(26, first.size(), first);
    line5.replace(29, second.size(), second);
    const std::vector<std::string> expected = {stars, side, line3, side, line5, side, stars};
    for (int64_t l = 1; l <= 7; ++l) EXPECT_EQ(lineText(0, l), expected[l - 1]) << "line " << l;
    EXPECT_EQ(lineText(0, 8), std::string(80, ' '));
    EXPECT_EQ(win(0).TextHpos, 1);
    EXPECT_EQ(win(0).TextVpos, 8);
    // Not professional: drawn in inverse, and inverse is off again afterwards.
    EXPECT_EQ(colorat(0, 1, 1), 0x0C);
    EXPECT_EQ(colorat(0, 30, 5), 0x0C);
    EXPECT_FALSE(win(0).TextInverse);
}

TEST_F(Banner, ProfessionalEditionInNormalVideo)
{
    openText(0, 24, 80, 12);
    t_param_programName = "PF";
    t_param_programVersion = 100;
    t_param_professional = true;
    t_Banner(0);
    const std::string first = "P F   1.00   P r o f e s s i o n a l";
    const std::string line3 = lineText(0, 3);
    EXPECT_EQ(line3.substr(40 - first.size() / 2 - 1, first.size()), first);
    EXPECT_EQ(colorat(0, 1, 1), 0xC0);
}

}  // namespace

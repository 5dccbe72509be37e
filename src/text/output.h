#pragma once
// Text output and cursor: printing with automatic wrap and scroll, display
// modes, control characters and escape commands, cursor movement,
// tabulation, clearing, scrolling, attributes and output redirection. All
// operations take the window number 0 ... 7 first and work on that window's
// record; every character ends in t_PrintSymbol (text/cells.h).
//
// Display modes (TextDisplayMode): 0 none; 1 codes 32..127 + 128; 2 codes
// 64..95 - 64 and 96..127 + 32; 3 control characters shown as c + 64 in
// inverse; 4 control characters shown as c + 64 and characters above 255 as
// "?", both in ink colour 1; 99 the next character is an escape command.

#include <cstdint>
#include <string>

#include "records/font.h"
#include "tools/bytes.h"

// Prints a text character by character (Unicode scalars); control
// characters 0 ... 31 are executed in display modes below 3.
void t_Print(uint8_t window, const std::string& text);
// Prints bytes as character codes 0 ... 255.
void t_Print(uint8_t window, const ByteArray& bytes);
// Prints one character through the display mode, without executing control
// characters and without the pause check.
void t_PrintChar(uint8_t window, uint8_t code);
// Prints count spaces (nothing for a count below 1).
void t_PrintSpc(uint8_t window, int64_t count);
// Prints the fill character until the cursor reaches the column; nothing
// when the column is at or left of the cursor.
void t_PrintTab(uint8_t window, int64_t column, uint8_t fill);
// Executes a control character 7 ... 31 (others do nothing). With output
// redirected to standard output the character is written there instead.
void t_PrintControl(uint8_t window, uint32_t code);

// The display-mode translation of one code: the code to draw (none when
// HasCode is false; it may be above 255, which is drawn as "?"), and the
// inverse flag and colour byte to put back after drawing.
struct t_DisplayModeResult {
    bool HasCode = false;
    uint32_t Code = 0;
    bool Inverse = false;
    uint8_t Color = 0xF0;
};
t_DisplayModeResult t_ApplyDisplayMode(uint8_t window, uint32_t code);

// Cursor to a column of the text area (from 1), bounded by the window's
// last column; to a line 1 ... TextHeight. Out-of-range values do nothing.
void t_Htab(uint8_t window, int64_t column);
void t_Vtab(uint8_t window, int64_t line);
// The cursor column within the text area, from 1; 0 for an invalid window.
int64_t t_Hpos(uint8_t window);

void t_Cr(uint8_t window);
void t_CursorHome(uint8_t window);
void t_CursorEnd(uint8_t window);
void t_CursorUp(uint8_t window);
void t_CursorDown(uint8_t window);
void t_CursorLeft(uint8_t window);
void t_CursorRight(uint8_t window);

void t_ClearEndOfLine(uint8_t window);
void t_ClearEndOfWindow(uint8_t window);
// Scroll the text area by one line (nothing while ScrollLock is set).
void t_ScrollUp(uint8_t window);
void t_ScrollDown(uint8_t window);

void t_Inverse(uint8_t window);
void t_Normal(uint8_t window);
void t_Reverse(uint8_t window);
// Ink colour (index modulo 16) of the next characters; also the window's
// drawing colour RGBColor.
void t_Color(uint8_t window, int64_t colour);
// 0 discard, 1 window, 2 standard output; stored unchecked.
void t_RedirectOutput(uint8_t window, int64_t mode);
// Makes the font the window's Font; sizes, text area and text memory stay.
void t_WindowFont(uint8_t window, const t_Font& font);

// The Ctrl-S pause: when the last queued key is Ctrl-S (19), empties the key
// queue and sleeps until a key or menu event arrives; a key that resumes is
// taken out (consumed). Called by t_Print.
void t_PauseCheck();

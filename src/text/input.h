#pragma once
// Line input: a prompt, a default answer and in-place editing with the
// keyboard until Return or Escape. The edit lives in the window record
// (InputString, InputFinished, InputMode, InputHpos, InputVpos,
// InputCursorPos, InputMaxCharacters). Lengths and positions count
// characters as a reader sees them (Unicode's extended grapheme clusters:
// "e" with a combining accent is one character, as are a flag and an emoji
// sequence); cursor moves, deletes and the maximum step over whole
// characters, and every character of the answer takes one cell on the
// screen (shown as its composed form's first code point).
//
// Input modes: 2 integer (digits, "-" at position 0); 3 decimal number
// (digits, one "," typed as "." or ",", one "e", "-" at position 0 or after
// the "e"); 4 range (digits, one "-" not at position 0); 0, 1 and others
// every code but 0 (1 also lets the numeric entry produce codes 1 ... 31).

#include <cstdint>
#include <string>

// Prints the prompt, shows the default answer and, unless noWait is set,
// edits until Return or Escape; returns the answer (empty after Escape).
// With noWait it only sets the edit up and returns the default answer.
std::string t_InputForm(uint8_t window, const std::string& prompt, const std::string& defaultAnswer, bool noWait,
                        int64_t mode, int64_t maxCharacters);
// Applies one key code (a key event's Value or a control code) to the edit.
void t_InputEdit(uint8_t window, int64_t key);
// Inserts one character at the edit position, if the mode, the maximum and
// the right edge of the text area allow it.
void t_InputInsert(uint8_t window, int64_t code);

// The copy conversion: every ESC, hexadecimal digits, GS sequence becomes
// the character of that code point (U+0000 for an empty sequence or a value
// that is no scalar). An ESC that no GS follows after its digits stays as it
// is, and so do the digits.
std::string t_InputDecodeEscapes(const std::string& text);

#include <cstdint>
#include <string>

#include "events/event.h"
#include "handlers/handlers.h"
#include "events/queues.h"
#include "text/output.h"
#include "tools/clock.h"
#include "tools/utf8.h"

namespace {

// When a row of the key-code table applies.
enum class When {
    Char,           // the key reports the character `ch`
    NoChars,        // the key reports no characters (a dead key)
    NoCharsOption,  // no characters, Option held
    CharOption,     // the character `ch`, Option held
    NoCharsShift,   // no characters, Shift held (row before NoChars)
    Always,
    Option,           // Option held
    ControlNoOption,  // Control held, Option not
};

// What a row gives: a character code (with the cursor-key mark), or for
// Control-keypad 7, 8, 9 a new output redirection of the window.
struct KeyRule {
    int64_t code;
    When when;
    char32_t ch;
    int64_t value;
    bool cursor = false;
    int64_t redirect = -1;  // >= 0: t_RedirectOutput with this mode, no event
};

// The key-code table, keyed by the desktop's hardware key codes (the key
// named is the one on a US layout). The rows of one key are tried in order.
// The characters are those a German layout reports with Option; the values
// are the codes of the upper half of the system's character set.
const KeyRule kKeyTable[] = {
    {0, When::Char, 0x00E5, 176},       // A: å
    {1, When::Char, 0x201A, 168},       // S: ‚
    {2, When::Char, 0x2202, 173},       // D: ∂
    {3, When::Char, 0x0192, 130},       // F: ƒ
    {4, When::Char, 0x00AA, 131},       // H: ª
    {7, When::Char, 0x2248, 132},       // X: ≈
    {9, When::Char, 0x221A, 253},       // V: √
    {10, When::NoChars, 0, 94},         // left of 1 (ISO): "^"
    {11, When::Char, 0x222B, 222},      // B: ∫
    {13, When::Char, 0x2211, 221},      // W: ∑
    {14, When::Char, 0x20AC, 164},      // E: €
    {16, When::Char, 0x03A9, 128},      // Y: Ω
    {17, When::Char, 0x2020, 189},      // T: †
    {19, When::Char, 0x201C, 163},      // 2: “
    {24, When::NoCharsShift, 0, 96},    // =: "`" with Shift
    {24, When::NoChars, 0, 180},        //    acute accent without
    {27, When::Char, 0x00BF, 166},      // -: ¿
    {29, When::Char, 0x2260, 172},      // 0: ≠
    {32, When::NoChars, 0, 175},        // U
    {33, When::Char, 0x2022, 184},      // [: •
    {34, When::Char, 0x2044, 129},      // I: ⁄
    {35, When::Char, 0x03C0, 240},      // P: π
    {35, When::Char, 0x220F, 208},      //    ∏
    {37, When::CharOption, 0x000C, 0},  // L: form feed with Option
    {38, When::Char, 0x00BA, 183},      // J: º
    {40, When::Char, 0x2206, 254},      // K: ∆
    {41, When::Char, 0x0153, 190},      // ;: œ
    {42, When::Char, 0x2018, 180},      // \: ‘
    {43, When::Char, 0x221E, 255},      // ,: ∞
    {44, When::Char, 0x2013, 154},      // /: –
    {45, When::NoCharsOption, 0, 126},  // N: "~" with Option
    {47, When::Char, 0x2026, 191},      // .: …
    {48, When::Char, 0x0019, 20},       // Shift-Tab
    {50, When::Char, 0x2264, 197},      // left of Z (ISO): ≤
    {50, When::Char, 0x2265, 198},      //                  ≥
    {51, When::Always, 0, 127},         // Delete
    {71, When::Always, 0, 27},          // keypad Clear
    {76, When::Always, 0, 13},          // keypad Enter
    {82, When::Option, 0, 216},         // keypad 0 ... 6 with Option
    {83, When::Option, 0, 185},
    {84, When::Option, 0, 178},
    {85, When::Option, 0, 179},
    {86, When::Option, 0, 170},
    {87, When::Option, 0, 215},
    {88, When::Option, 0, 186},
    {89, When::Option, 0, 229},  // keypad 7, 8, 9 with Option
    {91, When::Option, 0, 230},
    {92, When::Option, 0, 188},
    {89, When::ControlNoOption, 0, 0, false, 0},  // Control: discard output
    {91, When::ControlNoOption, 0, 0, false, 2},  //          standard output
    {92, When::ControlNoOption, 0, 0, false, 1},  //          the window
    {115, When::Always, 0, 2, true},              // Home
    {116, When::Always, 0, 18, true},             // Page Up
    {117, When::Always, 0, 7},                    // Forward Delete
    {119, When::Always, 0, 5, true},              // End
    {121, When::Always, 0, 3, true},              // Page Down
    {123, When::Always, 0, 8, true},              // Left
    {124, When::Always, 0, 21, true},             // Right
    {125, When::Always, 0, 10, true},             // Down
    {126, When::Always, 0, 11, true},             // Up
};

bool applies(const KeyRule& r, bool noChars, char32_t c, uint64_t mods)
{
    const bool option = mods & kPlatformModOption;
    switch (r.when) {
    case When::Char: return !noChars && c == r.ch;
    case When::NoChars: return noChars;
    case When::NoCharsOption: return noChars && option;
    case When::CharOption: return !noChars && c == r.ch && option;
    case When::NoCharsShift: return noChars && (mods & kPlatformModShift);
    case When::Always: return true;
    case When::Option: return option;
    case When::ControlNoOption: return (mods & kPlatformModControl) && !option;
    }
    return false;
}

// The platform reports its function keys (F1 and up, and the other special
// keys) as characters of this private-use range; F1 is its first.
constexpr char32_t kFirstFunctionKey = 0xF704;
constexpr char32_t kLastFunctionKey = 0xF8FF;

}  // namespace

void t_KeyEventHandler(uint8_t window, const PlatformKeyEvent& event)
{
    const int64_t keyCode = event.KeyCode;
    const uint64_t mods = event.ModifierFlags;
    const int64_t now = absolutemilliseconds();
    const bool noChars = event.Characters.empty();
    char32_t c = 0;
    if (!noChars) {
        size_t len = 0;
        c = utf8::decodeat(event.Characters, 0, len);
    }
    t_SetModifiersDown(mods);

    bool decided = false, queue = true, cursor = false, function = false;
    int64_t value = 0;
    if (keyCode >= 0 && keyCode < 127) {
        for (const KeyRule& r : kKeyTable) {
            if (r.code != keyCode || !applies(r, noChars, c, mods)) continue;
            decided = true;
            if (r.redirect >= 0) {
                t_RedirectOutput(window, r.redirect);
                queue = false;
            } else {
                value = r.value;
                cursor = r.cursor;
            }
            break;
        }
    }
    if (!decided) {
        if (c <= 255) {
            value = c;
        } else if (c >= kFirstFunctionKey && c <= kLastFunctionKey) {
            value = static_cast<int64_t>(c) - 0xF683;  // F1 = 129
            function = true;
        } else {
            // Characters above the 8-bit set have no code here. (Characters
            // beyond the private-use range, such as emoji, are no function
            // keys either and are dropped alike.)
            queue = false;
        }
    }

    if (queue) {
        t_Event e;
        e.Kind = t_KeyEventKind;
        e.Index = keyCode;
        e.Description = event.Characters;
        e.Value = value;
        t_EventSetOrigin(e, window, now, mods);
        e.FnPressed = mods & kPlatformModFunction;
        e.CursorKeyPressed = cursor;
        e.FunctionKeyPressed = function;
        t_QueueAppend(t_EventQueue, e);
    }
    t_QueueRecompute(t_EventQueue);
}

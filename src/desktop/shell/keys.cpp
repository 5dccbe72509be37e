#include "desktop/shell/keys.h"

#include <QKeySequence>

namespace {

// Key codes of the runtime's key table.
constexpr int kReturn = 36, kTab = 48, kSpace = 49, kDelete = 51, kEscape = 53, kHelp = 114;
constexpr int kHome = 115, kPageUp = 116, kForwardDelete = 117, kEnd = 119, kPageDown = 121;
constexpr int kLeft = 123, kRight = 124, kDown = 125, kUp = 126;
constexpr int kKeypadClear = 71, kKeypadEnter = 76;
// F1 ... F12.
constexpr int kFunctionKeys[12] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111};
// Letters A ... Z.
constexpr int kLetters[26] = {0,  11, 8,  2,  14, 3, 5,  4,  34, 38, 40, 37, 46,
                              45, 31, 35, 12, 15, 1, 17, 32, 9,  13, 7,  16, 6};
// Digits 0 ... 9 of the main block and of the keypad.
constexpr int kDigits[10] = {29, 18, 19, 20, 21, 23, 22, 26, 28, 25};
constexpr int kKeypadDigits[10] = {82, 83, 84, 85, 86, 87, 88, 89, 91, 92};

// Physical keys: evdev code -> key code. The key left of 1 (evdev 41) and
// the extra key left of Z on ISO keyboards (evdev 86) get the codes of the
// corresponding keys of an ISO keyboard, 10 and 50.
int fromEvdev(int code)
{
    static const int table[] = {
        // 0 ... 15: -, Esc, 1 ... 0, -, =, Backspace, Tab
        -1, kEscape, 18, 19, 20, 21, 23, 22, 26, 28, 25, 29, 27, 24, kDelete, kTab,
        // 16 ... 31: Q W E R T Y U I O P [ ] Return LCtrl A S
        12, 13, 14, 15, 17, 16, 32, 34, 31, 35, 33, 30, kReturn, -1, 0, 1,
        // 32 ... 47: D F G H J K L ; ' ` LShift \ Z X C V
        2, 3, 5, 4, 38, 40, 37, 41, 39, 10, -1, 42, 6, 7, 8, 9,
        // 48 ... 63: B N M , . / RShift KP* LAlt Space Caps F1 F2 F3 F4 F5
        11, 45, 46, 43, 47, 44, -1, 67, -1, kSpace, -1, 122, 120, 99, 118, 96,
        // 64 ... 79: F6 F7 F8 F9 F10 NumLock ScrollLock KP7 KP8 KP9 KP- KP4 KP5 KP6 KP+ KP1
        97, 98, 100, 101, 109, kKeypadClear, -1, 89, 91, 92, 78, 86, 87, 88, 69, 83,
        // 80 ... 95: KP2 KP3 KP0 KP. - - 102nd F11 F12 ...
        84, 85, 82, 65, -1, -1, 50, 103, 111, -1, -1, -1, -1, -1, -1, -1,
        // 96 ... 111: KPEnter RCtrl KP/ SysRq RAlt LineFeed Home Up PgUp Left Right End Down PgDn Insert Delete
        kKeypadEnter, -1, 75, -1, -1, -1, kHome, kUp, kPageUp, kLeft, kRight, kEnd, kDown, kPageDown, kHelp,
        kForwardDelete,
        // 112 ... 117: macro, mute, volume down, volume up, power, KP=
        -1, -1, -1, -1, -1, 81};
    if (code < 0 || code >= static_cast<int>(sizeof(table) / sizeof(table[0]))) return -1;
    return table[code];
}

int fromQtKey(int key, bool keypad)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return kLetters[key - Qt::Key_A];
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? kKeypadDigits[key - Qt::Key_0] : kDigits[key - Qt::Key_0];
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return kFunctionKeys[key - Qt::Key_F1];
    switch (key) {
    case Qt::Key_Return: return kReturn;
    case Qt::Key_Enter: return kKeypadEnter;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return kTab;
    case Qt::Key_Space: return kSpace;
    case Qt::Key_Backspace: return kDelete;
    case Qt::Key_Escape: return kEscape;
    case Qt::Key_Delete: return kForwardDelete;
    case Qt::Key_Insert:
    case Qt::Key_Help: return kHelp;
    case Qt::Key_Home: return kHome;
    case Qt::Key_End: return kEnd;
    case Qt::Key_PageUp: return kPageUp;
    case Qt::Key_PageDown: return kPageDown;
    case Qt::Key_Left: return kLeft;
    case Qt::Key_Right: return kRight;
    case Qt::Key_Up: return kUp;
    case Qt::Key_Down: return kDown;
    case Qt::Key_Clear: return kKeypadClear;
    case Qt::Key_Minus: return keypad ? 78 : 27;
    case Qt::Key_Plus: return keypad ? 69 : 24;
    case Qt::Key_Equal: return keypad ? 81 : 24;
    case Qt::Key_Asterisk: return keypad ? 67 : 28;
    case Qt::Key_Slash: return keypad ? 75 : 44;
    case Qt::Key_Period: return keypad ? 65 : 47;
    case Qt::Key_Comma: return 43;
    case Qt::Key_Semicolon: return 41;
    case Qt::Key_Apostrophe: return 39;
    case Qt::Key_BracketLeft: return 33;
    case Qt::Key_BracketRight: return 30;
    case Qt::Key_Backslash: return 42;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiCircum:
    case Qt::Key_Dead_Circumflex: return 10;
    case Qt::Key_Less:
    case Qt::Key_Greater: return 50;
    case Qt::Key_Dead_Acute:
    case Qt::Key_Dead_Grave: return 24;
    default: return -1;
    }
}

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch: return true;
    default: return false;
    }
}

// The character the classic desktop reports for keys that type none on
// Linux: the cursor, paging and function keys have private-use characters
// (F1 is U+F704), Shift-Tab types U+0019 and Backspace DEL.
QString characterOf(int keyCode, bool shift, const QString& text)
{
    switch (keyCode) {
    case kUp: return QString(QChar(0xF700));
    case kDown: return QString(QChar(0xF701));
    case kLeft: return QString(QChar(0xF702));
    case kRight: return QString(QChar(0xF703));
    case kForwardDelete: return QString(QChar(0xF728));
    case kHome: return QString(QChar(0xF729));
    case kEnd: return QString(QChar(0xF72B));
    case kPageUp: return QString(QChar(0xF72C));
    case kPageDown: return QString(QChar(0xF72D));
    case kDelete: return QString(QChar(0x7F));
    case kKeypadEnter: return QString(QChar(0x03));
    case kTab: return shift ? QString(QChar(0x19)) : QString(QChar('\t'));
    default: break;
    }
    for (int i = 0; i < 12; ++i) {
        if (kFunctionKeys[i] == keyCode) return QString(QChar(0xF704 + i));
    }
    return text;
}

}  // namespace

uint64_t TranslateModifiers(Qt::KeyboardModifiers m)
{
    uint64_t flags = 0;
    if (m & Qt::ShiftModifier) flags |= kPlatformModShift;
    if (m & Qt::ControlModifier) flags |= kPlatformModControl;
    if (m & (Qt::AltModifier | Qt::GroupSwitchModifier)) flags |= kPlatformModOption;
    if (m & Qt::MetaModifier) flags |= kPlatformModCommand;
    if (m & Qt::KeypadModifier) flags |= kPlatformModNumericPad;
    return flags;
}

std::optional<PlatformKeyEvent> TranslateKey(int qtKey, Qt::KeyboardModifiers modifiers, uint32_t nativeScanCode,
                                             const QString& text)
{
    if (isModifierKey(qtKey)) return std::nullopt;
    int code = -1;
    if (nativeScanCode >= 8 && nativeScanCode < 256) code = fromEvdev(static_cast<int>(nativeScanCode) - 8);
    if (code < 0) code = fromQtKey(qtKey, (modifiers & Qt::KeypadModifier) != 0);
    // Keys without a code of their own keep a code outside the table (127
    // and up are decided by the character alone); those that type nothing
    // either are not passed on.
    if (code < 0) {
        if (text.isEmpty()) return std::nullopt;
        code = 127;
    }
    PlatformKeyEvent event;
    event.KeyCode = code;
    event.ModifierFlags = TranslateModifiers(modifiers);
    if (code == kTab && qtKey == Qt::Key_Backtab) event.ModifierFlags |= kPlatformModShift;
    if (code >= 123 && code <= 126) event.ModifierFlags |= kPlatformModNumericPad | kPlatformModFunction;
    if (code == kHome || code == kEnd || code == kPageUp || code == kPageDown || code == kForwardDelete ||
        code == kHelp) {
        event.ModifierFlags |= kPlatformModFunction;
    }
    const bool shift = (event.ModifierFlags & kPlatformModShift) != 0;
    event.Characters = characterOf(code, shift, text).toUtf8().toStdString();
    return event;
}

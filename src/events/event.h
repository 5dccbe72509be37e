#pragma once
// The records through which input reaches the program thread.

#include <cstdint>
#include <string>

inline constexpr int64_t t_KeyEventKind = 1;
inline constexpr int64_t t_MouseEventKind = 2;
inline constexpr int64_t t_MenuEventKind = 3;
inline constexpr int64_t t_FileEventKind = 4;

// A key press (Kind 1), mouse click (Kind 2) or opened file (Kind 4). A
// fresh record has every number 0, every Boolean false, empty Description.
struct t_Event {
    int64_t Kind = 0;
    int64_t Index = 0;        // key code; mouse: pressed buttons; file: 0
    std::string Description;  // key: the characters; file: the full path
    int64_t Value = 0;        // key: character code; file: 1 file, 2 folder, 0 nothing
    int64_t WindowX = 0;      // mouse: x in the window, from the left
    int64_t WindowY = 0;      // mouse: y in the window, from the bottom
    int64_t ClickX = 0;       // mouse: pixel column, -1 left, -2 right of the drawing area
    int64_t ClickY = 0;       // mouse: pixel row from the top, -1 above, -2 below
    int64_t Mods = 0;         // modifier flags >> 16, low 16 bits
    uint8_t Window = 0;       // window number
    int64_t Time = 0;         // ms of absolute time when the event arrived
    bool CloseBox = false;
    bool CapsLockPressed = false;
    bool ShiftPressed = false;
    bool ControlPressed = false;
    bool OptionPressed = false;
    bool CommandPressed = false;
    bool NumericPadPressed = false;
    bool HelpPressed = false;
    bool FnPressed = false;  // key events: modifier bit 23
    bool CursorKeyPressed = false;
    bool FunctionKeyPressed = false;  // key: F1 and up; mouse: modifier bit 23
};

// The choice of a menu item (Kind 3; Kind 0 for an item without a menu,
// then every other field is empty or 0).
struct t_MenuEvent {
    int64_t Kind = 0;
    std::string MenuTitle;
    std::string ItemTitle;
    std::string ItemKeyChar;
    uint64_t ItemKeyMods = 0;
    int64_t ItemKeyAsc = 0;  // scalar value of the first character of ItemKeyChar
    int64_t ItemAction = 0;  // the item's tag
    int64_t Time = 0;
};

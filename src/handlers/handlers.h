#pragma once
// The input handlers: they turn the key presses and mouse clicks of the
// program windows 0 ... 7 and every chosen menu item into event records and
// queue them for the program thread, and they carry out the runtime's own
// menu commands. The platform (the window views and the application
// delegate) calls them on the main thread with plain input records.

#include <cstdint>
#include <string>

#include "events/event.h"
#include "seam/platform.h"

// A press of the left or right button in window `window`; x and y are the
// location in the window in points, origin at its bottom left. Queues a
// mouse event when the window is set up and always starts the program's
// mouse procedure on a background thread.
void t_MouseEventHandler(uint8_t window, const PlatformMouseEvent& event, double x, double y);

// A key-down in window `window`. Queues a key event whose Value is the
// system's 8-bit character code: the key-code table first (cursor keys,
// keypad, Option combinations of a German keyboard), then the character
// itself (0 ... 255) or a function key (F1 = 129, ...). Control-keypad 7, 8
// and 9 redirect the window's text output instead.
void t_KeyEventHandler(uint8_t window, const PlatformKeyEvent& event);

// A chosen menu item. Carries out the runtime's command for the item's tag
// (window menu, copy, paste, clearing printer and console, file panels),
// queues a menu event in every case and starts the program's menu procedure
// when the runtime has no command for the tag.
void t_MenuEventHandler(const PlatformMenuItem& item);

// A click in the close box of a window: the window is hidden, not closed.
void t_MouseEventPostCloseBoxClick(uint8_t window);

// The screen text of a graphic window as the copy command puts it on the
// pasteboard: the characters 127 ... 160 replaced by plain lookalikes.
std::string t_ReplaceSpecialCharacters(const std::string& text);

// Fills the fields that key and mouse events share: the window, the time
// stamp in milliseconds, the modifier word (the platform's flags shifted
// down by 16 bits) and the Boolean of each modifier key.
void t_EventSetOrigin(t_Event& e, uint8_t window, int64_t now, uint64_t mods);

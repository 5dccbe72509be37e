#pragma once
// Translation of Qt's key events into the key records of the runtime, whose
// key table speaks in the hardware key codes of the classic desktop keyboard
// (A is 0, Return 36, the cursor keys 123 ... 126, keypad 0 is 82 and so on)
// and expects the characters that desktop reports (cursor and function keys
// as characters of the private-use range U+F700 ... U+F8FF).

#include <QString>
#include <Qt>
#include <cstdint>
#include <optional>

#include "seam/platform.h"

// The kPlatformMod* flags of Qt's modifiers: Shift, Control, Alt and AltGr
// (both stand for Option), Meta (the Super key, standing for Command) and
// the keypad flag.
uint64_t TranslateModifiers(Qt::KeyboardModifiers modifiers);

// The key record of a key press. nativeScanCode is the X11 key code (the
// evdev code + 8) when the windowing system gives one, 0 otherwise; it names
// the physical key, so Option combinations map the same on every layout.
// Without it the key code comes from Qt's logical key. None for keys that
// only change modifiers (Shift, Control, ...) and for keys the runtime has no
// code for and that type no character.
std::optional<PlatformKeyEvent> TranslateKey(int qtKey, Qt::KeyboardModifiers modifiers, uint32_t nativeScanCode,
                                             const QString& text);

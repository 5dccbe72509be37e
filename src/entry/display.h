#pragma once
// Whether the desktop can be shown, asked both by the executable's entry
// (which hands the desktop over only when it can) and by the desktop itself.

#include <cstdlib>

// True when Qt has something to show windows on: a platform named
// explicitly (offscreen, for example), an X display or a Wayland display.
// Without one, Qt would end the process with its plug-in failure text.
inline bool havedisplay()
{
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

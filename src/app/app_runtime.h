#pragma once
// The runtime operations the program calls, gathered in one place.

#include "events/event.h"
#include "events/queues.h"
#include "graphics/compression.h"
#include "graphics/convert.h"
#include "graphics/draw.h"
#include "graphics/apple2_composite.h"
#include "graphics/export_apple2.h"
#include "graphics/export_apple2_composite.h"
#include "graphics/font_from_graphic.h"
#include "graphics/graphic.h"
#include "graphics/graphic_file.h"
#include "graphics/import_apple2.h"
#include "graphics/import_bmp.h"
#include "records/palette.h"
#include "graphics/platform_image.h"
#include "graphics/print_glyphs.h"
#include "graphics/reduce.h"
#include "graphics/transform.h"
#include "codecs/picture_decode.h"
#include "seam/platform.h"
#include "printer/printer.h"
#include "records/font.h"
#include "text/font_file.h"
#include "text/input.h"
#include "text/output.h"
#include "text/screen.h"
#include "text/text_window.h"
#include "tools/budget.h"
#include "tools/checked.h"
#include "tools/clock.h"
#include "tools/dialogs.h"
#include "tools/files.h"
#include "tools/log.h"
#include "tools/numbers.h"
#include "tools/pasteboard.h"
#include "tools/strings.h"
#include "tools/tables.h"
#include "tools/utf8.h"
#include "windows/memory.h"
#include "windows/menus.h"
#include "windows/runtime.h"
#include "windows/window.h"
#include "windows/window_geometry.h"
#include "windows/window_init.h"
#include "windows/window_update.h"

// ---- adapters of the program ------------------------------------------------
// Takes the first file event out into t_CurrentFileEvent; its path.
inline bool TakeFileEvent(std::string& path)
{
    if (!t_QueuePending(t_FileEventQueue) && t_QueueLength(t_FileEventQueue) == 0) return false;
    const std::optional<t_Event> event = t_QueueTakeOut(t_FileEventQueue);
    if (!event) return false;
    path = event->Description;
    return true;
}
// Takes the first menu event out into t_CurrentMenuEvent.
inline bool TakeMenuEvent()
{
    if (!t_QueuePending(t_MenuEventQueue) && t_QueueLength(t_MenuEventQueue) == 0) return false;
    return t_QueueTakeOut(t_MenuEventQueue).has_value();
}
// The picture in a file, decoded by the platform; none when it cannot be
// read or decoded.
inline std::optional<PlatformPicture> LoadPlatformImage(const std::string& path)
{
    const ByteArray bytes = getbinaryfromfile(path);
    if (bytes.empty()) return std::nullopt;
    return platformdecodepicture(bytes);
}

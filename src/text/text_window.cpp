/*
 * Turns a font name and a size in characters into a pixel size and hands both to the overload that
 * takes a loaded font.
 */
#include "text/text_window.h"

#include "records/font.h"
#include "text/font_file.h"
#include "tools/log.h"
#include "windows/lifecycle.h"
#include "windows/memory.h"
#include "windows/window_init.h"

void t_InitWindow(uint8_t window, int64_t bitDepth, int64_t columns, int64_t lines, int64_t border,
                  const std::string& fontName)
{
    t_MemoryReady();
    t_Font font = t_LoadFontResource(fontName);
    if (font.Data.empty()) {
        kplog("t_InitWindow: Font '" + fontName + "' not found.");
        return;
    }
    // With an 8 x 16 font, 80 columns and 25 lines give 640 x 400 pixels.
    t_InitWindow(window, bitDepth, true, font.Width * columns, font.Height * lines, border, border, font, true);
}

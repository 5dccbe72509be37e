/*
 * Runs prepare, samplerows and the PNG encoder in turn; source must stay alive through encoding,
 * since the rows read from it.
 */
#include "graphics/export_png.h"

#include "codecs/png_codec.h"
#include "graphics/export_rows.h"
#include "tools/log.h"

ByteArray g_GraphicToPNG(const g_Graphic& graphic)
{
    const std::optional<exportrows::Source> source = exportrows::prepare(graphic, "g_GraphicToPNG");
    if (!source) return {};
    ByteArray png = pngencoderows(exportrows::samplerows(*source));
    if (png.empty()) kplog("g_GraphicToPNG: PNG could not be written.");
    return png;
}

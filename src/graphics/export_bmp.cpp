/*
 * Turns a graphic into BMP bytes by way of prepare and samplerows; an empty result means a refused
 * graphic or failed encoding.
 */
#include "graphics/export_bmp.h"

#include "codecs/bmp_codec.h"
#include "graphics/export_rows.h"
#include "tools/log.h"

ByteArray g_GraphicToBMP(const g_Graphic& graphic)
{
    const std::optional<exportrows::Source> source = exportrows::prepare(graphic, "g_GraphicToBMP");
    if (!source) return {};
    ByteArray bmp = bmpencoderows(exportrows::samplerows(*source));
    if (bmp.empty()) kplog("g_GraphicToBMP: Picture too large to export.");
    return bmp;
}

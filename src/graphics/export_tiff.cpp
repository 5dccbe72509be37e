/*
 * Prepares and checks the graphic first, then has the TIFF encoder read its rows from source,
 * which must stay alive through that call.
 */
#include "graphics/export_tiff.h"

#include "codecs/tiff_codec.h"
#include "graphics/export_rows.h"
#include "tools/log.h"

ByteArray g_GraphicToTIFF(const g_Graphic& graphic)
{
    const std::optional<exportrows::Source> source = exportrows::prepare(graphic, "g_GraphicToTIFF");
    if (!source) return {};
    ByteArray tiff = tiffencoderows(exportrows::samplerows(*source), TiffWriteOptions{});
    if (tiff.empty()) kplog("g_GraphicToTIFF: TIFF could not be written.");
    return tiff;
}

/*
 * Moves the decoded bitmap's pixels, report and message into a graphic result without copying the
 * pixel bytes.
 */
#include "graphics/import_bmp.h"

#include "codecs/bmp_codec.h"

g_BMPResult g_BMPToGraphic(const ByteArray& bytes, bool report, bool dump)
{
    BmpIndexedPicture picture = bmpreadindexed(bytes, report, dump);
    g_BMPResult result;
    result.Graphic = g_EmptyGraphic();
    result.Report = std::move(picture.Report);
    result.Message = std::move(picture.Message);
    // Report and Message are moved before this return, so a refusal still carries them.
    if (picture.Pixels.empty()) return result;
    g_Graphic& g = result.Graphic;
    // Any depth but 1 is taken as 16-colour.
    g.Format = picture.Bits == 1 ? g_FormatMonochrome : g_Format16Color;
    g.Width = picture.Width;
    g.Height = picture.Height;
    g.Size = picture.Width * picture.Height;
    g.ScaleWidth = 1;
    g.ScaleHeight = 1;
    g.Reserved = 0;
    g.Data = std::move(picture.Pixels);
    return result;
}

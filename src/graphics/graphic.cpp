/*
 * Builds, names and compares graphic records without decoding their pixels. The shared identifier
 * bytes go into each empty graphic, and the file reader tests a file's identifier against the same
 * bytes. Names are looked up by the whole format code, not put together from its layers, so a new
 * code needs its own case. Comparison works on the stored fields and bytes, with no layer removed
 * first.
 */
#include "graphics/graphic.h"

const ByteArray& g_GraphicIdentifier()
{
    // A function-local static is initialised once, thread-safely, on first use.
    static const ByteArray identifier = bytesof("kpgr");
    // The static outlives the call, so the reference stays valid until the program ends.
    return identifier;
}

g_Graphic g_EmptyGraphic()
{
    g_Graphic graphic;
    graphic.HeaderSize = 16;
    // Identifier has no default in the struct. Without this copy the record would be saved with
    // four zero bytes there, and loading it would fail as an invalid file type.
    graphic.Identifier = g_GraphicIdentifier();
    return graphic;
}

std::string g_FormatName(int64_t format)
{
    // Code 131 is 100 + 20 + 10 + 1: LZW over run-length over packed 16 colours. The old file
    // codes 200 and 201 have no case, as the reader turns them into 30 and 31.
    switch (format) {
    case g_FormatMonochrome: return "Monochrom (unkomprimiert)";
    case g_Format16Color: return "16 Farben (unkomprimiert)";
    case g_FormatGrey: return "Graustufen (unkomprimiert)";
    case g_FormatRGBColor: return "RGB Farben (unkomprimiert)";
    case g_FormatAGrey: return "aGraustufen (unkomprimiert)";
    case g_FormatARGBColor: return "aRGB Farben (unkomprimiert)";
    case g_FormatPackedMonochrome: return "Monochrom gepackt";
    case g_FormatPacked16Color: return "16 Farben gepackt";
    case g_FormatPackedARGBColor: return "aRGB Farben gepackt";
    case g_FormatRLEMonochrome: return "Monochrom RLE komprimiert";
    case g_FormatRLE16Color: return "16 Farben RLE komprimiert";
    case g_FormatRLEGrey: return "Graustufen RLE komprimiert";
    case g_FormatRLERGBColor: return "RGB Farben RLE komprimiert";
    case g_FormatRLEAGrey: return "aGraustufen RLE komprimiert";
    case g_FormatRLEARGBColor: return "aRGB Farben RLE komprimiert";
    case g_FormatRLEPackedMonochrome: return "Monochrom RLE komprimiert & gepackt";
    case g_FormatRLEPacked16Color: return "16 Farben RLE komprimiert & gepackt";
    case g_FormatRLEPackedARGBColor: return "aRGB Farben RLE komprimiert & gepackt";
    case g_FormatLZWMonochrome: return "Monochrom LZW komprimiert";
    case g_FormatLZW16Color: return "16 Farben LZW komprimiert";
    case g_FormatLZWGrey: return "Graustufen LZW komprimiert";
    case g_FormatLZWRGBColor: return "RGB Farben LZW komprimiert";
    case g_FormatLZWAGrey: return "aGraustufen LZW komprimiert";
    case g_FormatLZWARGBColor: return "aRGB Farben LZW komprimiert";
    case g_FormatLZWPackedMonochrome: return "Monochrom LZW komprimiert & gepackt";
    case g_FormatLZWPacked16Color: return "16 Farben LZW komprimiert & gepackt";
    case g_FormatLZWPackedARGBColor: return "aRGB Farben LZW komprimiert & gepackt";
    case g_FormatLZWRLEMonochrome: return "Monochrom LZW & RLE komprimiert";
    case g_FormatLZWRLE16Color: return "16 Farben LZW & RLE komprimiert";
    case g_FormatLZWRLEGrey: return "Graustufen LZW & RLE komprimiert";
    case g_FormatLZWRLERGBColor: return "RGB Farben LZW & RLE komprimiert";
    case g_FormatLZWRLEAGrey: return "aGraustufen LZW & RLE komprimiert";
    case g_FormatLZWRLEARGBColor: return "aRGB Farben LZW & RLE komprimiert";
    case g_FormatLZWRLEPackedMonochrome: return "Monochrom LZW & RLE komprimiert & gepackt";
    case g_FormatLZWRLEPacked16Color: return "16 Farben LZW & RLE komprimiert & gepackt";
    case g_FormatLZWRLEPackedARGBColor: return "aRGB Farben LZW & RLE komprimiert & gepackt";
    // The packed aGrey codes 14, 34, 114 and 134 have no name of their own.
    default: return "unbekannt";
    }
}

bool g_GraphicsDiffer(const g_Graphic& a, const g_Graphic& b)
{
    // Data first, as they are the likeliest to differ after a trip through
    // the compression layers and the cheapest test is their length.
    if (a.Data.size() != b.Data.size() || a.Data != b.Data) {
        return true;
    }
    // Equal Data do not make equal graphics: 2 x 3 and 3 x 2 pixels can share both the bytes and
    // Size 6. Scales are compared as stored, so 0 and 16 differ although 0 stands for 16.
    return a.HeaderSize != b.HeaderSize || a.Identifier != b.Identifier || a.Format != b.Format || a.Size != b.Size ||
           a.Width != b.Width || a.Height != b.Height || a.ScaleWidth != b.ScaleWidth ||
           a.ScaleHeight != b.ScaleHeight || a.Reserved != b.Reserved;
}

// Making fonts out of the monochrome graphic and saving graphics and fonts.

#include "app/app_internal.h"
#include "app/app_runtime.h"

using namespace rb;

void FontFromGraphic(const std::string& text, const std::function<t_Font(const g_Graphic&)>& generator)
{
    RasterbenchState& s = RasterbenchData();
    ClearText();
    Bold("Font aus Grafik erzeugen:");
    Cr();
    Cr();
    Line(text);
    s.currentFont = generator(s.monochromeGraphic);
    Cr();
    if (Present(s.currentFont)) {
        Line("Font Größe = " + Grouped(s.currentFont.Size) + " Bytes (" + std::to_string(s.currentFont.Width) + " x " +
             std::to_string(s.currentFont.Height) + " Pixel pro Zeichen).");
        Cr();
        ShowFontSheet(s.currentFont, s.currentFileName, "Font aus Grafik erzeugen");
    } else {
        Line("Aus der vorhandenen Graphic konnte kein Font erzeugt werden.");
    }
}

namespace rb {

bool WriteFile(const std::string& path, const ByteArray& bytes)
{
    if (bytes.empty() || setbinarytofile(path, bytes) != 0) return false;
    NoteWritten(path);
    return true;
}

std::string AskSave(const std::string& extension, const std::string& type, const std::string& title)
{
    const std::string proposed = filenamewithoutextension(RasterbenchData().currentFileName) + extension;
    return getsavepath(proposed, title, title, type);
}

bool ReportSave(bool written, const std::string& name, const std::string& what)
{
    if (!written) {
        Line(name + what + " konnte nicht gespeichert werden.");
        return false;
    }
    Line(name + what + " wurde erfolgreich gespeichert.");
    return true;
}

}  // namespace rb

namespace {

// The graphic file holds Width and Height in 16 bits and Size in 32 bits,
// and cuts larger values to their low bits. A picture imported from another
// format may be wider or higher than 65535 pixels (up to the decoder's 2^28
// pixels), and writing it would give a file that reads back as a different,
// broken graphic. Such a graphic is not written; the save command reports
// it like any other failed save, and the file that was there stays.
bool FitsAGraphicFile(const g_Graphic& graphic)
{
    return graphic.Width >= 0 && graphic.Width <= 65535 && graphic.Height >= 0 && graphic.Height <= 65535 &&
           graphic.Size >= 0 && graphic.Size <= 0xFFFFFFFFll;
}

// Writes the graphic file of the graphic as WriteFile writes bytes: false
// (and nothing written) when its sizes do not fit the file's fields. The
// header and the pixels go to the file one after the other, so that a large
// graphic is not copied into the file's bytes first.
bool WriteGraphicFile(const std::string& path, const g_Graphic& graphic)
{
    if (!FitsAGraphicFile(graphic)) return false;
    g_Graphic fields;
    fields.HeaderSize = graphic.HeaderSize;
    fields.Identifier = graphic.Identifier;
    fields.Format = graphic.Format;
    fields.Size = graphic.Size;
    fields.Width = graphic.Width;
    fields.Height = graphic.Height;
    fields.ScaleWidth = graphic.ScaleWidth;
    fields.ScaleHeight = graphic.ScaleHeight;
    fields.Reserved = graphic.Reserved;
    const ByteArray header = g_GraphicToFileBytes(fields);
    const std::span<const uint8_t> parts[] = {header, graphic.Data};
    if (setbinarypartstofile(path, parts) != 0) return false;
    NoteWritten(path);
    return true;
}

void Finish(const std::string& name) { SetGraphicTitles(name); }

}  // namespace

ByteArray GraphicFileBytes(const g_Graphic& graphic)
{
    if (!FitsAGraphicFile(graphic)) return {};
    return g_GraphicToFileBytes(graphic);
}

ByteArray FontFileBytes(const t_Font& font) { return t_FontToFileBytes(t_CompressFont(font)); }

ByteArray Apple2ScreenBytes(const g_Graphic& graphic, bool doubleHires, bool composite, g_Graphic& shown)
{
    if (composite) {
        // Every dot chosen for the composite monitor; the graphic described
        // is the screen's 16-colour reading.
        const ByteArray bytes =
            doubleHires ? g_Apple2DoubleHiresCompositeBytes(graphic) : g_Apple2HiresCompositeBytes(graphic);
        shown = g_ConvertApple2Data(bytes).Color;
        return bytes;
    }
    if (doubleHires) {
        shown = g_Apple2DoubleHiresColors(graphic, g_Dither::FloydSteinberg);
        return g_Apple2DoubleHiresBytes(shown);
    }
    // Hi-res chooses its dots and each byte's palette bit for the RGB
    // monitor's cells.
    const ByteArray bytes = g_Apple2HiresRgbBytes(graphic);
    shown = g_ConvertApple2Data(bytes).Color;
    return bytes;
}

void SaveGraphicAs()
{
    if (!Present(RasterbenchData().colorGraphic)) return;
    const std::string path = AskSave(".gr", "gr", "Grafik sichern unter");
    if (!path.empty()) SaveGraphicTo(path);
}

void SaveGraphicTo(const std::string& path)
{
    RasterbenchState& s = RasterbenchData();
    if (!Present(s.colorGraphic)) return;
    ClearText();
    const std::string name = filenamefrompath(path);
    if (!ReportSave(WriteGraphicFile(path, s.colorGraphic), name, "")) return;
    PrintGraphicInfo(s.colorGraphic, 0);
    Finish(name);
}

void SaveMonochromeGraphicAs()
{
    RasterbenchState& s = RasterbenchData();
    if (!Present(s.monochromeGraphic)) return;
    const std::string path = AskSave(".gr", "gr", "Grafik sichern unter");
    if (path.empty()) return;
    ClearText();
    const std::string name = filenamefrompath(path);
    // Colour formats (odd codes, with any layers) are written as the
    // monochrome graphic by threshold; monochrome and grey ones as they are.
    const bool threshold = s.monochromeGraphic->Format % 2 != 0;
    const g_Graphic converted = threshold ? g_Convert(s.monochromeGraphic, 2) : g_Graphic{};
    const g_Graphic& written = threshold ? converted : *s.monochromeGraphic;
    if (!ReportSave(WriteGraphicFile(path, written), name, " (Monochrome)")) return;
    PrintGraphicInfo(s.monochromeGraphic, 0);
    Finish(name);
}

void SaveFontAs()
{
    if (!Present(RasterbenchData().currentFont)) return;
    const std::string path = AskSave(".font", "font", "Pictoframe-Font speichern");
    if (!path.empty()) SaveFontTo(path);
}

void SaveFontTo(const std::string& path)
{
    RasterbenchState& s = RasterbenchData();
    if (!Present(s.currentFont)) return;
    ClearText();
    const std::string name = filenamefrompath(path);
    // The same bytes t_SaveFont writes: the font under its LZW layer.
    if (!ReportSave(WriteFile(path, FontFileBytes(s.currentFont)), name, "")) return;
    Finish(name);
}

namespace {

void AskAndSaveApple2(bool doubleHires)
{
    if (!Present(RasterbenchData().colorGraphic)) return;
    const std::string path = doubleHires ? AskSave(".dhr", "dhr", "Apple II Double-HGR sichern unter")
                                         : AskSave(".hgr", "hgr", "Apple II HGR sichern unter");
    if (!path.empty()) SaveApple2To(path, doubleHires);
}

}  // namespace

// Writes the colour graphic as an Apple II screen: fitted into the screen
// as it is shown, reduced to the screen's colours for the chosen monitor
// (for the RGB monitor double hi-res with Floyd-Steinberg dithering over
// the colour cells, hi-res dot by dot with each byte's palette bit; for the
// composite monitor dot by dot), and described as the graphic the machine
// will show.
void SaveApple2To(const std::string& path, bool doubleHires)
{
    RasterbenchState& s = RasterbenchData();
    if (!Present(s.colorGraphic)) return;
    ClearText();
    const std::string name = filenamefrompath(path);
    g_Graphic shown;
    const ByteArray bytes = Apple2ScreenBytes(s.colorGraphic, doubleHires, s.apple2Composite, shown);
    if (!ReportSave(WriteFile(path, bytes), name, doubleHires ? " (Apple II Double-HGR)" : " (Apple II HGR)")) return;
    PrintGraphicInfo(shown, 0);
    Finish(name);
}

void SaveApple2HiresAs() { AskAndSaveApple2(false); }

void SaveApple2DoubleHiresAs() { AskAndSaveApple2(true); }

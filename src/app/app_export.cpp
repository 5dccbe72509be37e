// Exporting the graphics and the font to the formats other programs read:
// PNG, BMP and TIFF pictures, BDF and PSF2 fonts and PNG glyph sheets. The
// file kind follows the extension of the chosen name. An export writes a
// copy: the program's data, the window titles and the file name offered by
// the save commands stay as they were.

#include "app/app_internal.h"
#include "app/app_runtime.h"
#include "graphics/export_bmp.h"
#include "text/font_export.h"
#include "graphics/export_png.h"
#include "graphics/export_tiff.h"

using namespace rb;

namespace {

// A scale field as a factor: 1 to 15, and 0 stands for 16.
int64_t Factor(int64_t scale)
{
    const int64_t s = scale & 15;
    return s == 0 ? 16 : s;
}

// The line after a written picture: its kind, its size in pixels as
// written (scaled) and its length.
void DescribePicture(const std::string& kind, const g_Graphic& graphic, size_t bytes)
{
    Line(kind + "-Datei, " + std::to_string(graphic.Width * Factor(graphic.ScaleWidth)) + " x " +
         std::to_string(graphic.Height * Factor(graphic.ScaleHeight)) +
         " Pixel, Größe = " + Grouped(static_cast<int64_t>(bytes)) + " Bytes.");
}

constexpr const char* kPictureTypes = "png,bmp,tif,tiff";

}  // namespace

ByteArray PictureFileBytes(const g_Graphic& graphic, const std::string& extension, std::string& kind,
                           const std::string& command)
{
    if (extension.empty() || extension == "png") {
        kind = "PNG";
        return g_GraphicToPNG(graphic);
    }
    if (extension == "bmp") {
        kind = "BMP";
        return g_GraphicToBMP(graphic);
    }
    if (extension == "tif" || extension == "tiff") {
        kind = "TIFF";
        return g_GraphicToTIFF(graphic);
    }
    kplog(command + ": Unknown file type ." + extension);
    return {};
}

ByteArray FontExportBytes(const t_Font& font, const std::string& extension, const std::string& family,
                          std::string& kind)
{
    if (extension.empty() || extension == "bdf") {
        kind = "BDF";
        return g_FontToBDF(font, family);
    }
    if (extension == "psf" || extension == "psfu") {
        kind = "PSF2";
        return g_FontToPSF2(font);
    }
    if (extension == "png") {
        kind = "PNG";
        return g_FontToGlyphSheet(font);
    }
    kplog("ExportFont: Unknown file type ." + extension);
    return {};
}

void ExportGraphic()
{
    if (!Present(RasterbenchData().colorGraphic)) return;
    const std::string path = AskSave(".png", kPictureTypes, "Grafik exportieren");
    if (!path.empty()) ExportGraphicTo(path);
}

void ExportGraphicTo(const std::string& path)
{
    RasterbenchState& s = RasterbenchData();
    if (!Present(s.colorGraphic)) return;
    ClearText();
    const std::string name = filenamefrompath(path);
    std::string kind;
    const ByteArray bytes = PictureFileBytes(s.colorGraphic, extensionfrompath(path), kind);
    if (!ReportSave(WriteFile(path, bytes), name, "")) return;
    DescribePicture(kind, s.colorGraphic, bytes.size());
}

void ExportMonochromeGraphic()
{
    RasterbenchState& s = RasterbenchData();
    if (!Present(s.monochromeGraphic)) return;
    const std::string path = AskSave(".png", kPictureTypes, "Monochromgrafik exportieren");
    if (path.empty()) return;
    ClearText();
    const std::string name = filenamefrompath(path);
    // A graphic of any other base format than monochrome (the base is the
    // code's last digit) becomes monochrome by threshold, as the window of
    // the monochrome graphic shows it; the program's graphic stays.
    const g_Graphic& g = s.monochromeGraphic;
    const g_Graphic written = g.Format % 10 == g_FormatMonochrome ? g : g_Convert(g, g_DestinationMonochromeThreshold);
    std::string kind;
    const ByteArray bytes = PictureFileBytes(written, extensionfrompath(path), kind, "ExportMonochromeGraphic");
    if (!ReportSave(WriteFile(path, bytes), name, " (Monochrome)")) return;
    DescribePicture(kind, written, bytes.size());
}

void ExportFont()
{
    if (!Present(RasterbenchData().currentFont)) return;
    const std::string path = AskSave(".bdf", "bdf,psf,png", "Font exportieren");
    if (!path.empty()) ExportFontTo(path);
}

void ExportFontTo(const std::string& path)
{
    RasterbenchState& s = RasterbenchData();
    if (!Present(s.currentFont)) return;
    ClearText();
    const std::string name = filenamefrompath(path);
    std::string kind;
    const ByteArray bytes =
        FontExportBytes(s.currentFont, extensionfrompath(path), filenamewithoutextension(path), kind);
    if (!ReportSave(WriteFile(path, bytes), name, "")) return;
    const t_Font& f = s.currentFont;
    Line(kind + "-Datei, " + std::to_string(f.End - f.Start + 1) + " Zeichen zu " + std::to_string(f.Width) + " x " +
         std::to_string(f.Height) + " Pixel, Größe = " + Grouped(static_cast<int64_t>(bytes.size())) + " Bytes.");
}

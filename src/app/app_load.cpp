// Commands that bring pictures and fonts into the program: its own graphic
// and font files, BMP files, every picture the platform decodes, Apple II
// pictures and character sets, and the pasteboard.

#include "app/app_internal.h"
#include "app/app_runtime.h"
#include "tools/preferences.h"
#include "codecs/superhires.h"

#include "codecs/picture_decode_classic.h"
#include "codecs/picture_formats.h"
#include "codecs/printshop.h"
#include "codecs/quickdraw_font.h"
#include "text/font_quickdraw.h"

using namespace rb;

namespace {

// The three graphics become one record of g, shared (not three copies).
void TakeAll(g_Graphic g)
{
    RasterbenchState& s = RasterbenchData();
    s.monochromeGraphic = std::move(g);
    s.colorGraphic = s.monochromeGraphic;
    s.argbGraphic = s.monochromeGraphic;
}

// The line that follows a refused picture: the format its first bytes were
// recognised as (the name of its row in the table of picture formats), or
// that no format was recognised. Empty for a file that does not exist,
// which the line before says already.
std::string RecognisedFormatLine(const std::string& path)
{
    if (fileexists(path) != 1) return "";
    if (const PictureFormat* format = picturefileformat(getbinaryfromfile(path))) {
        return std::string("Als ") + format->Name + " erkannt, aber nicht lesbar.";
    }
    return "Das Bildformat der Datei wurde nicht erkannt.";
}

void SuccessLine(const std::string& name, int64_t size)
{
    Out(DisplayName(name) + " ");
    Line("(" + Grouped(size) + " Bytes) wurde erfolgreich geladen.");
    NoteOpened();
}

// Appends text to the virtual printer's text.
void PrinterAppend(const std::string& text) { p_SetPrinter(p_GetPrinter() + text); }

// The name in upper case as the sheet shows it: the Latin-1 letters by the
// tool library's table, every other character as it is.
std::string UpperCase(const std::string& text)
{
    const ByteArray& table = uppercasetable();
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t length = 1;
        char32_t code = utf8::decodeat(text, at, length);
        if (code < 256 && table.size() == 256 && code != utf8::Replacement) {
            utf8::append(out, table[code]);
        } else {
            out.append(text, at, length);
        }
        at += length;
    }
    return out;
}

// What drawing a graphic that has compression layers needs: the copy
// without them (the graphic itself is in memory already); -1 when that
// does not fit 63 bits.
int64_t LayoutNeed(const g_Graphic& g)
{
    const int64_t base = g.Format % 10;
    if (g.Format < 6 || base < 0 || base > 5) return 0;
    const auto need = checkedsize({g.Width, g.Height, g_BytesPerPixel(base)}, INT64_MAX);
    return need ? static_cast<int64_t>(*need) : -1;
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void OpenGraphic(const std::string& path)
{
    ClearText();
    g_Graphic g = g_LoadGraphic(path);
    if (!Present(g)) {
        Line("Grafik konnte nicht geladen werden.");
        return;
    }
    // Its layers come off when it is drawn: a small file may promise a
    // large graphic.
    if (const int64_t need = LayoutNeed(g); !memorybudgetfits(need)) {
        Line("Grafik konnte nicht geladen werden.");
        BudgetLine("Die Grafik", need < 0 ? INT64_MAX : need);
        return;
    }
    const int64_t size = SizeOf(g);
    TakeAll(std::move(g));
    ShowGraphics("Grafik öffnen", -1);
    const std::string name = filenamefrompath(path);
    SuccessLine(name, size);
    SetGraphicTitles(name);
}

void PasteGraphic()
{
    ClearText();
    g_Graphic g = g_NSImageToGraphic(getimagefrompasteboard());
    if (!Present(g)) {
        Line("Grafik konnte nicht geladen werden.");
        return;
    }
    const int64_t size = SizeOf(g);
    TakeAll(std::move(g));
    ShowGraphics("Grafik aus Zwischenablage einsetzen", -1);
    Out("Zwischenablage ");
    Line("(" + Grouped(size) + " Bytes) wurde erfolgreich geladen.");
    NoteOpened();
    SetGraphicTitles("(Zwischenablage)");
}

void CopyGraphic()
{
    RasterbenchState& s = RasterbenchData();
    ClearText();
    const g_Graphic* graphic = nullptr;
    for (const g_Graphic* g : {&*s.argbGraphic, &*s.colorGraphic, &*s.monochromeGraphic}) {
        if (Present(*g)) {
            graphic = g;
            break;
        }
    }
    if (graphic == nullptr) {
        Line("Grafik konnte nicht in die Zwischenablage kopiert werden.");
        return;
    }
    const auto image = g_GraphicToNSImage(*graphic);
    if (image) {
        platform().clearPasteboard();
        platform().setPasteboardPicture(*image);
    }
    ShowGraphics("Grafik in die Zwischenablage kopieren", -1);
}

void ConvertBitmap(const std::string& path)
{
    ClearText();
    const ByteArray data = gettextfromfile(path);
    if (data.empty()) {
        Line("BitMap Graphic konnte nicht geladen werden.");
        return;
    }
    PrinterAppend("Filename: " + path + "\nFilesize: " + Grouped(static_cast<int64_t>(data.size())) + " Bytes\n");
    PrinterAppend("\r");
    auto result = g_BMPToGraphic(data, true, false);
    PrinterAppend(result.Report);
    PrinterAppend("\r");
    if (!result.Message.empty()) {
        Line(result.Message);
        return;
    }
    TakeAll(std::move(result.Graphic));
    ShowGraphics("BitMap Graphic laden", -1);
    const std::string name = filenamefrompath(path);
    SuccessLine(name, static_cast<int64_t>(data.size()));
    SetGraphicTitles(name);
}

void ConvertImage(const std::string& path)
{
    ClearText();
    NewGraphic();
    takememorybudgetrefusal();
    // The decoded picture is handed over to be converted band by band, so
    // that it and the graphic are not held whole at once.
    g_Graphic g = g_NSImageToGraphic(LoadPlatformImage(path));
    if (!g_GraphicsDiffer(g, g_EmptyGraphic())) {
        Line("Graphic konnte nicht konvertiert werden.");
        if (const int64_t need = takememorybudgetrefusal(); need != 0) {
            BudgetLine("Das Bild", need);
        } else if (const std::string line = RecognisedFormatLine(path); !line.empty()) {
            Line(line);
        }
        return;
    }
    // Apple IIgs super hi-res pixels are not square: the zoom gives them
    // their shape on the machine's 4 : 3 screen. An IFF picture's header
    // says the shape of its pixels.
    const ByteArray bytes = getbinaryfromfile(path);
    if (const auto shr = superhirespicture(bytes)) {
        const SuperHiresZoom zoom = superhireszoom(shr->Mode640);
        g.ScaleWidth = zoom.Width;
        g.ScaleHeight = zoom.Height;
    } else if (isilbmfile(bytes)) {
        const IlbmZoom zoom = ilbmzoom(bytes);
        g.ScaleWidth = zoom.Width;
        g.ScaleHeight = zoom.Height;
    }
    const auto size = static_cast<int64_t>(g.Data.size());
    TakeAll(std::move(g));
    ShowGraphics("BitMap Graphic laden", -1);
    const std::string name = filenamefrompath(path);
    SuccessLine(name, size);
    SetGraphicTitles(name);
}

namespace {

// Puts an Apple II picture's two graphics in place and shows them. With the
// composite monitor chosen, the aRGB graphic becomes the screen as that
// monitor shows it (composite, 560 x 192 shown at 560 x 384); otherwise it
// stays as it was.
void ShowApple2Pictures(const g_Apple2Pictures& pictures, const std::string& operation,
                        const g_Graphic& composite = g_Graphic{})
{
    RasterbenchState& s = RasterbenchData();
    if (s.apple2Composite && !composite.Data.empty()) s.argbGraphic = composite;
    g_ClearScreen(kMonochromeWindow, 0, -1);
    t_Color(kMonochromeWindow, 15);
    g_ClearScreen(kColorWindow, 0, -1);
    t_Color(kColorWindow, 15);
    s.monochromeGraphic = pictures.Monochrome;
    s.colorGraphic = pictures.Color;
    ShowGraphics(operation, -1);
}

// The line that tells which bank of a double hi-res picture is shown first
// (AUX and MAIN, the names of the two memory banks on the machine) and how
// that was decided.
// The composite picture of a screen when that monitor is chosen (else the
// empty graphic, to spare the work).
g_Graphic CompositeOf(const ByteArray& screen, bool auxFirst)
{
    if (!RasterbenchData().apple2Composite) return g_Graphic{};
    return screen.size() == 8192 ? g_Apple2CompositeGraphic(g_Apple2HiresDots(screen))
                                 : g_Apple2CompositeDoubleHires(screen, auxFirst);
}

std::string BankOrderLine(bool auxFirst, const std::string& how)
{
    return std::string("Bankfolge: ") + (auxFirst ? "AUX" : "MAIN") + " zuerst (" + how + ").";
}

std::string BankOrderLine(const g_Apple2BankOrder& order)
{
    if (order.Reason == g_Apple2OrderMarked) return BankOrderLine(order.AuxFirst, "Markierung der Datei");
    if (order.Reason == g_Apple2OrderContent) return BankOrderLine(order.AuxFirst, "am Bildinhalt erkannt");
    return BankOrderLine(order.AuxFirst, "Standard, der Bildinhalt entscheidet nicht");
}

// Shows a 16384-byte double hi-res screen in the order its content or mark
// tells, remembers it for the bank swap, and gives the order line.
std::string ShowDoubleHires(const ByteArray& screen)
{
    RasterbenchState& s = RasterbenchData();
    const g_Apple2BankOrder order = g_Apple2DetectBankOrder(screen);
    ShowApple2Pictures(g_ConvertApple2DoubleHires(screen, order.AuxFirst), "Apple II Bild konvertieren",
                       CompositeOf(screen, order.AuxFirst));
    s.apple2Screen = screen;
    s.apple2AuxFirst = order.AuxFirst;
    return BankOrderLine(order);
}

}  // namespace

void ShowApple2Picture(const ByteArray& data)
{
    const ByteArray screen = g_Apple2Screen(data);
    const bool auxFirst = screen.size() == 16384 && g_Apple2DetectBankOrder(screen).AuxFirst;
    ShowApple2Pictures(g_ConvertApple2Data(data), "Apple II Bild konvertieren", CompositeOf(screen, auxFirst));
}

namespace {

// The preference that keeps the monitor from one launch to the next.
constexpr const char* kDisplayPreference = "apple2/display";

void setApple2Display(bool composite)
{
    RasterbenchData().apple2Composite = composite;
    t_MenuItemCheck("Monitor", "RGB-Monitor", !composite);
    t_MenuItemCheck("Monitor", "Composite-Monitor (NTSC)", composite);
}

}  // namespace

void RestoreApple2Display()
{
    if (getpreference(kDisplayPreference) == "composite") setApple2Display(true);
}

void ChooseApple2Display(bool composite)
{
    ClearText();
    setApple2Display(composite);
    setpreference(kDisplayPreference, composite ? "composite" : "rgb");
    Line(std::string("Apple II Grafiken werden für den ") + (composite ? "Composite-Monitor (NTSC)" : "RGB-Monitor") +
         " gezeigt und gesichert.");
}

void ConvertApple2Graphic()
{
    const std::string path =
        getopenpath("Apple II Grafik konvertieren", "Apple II Grafik konvertieren", "", true, false);
    if (path.empty()) return;
    ConvertApple2File(path);
}

void ConvertApple2File(const std::string& path)
{
    ClearText();
    const ByteArray data = gettextfromfile(path);
    // A double hi-res picture split into its two 8 K halves, NAME.S1 and
    // NAME.S2. Only the upper-case suffix marks a pair. Each half may carry
    // a DOS header; the bank order is found as for a whole file.
    if (path.size() >= 4 && EndsWith(path, ".S1")) {
        const std::string stem = path.substr(0, path.size() - 3);
        const std::string name = filenamefrompath(path);
        const std::string shortName = name.substr(0, name.size() - 3);
        const ByteArray first = g_Apple2Screen(data);
        const ByteArray second = g_Apple2Screen(gettextfromfile(stem + ".S2"));
        if (first.size() != 8192 || second.size() != 8192) {
            Line("Split-Datei ist keine Apple II Grafik.");
            return;
        }
        ByteArray both = first;
        both.insert(both.end(), second.begin(), second.end());
        const std::string order = ShowDoubleHires(both);
        Line(DisplayName(shortName) + " (Double-HGR Split-Datei) wurde erfolgreich geladen.");
        Line(order);
        NoteOpened();
        SetGraphicTitles(shortName);
        return;
    }
    const std::string name = filenamefrompath(path);
    // Headers and short screens are taken off or filled up first; a file
    // of no screen's size may be a screen packed with PackBytes.
    ByteArray screen = g_Apple2Screen(data);
    const bool packed = screen.empty();
    if (packed) screen = g_Apple2PackedScreen(data);
    const std::string kind = packed ? "gepackte " : "";
    if (screen.size() == 8192) {
        ShowApple2Picture(screen);
        Line(DisplayName(name) + " (" + kind + "HGR Datei) wurde erfolgreich geladen.");
    } else if (screen.size() == 16384) {
        const std::string order = ShowDoubleHires(screen);
        Line(DisplayName(name) + " (" + kind + "Double-HGR Datei) wurde erfolgreich geladen.");
        Line(order);
    } else {
        Line("Datei ist keine Apple II Grafik.");
        return;
    }
    NoteOpened();
    SetGraphicTitles(name);
}

void SwapApple2Banks()
{
    RasterbenchState& s = RasterbenchData();
    ClearText();
    if (s.apple2Screen.size() != 16384) {
        Line("Es wurde noch keine Double-HGR Grafik geladen.");
        return;
    }
    s.apple2AuxFirst = !s.apple2AuxFirst;
    ShowApple2Pictures(g_ConvertApple2DoubleHires(s.apple2Screen, s.apple2AuxFirst), "Double-HGR Bänke tauschen",
                       CompositeOf(s.apple2Screen, s.apple2AuxFirst));
    Line(BankOrderLine(s.apple2AuxFirst, "Bänke getauscht"));
}

void OpenFont(const std::string& path)
{
    // An Apple IIgs font opens as one: its bytes do not start with our
    // font file's identifier.
    const ByteArray bytes = getbinaryfromfile(path);
    const ByteArray& identifier = t_FontIdentifier();
    const bool ours =
        bytes.size() >= identifier.size() && std::equal(identifier.begin(), identifier.end(), bytes.begin());
    if (!ours && quickdrawfont(bytes).Error.empty()) {
        OpenQuickDrawFont(path);
        return;
    }
    ClearText();
    const t_Font font = t_LoadFont(path);
    if (!Present(font)) {
        Line("Font konnte nicht geladen werden.");
        return;
    }
    RasterbenchData().currentFont = font;
    const std::string name = filenamefrompath(path);
    ShowFontSheet(font, name, "Pictoframe-Font laden");
    SuccessLine(name, SizeOf(font));
    RasterbenchData().currentFileName = name;
}

void OpenQuickDrawFont(const std::string& path)
{
    ClearText();
    const QuickDrawFont read = quickdrawfont(getbinaryfromfile(path));
    const t_Font font = fontfromquickdraw(read);
    if (!Present(font)) {
        Line("Font konnte nicht geladen werden.");
        if (!read.Error.empty()) Line(read.Error);
        return;
    }
    RasterbenchData().currentFont = font;
    const std::string name = filenamefrompath(path);
    ShowFontSheet(font, name, "Apple IIgs Font öffnen");
    Line("Apple IIgs Font " + read.Family + ", " + std::to_string(read.PointSize) +
         " Punkt: " + std::to_string(read.Glyphs) + " Zeichen in Zellen von " + std::to_string(font.Width) + " x " +
         std::to_string(font.Height) + " Pixel.");
    SuccessLine(name, SizeOf(font));
    RasterbenchData().currentFileName = name;
}

void OpenPrintShopPicture(const std::string& path, bool colour)
{
    ClearText();
    NewGraphic();
    const ByteArray bytes = getbinaryfromfile(path);
    g_Graphic g =
        g_NSImageToGraphic(printshoppicture(bytes, colour ? PrintShopKind::Colour : PrintShopKind::Monochrome));
    if (!g_GraphicsDiffer(g, g_EmptyGraphic())) {
        Line("Graphic konnte nicht konvertiert werden.");
        return;
    }
    // The program printed and showed its pictures twice as wide and three
    // times as high as stored.
    g.ScaleWidth = 2;
    g.ScaleHeight = 3;
    TakeAll(g);
    ShowGraphics("BitMap Graphic laden", -1);
    const std::string name = filenamefrompath(path);
    SuccessLine(name, static_cast<int64_t>(bytes.size()));
    SetGraphicTitles(name);
}

void ConvertApple2Font(const std::string& path)
{
    ClearText();
    const ByteArray data = gettextfromfile(path);
    if (data.empty()) {
        Line("Font konnte nicht geladen werden.");
        return;
    }
    if (data.size() != 768) {
        Line("Datei ist kein Apple II Font.");
        return;
    }
    RasterbenchState& s = RasterbenchData();
    s.currentFont = g_ConvertApple2Font(data);
    const std::string name = filenamefrompath(path);
    ShowFontSheet(s.currentFont, name, "Apple II Font konvertieren");
    Line("Font Größe = " + Grouped(s.currentFont.Size) + " Bytes.");
    NoteOpened();
    SetGraphicTitles(name);
}

void ShowFontSheet(const t_Font& font, const std::string& name, const std::string& operation)
{
    RasterbenchState& s = RasterbenchData();
    SetGraphicTitle(kARGBWindow, "aRGB-Font: " + name);
    SetGraphicTitle(kMonochromeWindow, "Monochrom-Font: " + name);
    SetGraphicTitle(kColorWindow, "Farb-Font " + name);
    const int64_t sx = std::max<int64_t>(font.Width, 16);
    const int64_t cx = 2 * sx;
    const int64_t cy = std::max<int64_t>(2 * font.Height, 32);
    const t_RGBColor foreground = t_PaletteColor(15);
    const t_RGBColor background = t_PaletteColor(0);
    const std::string upper = UpperCase(name);
    for (uint8_t w : {kMonochromeWindow, kColorWindow, kARGBWindow}) {
        g_ClearScreen(w, 0, -1);
        t_Color(w, w == kColorWindow ? 12 : 15);
        for (int64_t i = 0; i < 96; ++i) {
            g_GotoXY(w, 16 + (i % 16) * cx, 16 + (i / 16) * cy);
            g_PrintSymbol(w, static_cast<uint8_t>(32 + i), 2, 2, foreground, background, font);
        }
        for (int64_t i = 0; i < 96; ++i) {
            g_GotoXY(w, 16 + (i % 32) * sx, 16 + 7 * cy + (i / 32) * cy);
            g_PrintSymbol(w, static_cast<uint8_t>(32 + i), 1, 1, foreground, background, font);
        }
        g_GotoXY(w, 16, 11 * cy);
        g_Print(w, upper, 1, 1, foreground, background, font);
        if (w != kColorWindow) t_WindowUpdate(w, true);
    }
    s.argbGraphic = g_GetScreenRect(kARGBWindow, 0, 0, 16 * cx + 31, 12 * cy - 1);
    s.monochromeGraphic = s.argbGraphic;
    s.colorGraphic = s.argbGraphic;
    ShowGraphics(operation, -1);
}

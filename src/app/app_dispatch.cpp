// The dispatch of opened files by extension and of menu choices by menu and
// item title.

#include <cstdint>
#include <filesystem>
#include <map>
#include <system_error>
#include <tuple>

#include "app/app_internal.h"
#include "app/app_runtime.h"
#include "codecs/picture_formats.h"
#include "codecs/quickdraw_font.h"
#include "windows/window_view.h"

using namespace rb;

namespace {

// The last n characters of the path (the whole path when it is shorter),
// lower-cased; extensions are ASCII, so a byte-wise look at the end works
// even for names with umlauts in front of them.
std::string Tail(const std::string& path, size_t n)
{
    std::string tail = path.size() <= n ? path : path.substr(path.size() - n);
    for (char& c : tail) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return tail;
}

// Asks for a file with the open panel of the menu table; empty when
// cancelled.
std::string AskOpen(const std::string& title, const std::string& types)
{
    return getopenpath(title, title, types, true, false);
}

using Command = std::function<void()>;
using Menu = std::map<std::string, Command>;

std::map<std::string, Menu> BuildMenus()
{
    std::map<std::string, Menu> menus;

    auto withPath = [](const std::string& title, const std::string& types, void (*command)(const std::string&)) {
        return [title, types, command] {
            const std::string path = AskOpen(title, types);
            if (!path.empty()) command(path);
        };
    };

    Menu& file = menus["Ablage"];
    file["Neu"] = [] {
        NewGraphic();
        // Window 1 is marked for its next display cycle; windows 2 and 3
        // are redrawn at once (t_WindowUpdate waits for the main thread and
        // reports a window without view).
        t_WindowUpdate(kColorWindow, true);
        if (t_IsReady()) {
            t_WindowUpdate(kMonochromeWindow, false);
            t_WindowUpdate(kARGBWindow, false);
        }
        ShowGraphics("Neue Grafik", -1);
    };
    file["Grafik öffnen…"] = withPath("Grafik öffnen", "gr", &OpenGraphic);
    file["Bitmap 1 und 4 Bit konvertieren…"] = withPath("Bitmap (bmp) konvertieren", "BMP", &ConvertBitmap);
    file["Bild konvertieren…"] =
        withPath("Graphic (png,tif,jpg,gif,bmp,psd) konvertieren", picturefiletypes(), &ConvertImage);
    file["Apple II Grafik konvertieren…"] = [] { ConvertApple2Graphic(); };
    file["Font öffnen…"] = withPath("Pictoframe-Font laden", "font", &OpenFont);
    file["Apple II Font konvertieren…"] = withPath("Apple II Font konvertieren", "fnt", &ConvertApple2Font);
    file["7 Bit x 96 Font aus Grafik erzeugen"] = [] {
        FontFromGraphic("Die Grafik enthält den Font ohne Umrandung in 6 Zeilen zu je 16 Zeichen.",
                        g_Generate96CharFont);
    };
    file["7 Bit x 128 Font aus Grafik erzeugen"] = [] {
        FontFromGraphic("Die Grafik enthält den Font ohne Umrandung in 4 Zeilen zu je 32 Zeichen.",
                        g_Generate128CharFont);
    };
    file["8 Bit x 256 Font aus Grafik erzeugen"] = [] {
        FontFromGraphic("Die Grafik enthält den Font ohne Umrandung in 8 Zeilen zu je 32 Zeichen.",
                        g_GraphicTo256CharFont);
    };
    file["Grafik sichern unter…"] = [] { SaveGraphicAs(); };
    file["Monochromgrafik sichern unter…"] = [] { SaveMonochromeGraphicAs(); };
    file["Font sichern unter…"] = [] { SaveFontAs(); };
    file["Apple II HGR sichern unter…"] = [] { SaveApple2HiresAs(); };
    file["Apple II Double-HGR sichern unter…"] = [] { SaveApple2DoubleHiresAs(); };
    file["Apple II HGR/Double-HGR auf Diskette sichern…"] = [] { SaveApple2ToDisk(); };
    file["Apple II Diskette öffnen…"] =
        withPath("Apple II Diskette öffnen", "dsk,do,po,2mg,2img,shk,sdk,bxy", &OpenDiskImage);
    file["Grafik exportieren…"] = [] { ExportGraphic(); };
    file["Monochromgrafik exportieren…"] = [] { ExportMonochromeGraphic(); };
    file["Font exportieren…"] = [] { ExportFont(); };

    Menu& edit = menus["Bearbeiten"];
    edit["Einsetzen"] = [] { PasteGraphic(); };
    edit["Kopieren"] = [] { CopyGraphic(); };
    edit["Widerrufen"] = [] { UndoStep(); };
    edit["Wiederholen"] = [] { RedoStep(); };

    Menu& transform = menus["Transformieren"];
    auto graphics = [](g_Graphic (*op)(const g_Graphic&), const char* title) {
        return [op, title] { TransformGraphics(op, title); };
    };
    transform["Vergrößern"] = graphics(g_ZoomIn, "Vergrößerung");
    transform["Verkleinern"] = graphics(g_ZoomOut, "Verkleinerung");
    transform["Horizontal spiegeln"] = graphics(g_FlipHorizontal, "Horizontal spiegeln");
    transform["Vertikal spiegeln"] = graphics(g_FlipVertical, "Vertikal spiegeln");
    transform["Invertieren"] = graphics(g_Invert, "Invertieren");
    const std::pair<const char*, int64_t> formats[] = {
        {"Monochrom (weiß)", 1}, {"Monochrom (schwarz)", 0}, {"Monochrom (Schwellwert)", 2},
        {"16 Farben", 3},        {"Graustufen", 4},          {"aGraustufen", 6},
        {"RGB Farben", 5},       {"aRGB Farben", 7},         {"Grün/Grau --> aGraustufen", 8},
    };
    for (const auto& [title, destination] : formats) {
        const int64_t d = destination;
        transform[title] = [d] { ChangeFormat(d); };
    }
    const std::tuple<const char*, int64_t, g_Dither> dithered[] = {
        {"Monochrom (Floyd-Steinberg)", 2, g_Dither::FloydSteinberg},
        {"Monochrom (Atkinson)", 2, g_Dither::Atkinson},
        {"Monochrom (geordnet)", 2, g_Dither::Ordered},
        {"16 Farben (Floyd-Steinberg)", 3, g_Dither::FloydSteinberg},
        {"16 Farben (Atkinson)", 3, g_Dither::Atkinson},
        {"16 Farben (geordnet)", 3, g_Dither::Ordered},
    };
    for (const auto& [title, destination, dither] : dithered) {
        const int64_t d = destination;
        const g_Dither method = dither;
        transform[title] = [d, method] { ChangeFormatDithered(d, method); };
    }
    transform["Bildausschnitt freistellen"] = [] { CropGraphics(); };
    transform["Double-HGR Bänke tauschen"] = [] { SwapApple2Banks(); };

    Menu& monitor = menus["Monitor"];
    monitor["RGB-Monitor"] = [] { ChooseApple2Display(false); };
    monitor["Composite-Monitor (NTSC)"] = [] { ChooseApple2Display(true); };

    Menu& compress = menus["Komprimieren"];
    compress["Alle entfernen"] = [] { RemoveAllCompressions(); };
    compress["Grafik Packen"] = graphics(g_Pack, "Grafik Bits Packen");
    compress["Grafik Entpacken"] = graphics(g_UnPack, "Grafik Bits Entpacken");
    compress["Grafik RLE komprimieren"] = graphics(g_CompressRLE, "Grafik RLE Komprimierung");
    compress["Grafik RLE dekomprimieren"] = graphics(g_DecompressRLE, "Grafik RLE Dekomprimierung");
    compress["Grafik LZW komprimieren"] = graphics(g_CompressLZW, "Grafik LZW Komprimierung");
    compress["Grafik LZW dekomprimieren"] = graphics(g_DecompressLZW, "Grafik LZW Dekomprimierung");
    compress["Font LZW komprimieren"] = [] { TransformFont(t_CompressFont, "Font LZW Komprimierung"); };
    compress["Font LZW dekomprimieren"] = [] { TransformFont(t_DecompressFont, "Font LZW Dekomprimierung"); };
    compress["Optimieren"] = [] { CompressionBenchmark(); };

    Menu& info = menus["Informationen"];
    info["Grafik Analysieren"] = [] { AnalyseGraphic(); };
    info["Bildschirm aktualisieren"] = [] {
        ClearText();
        g_ClearScreen(kColorWindow, 0, -1);
        g_ClearScreen(kMonochromeWindow, 0, -1);
        ShowGraphics("Grafik neu zeichnen", -1);
    };

    Menu& size = menus["Fenstergröße"];
    const std::pair<const char*, int64_t> windows[] = {{"Monochrom Fenster ", kMonochromeWindow},
                                                       {"16 Farben Fenster ", kColorWindow},
                                                       {"aRGB Fenster ", kARGBWindow}};
    const std::pair<int64_t, int64_t> sizes[] = {{560, 384}, {640, 400}, {1280, 800}, {1280, 1280}};
    for (const auto& [prefix, window] : windows) {
        for (const auto& [width, height] : sizes) {
            const int64_t n = window, w = width, h = height;
            size[std::string(prefix) + std::to_string(w) + " x " + std::to_string(h)] = [n, w, h] {
                ChangeWindowSize(n, w, h);
            };
        }
    }
    // The views: what the desktop shows of the graphic windows. The windows,
    // the graphics and every text stay as they are; without a desktop (the
    // batch mode) the requests are accepted and nobody takes them.
    auto view = [](t_ViewCommand command) {
        return [command] { t_PostViewRequest({command, {kColorWindow, kMonochromeWindow, kARGBWindow}}); };
    };
    Menu& views = menus["Ansicht"];
    views["Ganzes Bild"] = view(t_ViewCommand::Fit);
    views["Originalgröße 1:1"] = view(t_ViewCommand::Actual);
    views["Ansicht vergrößern"] = view(t_ViewCommand::ZoomIn);
    views["Ansicht verkleinern"] = view(t_ViewCommand::ZoomOut);
    views["Ansicht auf alle Grafikfenster übertragen"] = view(t_ViewCommand::CopyToAll);
    menus["Fenster"]["Fenster anordnen"] = [] {
        t_PostViewRequest({t_ViewCommand::Arrange, {kTextWindow, kColorWindow, kMonochromeWindow, kARGBWindow}});
    };
    return menus;
}

const std::map<std::string, Menu>& Menus()
{
    static const std::map<std::string, Menu> menus = BuildMenus();
    return menus;
}

}  // namespace

std::vector<std::string> RasterbenchMenuCommands()
{
    std::vector<std::string> commands;
    for (const auto& [menu, items] : Menus()) {
        for (const auto& entry : items) commands.push_back(menu + "/" + entry.first);
    }
    return commands;
}

bool RasterbenchMenuItemExists(const std::string& menuTitle, const std::string& itemTitle)
{
    auto menu = Menus().find(menuTitle);
    return menu != Menus().end() && menu->second.count(itemTitle) != 0;
}

namespace {

// True for the commands that never change the graphics or the font: they
// save, export, copy, show or measure, or they are undo and redo, which
// keep the history themselves. Every other command is recorded as a step
// when it changed something (a cancelled panel or a failed load did not).
bool KeepsGraphicsAndFont(const std::string& menuTitle, const std::string& itemTitle)
{
    static const std::pair<const char*, const char*> keeping[] = {
        {"Ablage", "Grafik sichern unter…"},
        {"Ablage", "Monochromgrafik sichern unter…"},
        {"Ablage", "Font sichern unter…"},
        {"Ablage", "Apple II HGR sichern unter…"},
        {"Ablage", "Apple II Double-HGR sichern unter…"},
        {"Ablage", "Grafik exportieren…"},
        {"Ablage", "Monochromgrafik exportieren…"},
        {"Ablage", "Font exportieren…"},
        {"Bearbeiten", "Kopieren"},
        {"Bearbeiten", "Widerrufen"},
        {"Bearbeiten", "Wiederholen"},
        {"Informationen", nullptr},
        {"Fenstergröße", nullptr},
    };
    for (const auto& [menu, item] : keeping) {
        if (menuTitle == menu && (item == nullptr || itemTitle == item)) return true;
    }
    return false;
}

// The name of a menu command's step: the item's title without the
// ellipsis of an item that asks first.
std::string StepName(const std::string& itemTitle)
{
    const std::string ellipsis = "…";
    if (itemTitle.size() >= ellipsis.size() &&
        itemTitle.compare(itemTitle.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0)
        return itemTitle.substr(0, itemTitle.size() - ellipsis.size());
    return itemTitle;
}

}  // namespace

void RasterbenchDispatchMenu(const std::string& menuTitle, const std::string& itemTitle)
{
    kplog("PictoframeMenu: " + menuTitle + "-Menü, Menübefehl = " + itemTitle);
    auto menu = Menus().find(menuTitle);
    if (menu == Menus().end()) return;
    auto item = menu->second.find(itemTitle);
    if (item == menu->second.end()) return;
    if (KeepsGraphicsAndFont(menuTitle, itemTitle)) {
        item->second();
    } else {
        RecordedStep(StepName(itemTitle), item->second);
    }
}

namespace {

// The command that reads a file, by the end of its name (compared without
// regard to case); null for a name no command reads.
using FileCommand = void (*)(const std::string&);

// The 1 and 4-bit converter takes the BMP files it can read; a BMP it
// refuses (24 bits, bit fields, run-length) that the picture import reads
// goes there instead.
void OpenBitmap(const std::string& path)
{
    const ByteArray data = getbinaryfromfile(path);
    if (!g_BMPToGraphic(data, false, false).Message.empty() && platformdecodepicture(data).has_value()) {
        ConvertImage(path);
    } else {
        ConvertBitmap(path);
    }
}

FileCommand FileCommandOf(const std::string& path)
{
    const std::pair<const char*, FileCommand> commands[] = {
        {".gr", &OpenGraphic},        {".bmp", &OpenBitmap},        {".png", &ConvertImage},
        {".gif", &ConvertImage},      {".tif", &ConvertImage},      {".tiff", &ConvertImage},
        {".jpg", &ConvertImage},      {".jpeg", &ConvertImage},     {".psd", &ConvertImage},
        {".pam", &ConvertImage},      {".fnt", &ConvertApple2Font}, {".font", &OpenFont},
        {".hgr", &ConvertApple2File}, {".dhr", &ConvertApple2File}, {".dsk", &OpenDiskImage},
        {".do", &OpenDiskImage},      {".po", &OpenDiskImage},      {".2mg", &OpenDiskImage},
        {".2img", &OpenDiskImage},    {".shk", &OpenDiskImage},     {".sdk", &OpenDiskImage},
        {".bxy", &OpenDiskImage},
    };
    for (const auto& [extension, command] : commands) {
        const std::string e = extension;
        if (Tail(path, e.size()) == e) return command;
    }
    return nullptr;
}

// Opens a file by the command that reads its extension, else by its
// content.
void OpenByNameOrContent(const std::string& path)
{
    if (FileCommand command = FileCommandOf(path)) {
        command(path);
        return;
    }
    // Files from the Apple II come without an extension or with one of
    // their own (.HR, .PIC, .SET ...), and a picture may have lost its
    // extension: such files are read by their content, as the picture
    // import and the Apple II import read them. An Apple II screen is
    // told by its exact size, so it is only tried once the bytes are no
    // picture. Only files of up to kContentBytes are read for that, so that
    // a large file of another kind (a video, a disk image) is refused at
    // once instead of being read into memory first; "Bild konvertieren…"
    // still reads a larger picture whatever its name.
    constexpr uintmax_t kContentBytes = uintmax_t(256) << 20;
    const bool exists = fileexists(path) == 1;
    std::error_code error;
    if (exists && std::filesystem::file_size(path, error) <= kContentBytes && !error) {
        const ByteArray data = getbinaryfromfile(path);
        // A picture too large for the memory budget is one too: the
        // picture import says so.
        takememorybudgetrefusal();
        if (platformdecodepicture(data).has_value() || takememorybudgetrefusal() != 0) {
            ConvertImage(path);
            return;
        }
        if (!g_Apple2Screen(data).empty() || !g_Apple2PackedScreen(data).empty()) {
            ConvertApple2File(path);
            return;
        }
        if (isquickdrawfont(data)) {
            OpenQuickDrawFont(path);
            return;
        }
        // A disk image of 140 or 800 KB under a name of its own.
        if (IsDiskImageFile(path, data)) {
            OpenDiskImage(path);
            return;
        }
    }
    ReportUnopenedFile(path, exists);
}

}  // namespace

void DispatchOpenedFile(const std::string& path)
{
    RecordedStep("Öffnen von " + DisplayName(filenamefrompath(path)), [&path] { OpenByNameOrContent(path); });
}

void ReportUnopenedFile(const std::string& path, bool exists)
{
    const std::string name = DisplayName(filenamefrompath(path));
    Line(exists ? name + " kann nicht geöffnet werden: kein Befehl liest diesen Dateityp."
                : name + " kann nicht geöffnet werden: Datei nicht gefunden.");
}

void PictoframeMenu()
{
    // t_CurrentMenuEvent, copied under the menu queue's lock.
    const t_MenuEvent event = t_QueueCurrent(t_MenuEventQueue);
    RasterbenchDispatchMenu(event.MenuTitle, event.ItemTitle);
}

// Format changes, cropping, removal of every compression layer and the
// re-creation of a graphic window with a new size.

#include "app/app_internal.h"
#include "app/app_runtime.h"
#include "windows/window_view.h"

using namespace rb;

void ChangeWindowSizeSetUp(uint8_t window, int64_t width, int64_t height);

void ChangeFormat(int64_t destination)
{
    ClearText();
    ReplaceGraphics([destination](const g_Graphic& g) { return g_Convert(g, destination); });
    ShowGraphics("Grafikformat ändern", -1);
}

void ChangeFormatDithered(int64_t destination, g_Dither dither)
{
    ClearText();
    ReplaceGraphics([destination, dither](const g_Graphic& g) { return g_ConvertDithered(g, destination, dither); });
    ShowGraphics("Grafikformat ändern", -1);
}

namespace {

// The leading decimal integer of an answer: blanks and one minus sign may
// precede the digits, reading stops at the first other character, no digits
// give 0. Values beyond 18 digits are clamped instead of overflowing.
int64_t LeadingInteger(const std::string& answer)
{
    size_t i = 0;
    while (i < answer.size() && answer[i] == ' ') ++i;
    bool negative = false;
    if (i < answer.size() && answer[i] == '-') {
        negative = true;
        ++i;
    }
    int64_t value = 0;
    while (i < answer.size() && answer[i] >= '0' && answer[i] <= '9') {
        if (value < 100000000000000000) value = value * 10 + (answer[i] - '0');
        ++i;
    }
    return negative ? -value : value;
}

std::string Corner(const g_Graphic& g)
{
    if (!Present(g)) return "-1, -1";
    return std::to_string(g.Width - 1) + ", " + std::to_string(g.Height - 1);
}

}  // namespace

void CropGraphics()
{
    RasterbenchState& s = RasterbenchData();
    ClearText();
    Bold("Rechteckigen Bildausschnitt freistellen:");
    Cr();
    Cr();
    Line("Die Monochromgrafik hat folgende Koordinaten       : 0, 0 ... " + Corner(s.monochromeGraphic));
    Line("Die 16 Farben Farbgrafik hat folgende Koordinaten  : 0, 0 ... " + Corner(s.colorGraphic));
    Line("Die aRGB Farben Farbgrafik hat folgende Koordinaten: 0, 0 ... " + Corner(s.argbGraphic));
    Cr();
    const int64_t defaultX = Present(s.monochromeGraphic) ? s.monochromeGraphic->Width - 1 : -1;
    const int64_t defaultY = Present(s.monochromeGraphic) ? s.monochromeGraphic->Height - 1 : -1;
    const std::pair<const char*, std::string> questions[] = {
        {"Bitte den x-Startwert angeben: ", "0"},
        {"Bitte den y-Startwert angeben: ", "0"},
        {"Bitte den x-Endwert angeben  : ", std::to_string(defaultX)},
        {"Bitte den y-Endwert angeben  : ", std::to_string(defaultY)},
    };
    int64_t values[4] = {0, 0, 0, 0};
    bool cancelled = false;
    for (int i = 0; i < 4; ++i) {
        const std::string answer = t_InputForm(kTextWindow, questions[i].first, questions[i].second, false, 2, 6);
        if (answer.empty()) {
            cancelled = true;
            break;
        }
        values[i] = LeadingInteger(answer);
    }
    if (!cancelled) {
        ReplaceGraphics([&values](const g_Graphic& g) { return g_Crop(g, values[0], values[1], values[2], values[3]); },
                        true);
    }
    Cr();
    ShowGraphics("Bildausschnitt freistellen", -1);
}

void RemoveAllCompressions()
{
    RasterbenchState& s = RasterbenchData();
    ClearText();
    ReplaceGraphics([](const g_Graphic& g) { return g_UnPack(g_DecompressRLE(g_DecompressLZW(g))); });
    int64_t t = -1;
    if (Present(s.currentFont)) {
        const int64_t start = RasterbenchNowMs();
        s.currentFont = t_DecompressFont(s.currentFont);
        t = RasterbenchNowMs() - start;
    }
    ShowGraphics("Alle Kompressionen entfernen", t);
}

void ChangeWindowSize(int64_t n, int64_t width, int64_t height)
{
    if (n < 1 || n > 3) return;
    const uint8_t window = static_cast<uint8_t>(n);
    ClearText();
    t_WindowVisible(window, false);
    const t_Window& record = t_WindowRecord(window);
    const int64_t oldWidth = t_Load(record.Width);
    const int64_t oldHeight = t_Load(record.Height);
    ChangeWindowSizeSetUp(window, width, height);
    // The set-up can fail (not enough video memory) or settle on another
    // size; then the window is set up again with its old size, so that it
    // stays usable, and the line says so instead of claiming success.
    const bool ok = t_Load(record.Initialized) && t_Load(record.Width) == width && t_Load(record.Height) == height;
    if (!ok && oldWidth > 0 && oldHeight > 0) ChangeWindowSizeSetUp(window, oldWidth, oldHeight);
    ShowGraphics("Fenstergröße verändern", -1);
    t_WindowVisible(window, true);
    // The window's new frame may cover the others or run off the screen:
    // the desktop lays the windows out again, except those the user has
    // placed by hand since the last arrangement.
    t_PostViewRequest({t_ViewCommand::Rearrange, {kTextWindow, kColorWindow, kMonochromeWindow, kARGBWindow}});
    const char* name = n == 1 ? "16 Farben" : n == 2 ? "Monochrom" : "aRGB Farben";
    if (ok) {
        Line(std::string("Die Größe des ") + name + " Fensters wurde erfolgreich geändert.");
    } else {
        Line(std::string("Die Größe des ") + name + " Fensters konnte nicht geändert werden.");
    }
}

// The program's start-up, its event loop, its state and the display
// routines that every command ends with.

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "app/app_internal.h"
#include "app/app_runtime.h"
#include "graphics/compression.h"
#include "graphics/view_source.h"
#include "windows/window_view.h"
#include "windows/lifecycle.h"

const char* const kRasterbenchNotice = "(c) 2026 Konverter für Grafiken und Fonts";

namespace {

std::atomic<int64_t> idlePasses{0};
std::atomic<bool> running{false};
std::atomic<bool> stopRequested{false};
std::atomic<bool> stopped{false};
std::mutex callsMutex;
std::deque<std::function<void()>> calls;
std::atomic<bool> callsPending{false};

bool TakeCall(std::function<void()>& call)
{
    if (!callsPending.load()) return false;
    std::lock_guard<std::mutex> lock(callsMutex);
    if (calls.empty()) return false;
    call = std::move(calls.front());
    calls.pop_front();
    callsPending.store(!calls.empty());
    return true;
}

int64_t SystemClockMs()
{
    // The platform's absolute time counts seconds from 1 January 2001; only
    // differences are ever printed, so the Unix epoch serves as well.
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::atomic<int64_t (*)()> RasterbenchClock{&SystemClockMs};

std::atomic<bool> RasterbenchProgressToTerminal{false};
std::atomic<bool> RasterbenchShowsNothing{false};
std::atomic<int> RasterbenchIdleSleepMs{10};
int64_t RasterbenchNowMs() { return RasterbenchClock.load()(); }
int64_t RasterbenchIdlePasses() { return idlePasses.load(); }
bool RasterbenchRunning() { return running.load(); }
void RasterbenchPostCall(std::function<void()> call)
{
    std::lock_guard<std::mutex> lock(callsMutex);
    calls.push_back(std::move(call));
    callsPending.store(true);
}
void RasterbenchRequestStop() { stopRequested.store(true); }
bool RasterbenchStopped() { return stopped.load(); }
void RasterbenchResetFlags()
{
    stopRequested.store(false);
    stopped.store(false);
    running.store(false);
}

RasterbenchState& RasterbenchData()
{
    // Created on first use by the program thread; no other thread touches it.
    static RasterbenchState state{
        g_EmptyGraphic(), g_EmptyGraphic(), g_EmptyGraphic(), t_EmptyFont(), "", {}, false, {}};
    return state;
}

const t_Font& RegularFont()
{
    static const t_Font font = t_LoadFontResource("MenloRegular 16x32.font");
    return font;
}

const t_Font& BoldFont()
{
    static const t_Font font = t_LoadFontResource("MenloBold 16x32.font");
    return font;
}

namespace {

// The outcome of the commands since BeginCommandOutcome, and whether its
// last line is still open (printed without a line end). Program thread only.
CommandOutcome outcome;
bool lineOpen = false;

// Adds printed text to the outcome's lines: a CR ends a line, as in the
// text window.
void Note(const std::string& text)
{
    size_t begin = 0;
    while (begin <= text.size()) {
        const size_t end = std::min(text.find('\r', begin), text.size());
        if (!lineOpen) outcome.Lines.emplace_back();
        outcome.Lines.back().append(text, begin, end - begin);
        lineOpen = end == text.size();
        begin = end + 1;
    }
}

void NoteLineEnd()
{
    if (!lineOpen) outcome.Lines.emplace_back();
    lineOpen = false;
}

}  // namespace

void BeginCommandOutcome()
{
    outcome = CommandOutcome{};
    lineOpen = false;
}

CommandOutcome TakeCommandOutcome()
{
    CommandOutcome taken = outcome;
    std::erase(taken.Lines, std::string());
    return taken;
}

namespace rb {

void Out(const std::string& text)
{
    t_Print(kTextWindow, text);
    Note(text);
}

void Line(const std::string& text)
{
    Out(text);
    Cr();
}

void Cr()
{
    t_Cr(kTextWindow);
    NoteLineEnd();
}

void Bold(const std::string& text)
{
    t_WindowFont(kTextWindow, BoldFont());
    Out(text);
    t_WindowFont(kTextWindow, RegularFont());
}

void ClearText()
{
    t_CursorHome(kTextWindow);
    t_ClearEndOfWindow(kTextWindow);
    outcome.Lines.clear();
    lineOpen = false;
}

void NoteWritten(const std::string& path) { outcome.Written = path; }

void NoteOpened() { outcome.Opened = true; }

void BudgetLine(const std::string& what, int64_t need)
{
    constexpr int64_t kMiB = int64_t{1} << 20;
    const int64_t needMb = need / kMiB + (need % kMiB != 0 ? 1 : 0);
    const std::string line = what + " braucht etwa " + Grouped(needMb) + " MB Speicher, erlaubt sind " +
                             Grouped(memorybudget() / kMiB) + " MB.";
    Line(line);
    outcome.OverBudget = line;
}

namespace {

// What replacing a graphic needs: the copy without its layers that every
// operation makes first, and a result of at most 4 bytes a pixel (aRGB);
// -1 when that does not fit 63 bits.
int64_t ReplacementNeed(const g_Graphic& g)
{
    const int64_t base = g.Format % 10;
    const int64_t layout = g.Format >= 6 && base >= 0 && base <= 5 ? g_BytesPerPixel(base) : 0;
    const auto need = checkedsize({g.Width, g.Height, 4 + layout}, INT64_MAX);
    return need ? static_cast<int64_t>(*need) : -1;
}

}  // namespace

bool ReplaceGraphics(const std::function<g_Graphic(const g_Graphic&)>& operation, bool absentToo)
{
    RasterbenchState& s = RasterbenchData();
    SharedGraphic* slots[] = {&s.monochromeGraphic, &s.colorGraphic, &s.argbGraphic};
    // The first slot that held the same record before anything was
    // replaced; only slots keep the records, so each old one is freed as
    // soon as the last slot that held it has its result.
    size_t first[3] = {0, 1, 2};
    for (size_t i = 1; i < 3; ++i) {
        for (size_t k = 0; k < i && first[i] == i; ++k) {
            if (slots[k]->sharesWith(*slots[i])) first[i] = k;
        }
    }
    std::vector<std::string> logged[3];
    bool done[3] = {false, false, false};
    int64_t refused = 0;
    for (size_t i = 0; i < 3; ++i) {
        if (!absentToo && !Present(**slots[i])) continue;
        const size_t k = first[i];
        if (k < i) {
            if (!done[k]) continue;
            for (const std::string& line : logged[k]) kplog(line);
            *slots[i] = *slots[k];
            done[i] = true;
            continue;
        }
        const int64_t need = ReplacementNeed(**slots[i]);
        if (!memorybudgetfits(need)) {
            refused = std::max(refused, need < 0 ? INT64_MAX : need);
            continue;
        }
        LogRecorder recorder;
        *slots[i] = operation(**slots[i]);
        logged[i] = recorder.lines();
        done[i] = true;
    }
    if (refused > 0) BudgetLine("Der Schritt", refused);
    return refused == 0;
}

int64_t SizeOf(const g_Graphic& g) { return g.HeaderSize + static_cast<int64_t>(g.Data.size()); }
int64_t SizeOf(const t_Font& f) { return f.HeaderSize + static_cast<int64_t>(f.Data.size()); }

std::string Grouped(int64_t value) { return inttostring(value, ' ', 1, true); }

std::string DisplayName(const std::string& name)
{
    // Names coming from the file system may be decomposed, and may hold
    // compatibility forms that the text window cannot show (it draws codes
    // up to U+00FF). The success lines show the compatibility composition
    // (NFKC): umlauts and accents composed, ligatures and full-width letters
    // as their plain letters ("\uFB01le.bmp" as "file.bmp").
    return platformcomposecompatible(name);
}

void SetGraphicTitles(const std::string& name)
{
    SetGraphicTitle(kMonochromeWindow, "Monochromgrafik: " + name);
    SetGraphicTitle(kColorWindow, "16 Farben Farbgrafik: " + name);
    RasterbenchData().currentFileName = name;
}

void SetGraphicTitle(uint8_t window, const std::string& title)
{
    if (window < kColorWindow || window > kARGBWindow) return;
    RasterbenchData().graphicTitles[window - kColorWindow] = title;
    t_WindowTitle(window, title);
}

}  // namespace rb

using namespace rb;

void PrintGraphicInfo(const g_Graphic& graphic, int64_t milliseconds)
{
    Line("Größe = " + Grouped(SizeOf(graphic)) + " Bytes, " + g_FormatName(graphic.Format) + ".");
    const int64_t sw = graphic.ScaleWidth == 0 ? 16 : graphic.ScaleWidth;
    const int64_t sh = graphic.ScaleHeight == 0 ? 16 : graphic.ScaleHeight;
    std::string line = Grouped(graphic.Width) + " x " + Grouped(graphic.Height) + " Pixel " + "(Vergrößerungsfaktor " +
                       Grouped(sw) + " x " + Grouped(sh) + ")";
    if (milliseconds < 0) {
        line += ".";
    } else {
        line += ", Bildschirmaufbau = " + std::to_string(milliseconds) + " ms.";
    }
    Line(line);
}

namespace {

// Draws the graphic into the window at 1 : 1 from the top left, and lets
// the view show all of it where it is larger than the window. A graphic
// with compression layers is drawn from the graphic they hold, which is
// what g_Draw does with it too (with the same log lines when a layer is
// broken); taking the layers off once here serves both the drawing and
// the view, so that a packed, run-length or LZW coded photo is seen
// whole, zoomed and panned like any other.
void drawWhole(uint8_t window, const g_Graphic& graphic)
{
    // The view shows the whole graphic where it is larger than the window;
    // a process that shows nothing needs no view.
    const bool view = !RasterbenchShowsNothing.load();
    if (graphic.Format < 6) {
        g_Draw(window, graphic, 0, 0, 1, -1);
        if (view) g_PublishViewSource(window, graphic);
        return;
    }
    const g_Graphic base = g_RemoveCompressions(graphic);
    g_Draw(window, base, 0, 0, 1, -1);
    if (view) g_PublishViewSource(window, base);
}

}  // namespace

void ShowGraphics(const std::string& operation, int64_t milliseconds)
{
    RasterbenchState& s = RasterbenchData();
    struct Shown {
        const g_Graphic* graphic;
        uint8_t window;
        const char* heading;
    };
    const Shown shown[] = {
        {&*s.monochromeGraphic, kMonochromeWindow, "Monochromgrafik:"},
        {&*s.colorGraphic, kColorWindow, "16 Farben Farbgrafik:"},
        {&*s.argbGraphic, kARGBWindow, "aRGB Farbgrafik:"},
    };
    for (const Shown& item : shown) {
        if (!Present(*item.graphic)) continue;
        g_ClearScreen(item.window, 0, -1);
        if (item.window != kMonochromeWindow) t_Color(item.window, 12);
        const int64_t start = RasterbenchNowMs();
        drawWhole(item.window, *item.graphic);
        t_WindowUpdate(item.window, false);
        const int64_t drawing = RasterbenchNowMs() - start;
        Bold(item.heading);
        Cr();
        PrintGraphicInfo(*item.graphic, drawing);
        Cr();
    }
    if (Present(s.currentFont)) {
        const t_Font& f = s.currentFont;
        Bold("Font:");
        Cr();
        Line("Größe = " + Grouped(SizeOf(f)) + " Bytes, " + g_FormatName(f.Format) + ".");
        Line(Grouped(f.Width) + " x " + Grouped(f.Height) + " Pixel, " + "Verfügbare Zeichen = $" + bytetohex(f.Start) +
             "..." + bytetohex(f.End) + ".");
        Cr();
    }
    if (!operation.empty()) {
        std::string line = "Operation = " + operation;
        if (milliseconds >= 0) line += ", benötigte Zeit = " + Grouped(milliseconds) + " ms.";
        Line(line);
    }
}

void NewGraphic()
{
    RasterbenchState& s = RasterbenchData();
    ClearText();
    SetGraphicTitle(kMonochromeWindow, "Monochromgrafik");
    SetGraphicTitle(kColorWindow, "16 Farben Farbgrafik");
    s.monochromeGraphic = g_EmptyGraphic();
    s.colorGraphic = g_EmptyGraphic();
    s.argbGraphic = g_EmptyGraphic();
    s.currentFont = t_EmptyFont();
    for (uint8_t w : {kColorWindow, kMonochromeWindow, kARGBWindow}) g_ClearScreen(w, 0, -1);
    s.currentFileName.clear();
    s.apple2Screen.clear();
    s.apple2AuxFirst = false;
}

void TransformGraphics(const std::function<g_Graphic(const g_Graphic&)>& operation, const std::string& title)
{
    ClearText();
    ReplaceGraphics(operation);
    ShowGraphics(title, -1);
}

void TransformFont(const std::function<t_Font(const t_Font&)>& operation, const std::string& title)
{
    RasterbenchState& s = RasterbenchData();
    ClearText();
    int64_t t = 0;
    if (Present(s.currentFont)) {
        const int64_t start = RasterbenchNowMs();
        s.currentFont = operation(s.currentFont);
        t = RasterbenchNowMs() - start;
    }
    ShowGraphics(title, t);
}

namespace {

// The three graphic windows, as at start and after a change of size.
void InitGraphicWindow(uint8_t window, int64_t width, int64_t height)
{
    const int64_t depth = window == kColorWindow ? 4 : window == kMonochromeWindow ? 1 : 32;
    t_InitWindow(window, depth, false, width, height, 0, 0, RegularFont(), true);
}

void LogMemoryOverview()
{
    // The overview separates its lines with CR; the log takes one line at a
    // time.
    kplog("");
    const std::string overview = t_MemoryOverview("// ");
    size_t begin = 0;
    while (begin < overview.size()) {
        size_t end = overview.find_first_of("\r\n", begin);
        if (end == std::string::npos) end = overview.size();
        kplog(std::string_view(overview).substr(begin, end - begin));
        begin = end + 1;
        if (end < overview.size() && overview[end] == '\r' && begin < overview.size() && overview[begin] == '\n')
            ++begin;
    }
    kplog("");
}

void StartUp()
{
    t_InitWindow(kTextWindow, 24, 80, 25, 16, "MenloRegular 16x32.font");
    t_param_programVersion = kRasterbenchVersion;
    t_param_professional = false;
    t_param_programName = "Pictoframe";
    t_param_programTitle = "Rasterbench";
    t_param_programNotice = kRasterbenchNotice;
    t_WindowTitle(kTextWindow, t_param_programName + " " + t_param_programNotice);
    if (!RasterbenchShowsNothing.load()) {
        t_Banner(kTextWindow);
        LogMemoryOverview();
    }
    for (uint8_t w : {kColorWindow, kMonochromeWindow, kARGBWindow}) InitGraphicWindow(w, 640, 400);
    SetGraphicTitle(kColorWindow, "16 Farben Farbgrafik");
    SetGraphicTitle(kMonochromeWindow, "Monochromgrafik");
    SetGraphicTitle(kARGBWindow, "aRGB Farbgrafik");
    t_ColorBorder(kARGBWindow, 14);
    t_InitDocumentPath();
    p_InitPrinter();
    // The monitor the user chose at the last launch.
    RestoreApple2Display();
    // Windows 2 and 3 hang below window 1; the text window stands right of
    // window 1, its top level with window 1's bottom edge.
    t_WindowVisible(kColorWindow, true);
    t_WindowSize(kMonochromeWindow, -1, t_WindowPos(kColorWindow, 20) - t_WindowPos(kMonochromeWindow, 12), -1, -1);
    t_WindowVisible(kMonochromeWindow, true);
    t_WindowSize(kARGBWindow, -1, t_WindowPos(kMonochromeWindow, 20) - t_WindowPos(kARGBWindow, 12), -1, -1);
    t_WindowVisible(kARGBWindow, true);
    t_WindowSize(kTextWindow, t_WindowPos(kColorWindow, 10),
                 t_WindowPos(kColorWindow, 20) - t_WindowPos(kColorWindow, 12), -1, -1);
    t_WindowFront(kTextWindow);
    // The desktop lays the four windows out so that none covers another.
    t_PostViewRequest({t_ViewCommand::Arrange, {kTextWindow, kColorWindow, kMonochromeWindow, kARGBWindow}});
}

}  // namespace

void ChangeWindowSizeSetUp(uint8_t window, int64_t width, int64_t height) { InitGraphicWindow(window, width, height); }

void RasterbenchMain()
{
    StartUp();
    UpdateMenuStates();
    running.store(true);
    for (;;) {
        // After every event the menu items show whether they have something
        // to act on.
        std::function<void()> call;
        if (TakeCall(call)) {
            call();
            UpdateMenuStates();
            continue;
        }
        std::string path;
        if (TakeFileEvent(path)) {
            DispatchOpenedFile(path);
            UpdateMenuStates();
            continue;
        }
        if (TakeMenuEvent()) {
            PictoframeMenu();
            UpdateMenuStates();
            continue;
        }
        if (stopRequested.load()) break;
        idlePasses.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(RasterbenchIdleSleepMs.load()));
    }
    running.store(false);
    stopped.store(true);
}

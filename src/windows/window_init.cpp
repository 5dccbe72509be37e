#include "windows/window_init.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <vector>

#include "seam/platform.h"
#include "tools/files.h"
#include "tools/log.h"
#include "tools/numbers.h"
#include "tools/threads.h"
#include "windows/lifecycle.h"
#include "windows/memory.h"
#include "windows/runtime.h"
#include "windows/window.h"
#include "windows/window_geometry.h"
#include "windows/window_update.h"

namespace {

std::string hex(int64_t value) { return uint32tohex(value); }

// A size in K with two decimals: 128,000 bytes give "125,00".
std::string sizeK(int64_t bytes) { return realtostring(32, 1, 2, true, static_cast<double>(bytes) / 1024.0); }

// Start of a block of n bytes that ends at high: the start is rounded down
// with the block mask, so the block may be up to 3 K longer than asked.
int64_t blockStart(int64_t high, int64_t n)
{
    uint32_t raw = static_cast<uint32_t>(high - n + 1);
    return static_cast<int64_t>(raw & t_BlockMask);
}

// Moves count bytes from `from` to `to` (to > from, overlapping allowed),
// from the last byte down to the first, so nothing is overwritten before it
// has been moved.
void moveBlockUp(int64_t from, int64_t to, int64_t count)
{
    for (int64_t i = count - 1; i >= 0; --i) t_MemoryStore(to + i, t_MemoryLoad(from + i));
}

struct MovedBlock {
    uint8_t Window;
    bool Text;
    int64_t Start;
    int64_t End;
};

// Frees the blocks of an initialised window and closes the gap by moving
// every block below it up by the freed size.
void freeBlocks(uint8_t n, const std::string& p)
{
    t_Window& w = t_WindowRecord(n);
    t_Store(w.Initialized, false);
    int64_t e = t_Load(w.MemoryEnd);
    int64_t d = e - t_Load(w.MemoryStart) + 1;
    kplog(p + " high memory = $" + hex(e) + ", graphic block size to delete = $" + hex(d) + ".");
    int64_t textStart = t_Load(w.TextMemoryStart);
    if (textStart >= 0) {
        int64_t t = t_Load(w.TextMemoryEnd) - textStart + 1;
        kplog(p + " high memory = $" + hex(e) + ", text block size to delete = $" + hex(t) + ".");
        d += t;
    }
    std::vector<MovedBlock> blocks;
    for (uint8_t u = 0; u < t_WindowCount; ++u) {
        if (u == n) continue;
        const t_Window& o = t_WindowRecord(u);
        if (!t_Load(o.Initialized)) continue;
        if (t_Load(o.MemoryStart) < e) blocks.push_back({u, false, t_Load(o.MemoryStart), t_Load(o.MemoryEnd)});
        int64_t ts = t_Load(o.TextMemoryStart);
        if (ts >= 0 && ts < e) blocks.push_back({u, true, ts, t_Load(o.TextMemoryEnd)});
    }
    std::sort(blocks.begin(), blocks.end(), [](const MovedBlock& a, const MovedBlock& b) { return a.Start > b.Start; });
    for (const MovedBlock& b : blocks) {
        // A block never reaches beyond the top of the map; one that would is
        // a corrupt record and is left where it is.
        if (b.End + d > t_param_topMemory || b.Start < 0 || b.End < b.Start) continue;
        moveBlockUp(b.Start, b.Start + d, b.End - b.Start + 1);
        t_Window& o = t_WindowRecord(b.Window);
        if (b.Text) {
            kplog(p + " moving text block for win #" + std::to_string(b.Window) + "$" + hex(b.Start) + "..." +
                  hex(b.End) + " to$" + hex(b.Start + d) + "..." + hex(b.End + d));
            t_Store(o.TextMemoryStart, b.Start + d);
            t_Store(o.TextMemoryEnd, b.End + d);
        } else {
            kplog(p + " moving graphic block for win #" + std::to_string(b.Window) + "$" + hex(b.Start) + "..." +
                  hex(b.End) + " to" + hex(b.Start + d) + "..." + hex(b.End + d));
            t_Store(o.MemoryStart, b.Start + d);
            t_Store(o.MemoryEnd, b.End + d);
        }
    }
    t_param_highmemory.fetch_add(d);
}

std::string windowTitleFromApplication(bool hasText)
{
    std::string name = platforminstalled() ? filenamefrompath(platform().applicationPath()) : t_param_programName;
    // Where the application is no bundle (a plain executable, as on Linux),
    // the bundle's name is the application's name as the desktop shows it.
    if (platforminstalled() && (name.size() < 4 || !std::equal(name.end() - 4, name.end(), ".app", [](char a, char b) {
                                    return std::tolower(static_cast<unsigned char>(a)) == b;
                                }))) {
        name = platform().applicationName() + ".app";
    }
    if (name.size() >= 4) {
        std::string tail = name.substr(name.size() - 4);
        for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == ".app") {
            name.resize(name.size() - 4);
            if (!hasText) name += "-Grafik";
        }
    }
    return name;
}

}  // namespace

int64_t t_RowBytes(int64_t bitDepth, int64_t width)
{
    switch (bitDepth) {
    case 1: return width / 8;
    case 4: return width / 2;
    case 8: return width;
    case 16: return 2 * width;
    case 24: return 3 * width;
    case 32: return 4 * width;
    default: return 0;
    }
}

namespace {

// Bytes of the graphic block for a window of this depth and size; a width
// that the depth cannot pack into whole bytes is rounded (with a line
// logged). -1 (logged) for a depth the windows do not have.
int64_t graphicBlockBytes(const std::string& p, int64_t bitDepth, int64_t width, int64_t height, int64_t& roundedWidth)
{
    roundedWidth = width;
    switch (bitDepth) {
    case 8:
    case 16:
    case 24:
    case 32: return height * bitDepth * width / 8;
    case 4:
        if (width % 4 != 0) {
            kplog(p + " width with 4 bit depth must be a multiple of 4.");
            roundedWidth = ((width + 1) / 4) * 4;
        }
        return height * roundedWidth / 2;
    case 1:
        if (width % 8 != 0) {
            kplog(p + " width with 1 bit depth must be a multiple of 8.");
            roundedWidth = ((width + 7) / 8) * 8;
        }
        return height * roundedWidth / 8;
    default: kplog(p + " unsupported " + std::to_string(bitDepth) + " bit depth."); return -1;
    }
}

// The character cells of a window with a font, and the bytes of its text
// block (character and colour plane): columns and lines -1 and no block
// without a font.
struct TextBlock {
    int64_t Columns = -1;
    int64_t Lines = -1;
    int64_t Bytes = 0;
};

TextBlock textBlockOf(const t_Font& font, int64_t width, int64_t height)
{
    TextBlock b;
    if (font.Data.empty()) return b;
    b.Columns = font.Width > 0 ? width / font.Width : 0;
    b.Lines = font.Height > 0 ? height / font.Height : 0;
    b.Bytes = b.Columns * b.Lines * 2;
    return b;
}

// Whether the text block fits (logged when not). It is compared with the
// memory available before the graphic block is placed, so together they
// may reach into the 64 K reserve. They must never reach below address 0:
// a text block that would not fit above 0x3FF once the graphic block of
// graphicBytes is placed is refused with the same report, before anything
// is taken.
bool textBlockFits(const std::string& p, const TextBlock& text, int64_t available, int64_t graphicBytes)
{
    if (text.Columns < 0) return true;
    const int64_t highAfterGraphic = blockStart(t_param_highmemory.load(), graphicBytes) - 1;
    if (text.Bytes <= available && !(text.Bytes > 0 && highAfterGraphic - text.Bytes + 1 < 0x400)) return true;
    kplog(p + " has not enough text-video-memory (" + std::to_string(available / 1024) + "K available).");
    kplog("t_InitWindow: Displaying " + std::to_string(text.Columns) + " x " + std::to_string(text.Lines) +
          " characters needs " + sizeK(text.Bytes) + "K text-video-memory.");
    return false;
}

// The record's drawing and update settings as a new window starts with them.
void resetWindowSettings(t_Window& w, int64_t bitDepth, bool autoUpdate, int64_t width, int64_t height,
                         int64_t borderWidth, int64_t borderHeight, bool titleVisible)
{
    t_Store(w.UpdateStarted, 0);
    t_Store(w.UpdateFinished, 0);
    t_Store(w.VerticalBlank, true);
    t_Store(w.IgnoreEvents, false);
    t_Store(w.RefreshRate, 30);
    t_Store(w.AutoUpdate, autoUpdate);
    t_Store(w.QuickUpdate, true);
    t_Store(w.ScrollLock, false);
    t_Store(w.BitDepth, bitDepth);
    t_Store(w.Width, width);
    t_Store(w.Height, height);
    t_Store(w.BorderWidth, borderWidth);
    t_Store(w.BorderHeight, borderHeight);
    t_Store(w.TitleHeight, titleVisible ? t_param_titleBarHeight.load() : 0);
    t_Store(w.RGBColor, t_PaletteColor(0));
    t_Store(w.RGBColorBorder, t_PaletteColor(5));
    t_Store(w.DrawingMode, 0);
    t_Store(w.PositionX, 0);
    t_Store(w.PositionY, 0);
}

// Takes the graphic block from the top of the free memory.
void placeGraphicBlock(t_Window& w, const std::string& p, int64_t bytes, int64_t bitDepth)
{
    const int64_t high = t_param_highmemory.load();
    const int64_t start = blockStart(high, bytes);
    t_Store(w.MemoryStart, start);
    t_Store(w.MemoryEnd, high);
    t_param_highmemory.store(start - 1);
    kplog(p + " = " + std::to_string(t_Load(w.Width)) + " x " + std::to_string(t_Load(w.Height)) + " pixel x " +
          std::to_string(bitDepth) + " bit = " + sizeK(bytes) + "K video-memory = $" + hex(start) + ".");
}

// The text settings of a new window, and its text block (if it has one)
// taken from the top of the free memory.
void placeTextBlock(t_Window& w, const TextBlock& text)
{
    t_Store(w.TextWidth, text.Columns);
    t_Store(w.TextHeight, text.Lines);
    t_Store(w.TextFirstColumn, 1);
    t_Store(w.TextLastColumn, text.Columns);
    t_Store(w.TextFirstLine, 1);
    t_Store(w.TextLastLine, text.Lines);
    t_Store(w.TextHpos, 1);
    t_Store(w.TextVpos, 1);
    t_Store(w.TextColor, 0xC0);
    t_Store(w.LoResOffsetX, 0);
    t_Store(w.LoResOffsetY, 0);
    t_Store(w.LoResMode, 0);
    if (text.Bytes == 0) {
        t_Store(w.TextMemoryStart, -1);
        t_Store(w.TextMemoryEnd, -1);
        return;
    }
    const int64_t textHigh = t_param_highmemory.load();
    const int64_t textStart = blockStart(textHigh, text.Bytes);
    t_Store(w.TextMemoryStart, textStart);
    t_Store(w.TextMemoryEnd, textHigh);
    t_param_highmemory.store(textStart - 1);
}

// Connects the record to its view and platform window and shows the new
// window: cleared, titled, sized, with its border colour. Without a view
// the record stays uninitialised.
void connectWindow(uint8_t window, t_Window& w, const std::string& p, const t_Font& font, int64_t width, int64_t height)
{
    PlatformView view = platforminstalled() ? t_ViewOfWindow(window) : PlatformView{};
    if (!view) {
        t_Store(w.Initialized, false);
        w.Font = t_EmptyFont();
        kplog(p + " could not be initialized, resource undefined.");
        return;
    }
    w.View = view;
    w.Window = t_WindowOfNumber(window);
    w.Font = font;
    std::atomic_ref<bool>(w.Initialized).store(true, std::memory_order_release);
    t_ClearWindowMemory(window);
    t_WindowTitle(window, windowTitleFromApplication(t_Load(w.TextMemoryStart) >= 0));
    t_WindowSize(window, -1, -1, width, height);
    t_ColorBorder(window, 5);
}

}  // namespace

void t_InitWindow(uint8_t window, int64_t bitDepth, bool autoUpdate, int64_t width, int64_t height, int64_t borderWidth,
                  int64_t borderHeight, const t_Font& font, bool titleVisible)
{
    if (window >= t_WindowCount) {
        kplog("t_InitWindow: Window is not a graphic window.");
        return;
    }
    const std::string p = "t_InitWindow: GraphicWindow #" + std::to_string(window);
    kplog(p + " Start.");
    t_MemoryReady();
    uint8_t none = 255;
    t_param_outputWindow.compare_exchange_strong(none, window);
    t_StartAutoUpdateProcess();

    t_Window& w = t_WindowRecord(window);
    if (t_Load(w.Initialized)) freeBlocks(window, p);

    const int64_t available = t_param_highmemory.load() - t_MemoryReserve;

    if (width < 32 || width > 8192) {
        kplog(p + " cannot display " + std::to_string(width) + " horizontal pixel.");
        width = 1280;
    }
    if (height < 32 || height > 8192) {
        kplog(p + " cannot display " + std::to_string(height) + " vertical pixel.");
        height = 800;
    }
    const int64_t n = graphicBlockBytes(p, bitDepth, width, height, width);
    if (n < 0) return;
    if (n > available) {
        kplog(p + " has not enough graphic-video-memory (" + std::to_string(available / 1024) + "K available).");
        kplog("t_InitWindow: Displaying " + std::to_string(width) + " x " + std::to_string(height) + " pixel x " +
              std::to_string(bitDepth) + " bit needs " + sizeK(n) + "K video-memory.");
        return;
    }
    if (!titleVisible) {
        t_WindowTitleVisible(window, false);
        kplog(p + " title will be invisible.");
    }
    if (borderWidth < 0) borderWidth = t_WindowPos(window, 15) - width;
    if (borderHeight < 0) borderHeight = t_WindowPos(window, 16) - height;

    const TextBlock text = textBlockOf(font, width, height);
    if (!textBlockFits(p, text, available, n)) return;

    resetWindowSettings(w, bitDepth, autoUpdate, width, height, borderWidth, borderHeight, titleVisible);
    placeGraphicBlock(w, p, n, bitDepth);
    placeTextBlock(w, text);
    connectWindow(window, w, p, font, width, height);
    kplog(p + " End.");
}

void t_ClearWindowMemory(uint8_t window)
{
    if (window >= t_WindowCount || !t_IsReady()) return;
    const t_Window& w = t_WindowRecord(window);
    int64_t depth = t_Load(w.BitDepth);
    int64_t start = t_Load(w.MemoryStart);
    int64_t bytes = t_RowBytes(depth, t_Load(w.Width)) * t_Load(w.Height);
    // The record may be half set up; never write outside the memory.
    if (start >= 0 && bytes > 0 && start + bytes <= t_MemorySize) {
        if (depth == 32) {
            // Opaque black, alpha first: the four bytes 255, 0, 0, 0 for
            // every whole pixel, written from a pattern in whole words.
            const auto whole = static_cast<size_t>(bytes / 4 * 4);
            std::vector<uint8_t> pattern(std::min<size_t>(whole, 64 * 1024), 0);
            for (size_t k = 0; k < pattern.size(); k += 4) pattern[k] = 255;
            for (size_t done = 0; done < whole; done += pattern.size())
                t_MemoryWrite(start + static_cast<int64_t>(done), pattern.data(),
                              std::min(pattern.size(), whole - done));
        } else {
            t_MemoryFill(start, 0, static_cast<size_t>(bytes));
        }
    }
    int64_t textStart = t_Load(w.TextMemoryStart);
    if (textStart < 0) return;
    int64_t half = (t_Load(w.TextMemoryEnd) - textStart + 1) / 2;
    int64_t cells = t_Load(w.TextWidth) * t_Load(w.TextHeight);
    if (cells <= 0 || cells > half || textStart + half + cells > t_MemorySize) return;
    t_MemoryFill(textStart, 32, static_cast<size_t>(cells));
    t_MemoryFill(textStart + half, t_Load(w.TextColor), static_cast<size_t>(cells));
}

#include "windows/window_init.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <vector>

#include "platform/platform.h"
#include "text/font_file.h"
#include "tools/files.h"
#include "tools/log.h"
#include "tools/numbers.h"
#include "tools/threads.h"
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
    std::sort(blocks.begin(), blocks.end(),
              [](const MovedBlock& a, const MovedBlock& b) { return a.Start > b.Start; });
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
    std::string name = platformInstalled() ? filenamefrompath(platform().applicationPath()) : t_param_programName;
    // Where the application is no bundle (a plain executable, as on Linux),
    // the bundle's name is the application's name as the desktop shows it.
    if (platformInstalled() && (name.size() < 4 || !std::equal(name.end() - 4, name.end(), ".app", [](char a, char b) {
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

void t_InitWindow(uint8_t window, int64_t bitDepth, bool autoUpdate, int64_t width, int64_t height,
                  int64_t borderWidth, int64_t borderHeight, const t_Font& font, bool titleVisible)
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
    int64_t n = 0;
    switch (bitDepth) {
    case 8:
    case 16:
    case 24:
    case 32:
        n = height * bitDepth * width / 8;
        break;
    case 4:
        if (width % 4 != 0) {
            kplog(p + " width with 4 bit depth must be a multiple of 4.");
            width = ((width + 1) / 4) * 4;
        }
        n = height * width / 2;
        break;
    case 1:
        if (width % 8 != 0) {
            kplog(p + " width with 1 bit depth must be a multiple of 8.");
            width = ((width + 7) / 8) * 8;
        }
        n = height * width / 8;
        break;
    default:
        kplog(p + " unsupported " + std::to_string(bitDepth) + " bit depth.");
        return;
    }
    auto reportGraphicShortage = [&] {
        kplog(p + " has not enough graphic-video-memory (" + std::to_string(available / 1024) + "K available).");
        kplog("t_InitWindow: Displaying " + std::to_string(width) + " x " + std::to_string(height) + " pixel x " +
              std::to_string(bitDepth) + " bit needs " + sizeK(n) + "K video-memory.");
    };
    if (n > available) {
        reportGraphicShortage();
        return;
    }
    if (!titleVisible) {
        t_WindowTitleVisible(window, false);
        kplog(p + " title will be invisible.");
    }
    if (borderWidth < 0) borderWidth = t_WindowPos(window, 15) - width;
    if (borderHeight < 0) borderHeight = t_WindowPos(window, 16) - height;

    const bool hasFont = !font.Data.empty();
    int64_t columns = -1;
    int64_t lines = -1;
    int64_t t = 0;
    if (hasFont) {
        columns = font.Width > 0 ? width / font.Width : 0;
        lines = font.Height > 0 ? height / font.Height : 0;
        t = columns * lines * 2;
        auto reportTextShortage = [&] {
            kplog(p + " has not enough text-video-memory (" + std::to_string(available / 1024) + "K available).");
            kplog("t_InitWindow: Displaying " + std::to_string(columns) + " x " + std::to_string(lines) +
                  " characters needs " + sizeK(t) + "K text-video-memory.");
        };
        if (t > available) {
            reportTextShortage();
            return;
        }
        // The text block is compared with the memory available before the
        // graphic block is placed, so together they may reach into the 64 K
        // reserve. They must never reach below address 0: a text block that
        // would not fit above 0x3FF once the graphic block is placed is
        // refused with the same report, before anything is taken.
        int64_t highAfterGraphic = blockStart(t_param_highmemory.load(), n) - 1;
        if (t > 0 && highAfterGraphic - t + 1 < 0x400) {
            reportTextShortage();
            return;
        }
    }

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

    int64_t high = t_param_highmemory.load();
    int64_t start = blockStart(high, n);
    t_Store(w.MemoryStart, start);
    t_Store(w.MemoryEnd, high);
    t_param_highmemory.store(start - 1);
    kplog(p + " = " + std::to_string(width) + " x " + std::to_string(height) + " pixel x " +
          std::to_string(bitDepth) + " bit = " + sizeK(n) + "K video-memory = $" + hex(start) + ".");

    t_Store(w.TextWidth, columns);
    t_Store(w.TextHeight, lines);
    t_Store(w.TextFirstColumn, 1);
    t_Store(w.TextLastColumn, columns);
    t_Store(w.TextFirstLine, 1);
    t_Store(w.TextLastLine, lines);
    t_Store(w.TextHpos, 1);
    t_Store(w.TextVpos, 1);
    t_Store(w.TextColor, 0xC0);
    t_Store(w.LoResOffsetX, 0);
    t_Store(w.LoResOffsetY, 0);
    t_Store(w.LoResMode, 0);
    if (t == 0) {
        t_Store(w.TextMemoryStart, -1);
        t_Store(w.TextMemoryEnd, -1);
    } else {
        int64_t textHigh = t_param_highmemory.load();
        int64_t textStart = blockStart(textHigh, t);
        t_Store(w.TextMemoryStart, textStart);
        t_Store(w.TextMemoryEnd, textHigh);
        t_param_highmemory.store(textStart - 1);
    }

    PlatformView view = platformInstalled() ? t_ViewOfWindow(window) : PlatformView{};
    if (!view) {
        t_Store(w.Initialized, false);
        w.Font = t_EmptyFont();
        kplog(p + " could not be initialized, resource undefined.");
    } else {
        w.View = view;
        w.Window = t_WindowOfNumber(window);
        w.Font = font;
        std::atomic_ref<bool>(w.Initialized).store(true, std::memory_order_release);
        t_ClearWindowMemory(window);
        t_WindowTitle(window, windowTitleFromApplication(t_Load(w.TextMemoryStart) >= 0));
        t_WindowSize(window, -1, -1, width, height);
        t_ColorBorder(window, 5);
    }
    kplog(p + " End.");
}

void t_InitWindow(uint8_t window, int64_t bitDepth, int64_t columns, int64_t lines, int64_t border,
                  const std::string& fontName)
{
    t_MemoryReady();
    t_Font font = t_LoadFontResource(fontName);
    if (font.Data.empty()) {
        kplog("t_InitWindow: Font '" + fontName + "' not found.");
        return;
    }
    t_InitWindow(window, bitDepth, true, font.Width * columns, font.Height * lines, border, border, font, true);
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
            for (int64_t a = start; a + 3 < start + bytes; a += 4) {
                t_MemoryStore(a, 255);
                t_MemoryFill(a + 1, 0, 3);
            }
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

#include "windows/lifecycle.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "seam/platform.h"
#include "tools/binary.h"
#include "tools/log.h"
#include "tools/numbers.h"
#include "tools/text.h"
#include "tools/threads.h"
#include "tools/utf8.h"
#include "windows/memory.h"
#include "windows/menus.h"
#include "windows/runtime.h"
#include "windows/window.h"
#include "windows/window_update.h"

namespace {

void sleepMilliseconds(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// An address as eight upper-case hexadecimal digits with "." after the
// fourth: 00FE.0400.
std::string overviewAddress(int64_t address)
{
    std::string h = uint32tohex(address);
    return h.substr(0, 4) + "." + h.substr(4);
}

// True when every byte belongs to a well-formed UTF-8 sequence.
bool validUtf8(const std::string& s)
{
    size_t at = 0;
    while (at < s.size()) {
        size_t length = 0;
        char32_t code = utf8::decodeat(s, at, length);
        if (code == utf8::Replacement && length == 1) return false;
        at += length;
    }
    return true;
}

std::string overviewK(double bytes) { return realtostring(32, 1, -2, true, bytes / 1024.0); }

}  // namespace

void t_InitMemory()
{
    if (!t_MarkMemoryStarted()) return;
    kplog("t_InitMemory: Start.");
    // In a normal start the first call comes from the program thread.
    if (currentthreadnumber() == 2) setcurrentthreadname("Main Program");
    t_param_highmemory.store(t_param_topMemory);
    t_FillMemory();
    for (uint8_t n = 0; n < t_WindowCount; ++n) t_WindowRecord(n) = t_DefaultWindow();
    if (platforminstalled()) {
        // The documents folder starts as the user's desktop until the
        // program calls t_InitDocumentPath.
        if (t_DocumentPath.empty()) t_DocumentPath = platform().desktopPath() + "/";
        t_TrimMenus();
        onmainsync([] {
            Platform& p = platform();
            if (!p.hasTextView(PlatformTextWindow::Pasteboard)) return;
            p.configureTextView(PlatformTextWindow::Pasteboard, "Menlo", 12);
            p.setTextViewText(PlatformTextWindow::Pasteboard, "");
            p.setTextViewNeedsDisplay(PlatformTextWindow::Pasteboard);
        });
    }
    t_SetMemoryReady(true);
    kplog("t_InitMemory: End.");
}

void t_MemoryReady()
{
    if (!t_MemoryStarted()) t_InitMemory();
    while (!t_IsReady()) sleepMilliseconds(10);
}

std::string t_MemoryOverview(const std::string& prefix)
{
    t_MemoryReady();
    std::vector<ByteArray> lines;
    auto add = [&](const std::string& line) {
        std::string full = prefix + line;
        lines.emplace_back(full.begin(), full.end());
    };
    int64_t highest = 0;
    for (uint8_t n = 0; n < t_WindowCount; ++n) {
        const t_Window& w = t_WindowRecord(n);
        if (!t_Load(w.Initialized)) continue;
        int64_t start = t_Load(w.MemoryStart);
        int64_t end = t_Load(w.MemoryEnd);
        add(overviewAddress(start) + "-" + overviewAddress(end) + " : Grafik Fenster #" + std::to_string(n) + ": " +
            std::to_string(t_Load(w.Width)) + " x " + std::to_string(t_Load(w.Height)) + " Pixeln x " +
            std::to_string(t_Load(w.BitDepth)) + " Bit (" + overviewK(static_cast<double>(end - start + 1)) + " K)");
        highest = std::max(highest, end + 1);
        int64_t textStart = t_Load(w.TextMemoryStart);
        if (textStart >= 0) {
            int64_t textEnd = t_Load(w.TextMemoryEnd);
            add(overviewAddress(textStart) + "-" + overviewAddress(textEnd) + " : Text   Fenster #" +
                std::to_string(n) + ": " + std::to_string(t_Load(w.TextWidth)) + " x " +
                std::to_string(t_Load(w.TextHeight)) + " Zeichen (" +
                overviewK(static_cast<double>(textEnd - textStart + 1)) + " K)");
            highest = std::max(highest, textEnd + 1);
        }
    }
    add(overviewAddress(t_param_topMemory) + "           = Oberste Speicheradresse (t_param_topMemory) (" +
        overviewK(16777216.0) + " K)");
    if (highest > 0 && highest <= 0xFFFFFE)
        add(overviewAddress(highest) + "-" + overviewAddress(t_param_topMemory) + " = Freier Anwenderspeicher (" +
            overviewK(static_cast<double>(0x1000000 - highest)) + " K)");
    int64_t high = t_param_highmemory.load();
    add("0000.0000-" + overviewAddress(high) + " : Freier Anwenderspeicher (t_param_highmemory) (" +
        overviewK(static_cast<double>(high + 1)) + " K)");
    sorttextsdescending(lines);
    ByteArray joined = joinbinary(lines, 13);
    std::string text(joined.begin(), joined.end());
    if (!validUtf8(text)) return texttostring(joined);
    return text;
}

void t_ResetWindowMemory()
{
    // Stop the update process and wait (bounded) until it has said so. The
    // bound is generous (20 s): a process that was launched but has not yet
    // begun may be held back long on a loaded machine, and one that outlives
    // this wait would run on into the next test's runtime.
    t_param_autoUpdateRunning.store(false);
    t_SetMemoryReady(false);
    for (int i = 0; i < 10000 && t_AutoUpdateProcessActive(); ++i) sleepMilliseconds(2);
    t_ResetMenuActionTable();
    t_param_outputWindow.store(255);
    t_param_highmemory.store(t_param_topMemory);
    t_ClearMemoryStarted();
}

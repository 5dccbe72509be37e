#include "printer/printer.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "seam/platform.h"
#include "tools/clock.h"
#include "tools/log.h"
#include "tools/numbers.h"
#include "tools/text.h"
#include "tools/threads.h"

namespace {

// Printed text (UTF-8 bytes) with its pending flag under one lock.
class p_TextBuffer {
public:
    // Appends the bytes and raises the pending flag.
    void append(std::string_view bytes)
    {
        std::lock_guard<std::mutex> lock(m_);
        text_.insert(text_.end(), bytes.begin(), bytes.end());
        pending_ = true;
    }
    // If the pending flag is raised: copies the whole text into `out`, clears
    // the flag and answers true. Otherwise answers false and leaves `out`.
    bool takeIfPending(ByteArray& out)
    {
        std::lock_guard<std::mutex> lock(m_);
        if (!pending_) return false;
        out = text_;
        pending_ = false;
        return true;
    }
    // Drops the text and clears the flag.
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_);
        text_.clear();
        pending_ = false;
    }
    // A copy of the whole text.
    ByteArray bytes() const
    {
        std::lock_guard<std::mutex> lock(m_);
        return text_;
    }
    // Whether text was appended since it was last taken or cleared.
    bool pending() const
    {
        std::lock_guard<std::mutex> lock(m_);
        return pending_;
    }

private:
    mutable std::mutex m_;
    ByteArray text_;
    bool pending_ = false;
};

// The printer's buffer (p_PrinterText with its flag p_PrinterUpdatePending)
// and the console's (t_ConsoleText).
p_TextBuffer printerText;
p_TextBuffer consoleText;
// Absolute time in ms of the last update of the printer's view.
std::atomic<int64_t> printerLastUpdate{0};
// True while the update process runs; clearing it ends the process.
std::atomic<bool> printerProcessRunning{false};

// True from the start of the update process's body to its last line; lets
// the test seam wait for the end.
std::atomic<bool> processActive{false};

constexpr PlatformTextWindow kPrinter = PlatformTextWindow::VirtualPrinter;
constexpr PlatformTextWindow kConsole = PlatformTextWindow::SystemConsole;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Runs work on the main thread: at once there, otherwise queued on the main
// queue while the caller sleeps in 1 ms steps until the work has signalled
// that it is done. The flag lives in shared storage, so it stays valid even
// for a caller that has gone.
void onMainWaiting(const std::function<void()>& work)
{
    Platform& p = platform();
    if (p.isMainThread()) {
        work();
        return;
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    p.runOnMainAsync([work, done] {
        work();
        done->store(true, std::memory_order_release);
    });
    while (!done->load(std::memory_order_acquire)) sleepMs(1);
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// values above U+10FFFF).
bool validUtf8(const ByteArray& b)
{
    size_t i = 0;
    const size_t n = b.size();
    while (i < n) {
        const uint8_t c = b[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else
            return false;
        if (n - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((b[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b[i + k] & 0x3F);
        }
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

bool clearTextWindow(PlatformTextWindow which, p_TextBuffer& buffer)
{
    bool ok = false;
    onMainWaiting([&] {
        Platform& p = platform();
        if (!p.hasTextView(which)) return;
        buffer.clear();
        p.setTextViewText(which, "");
        p.setTextViewNeedsDisplay(which);
        ok = true;
    });
    return ok;
}

}  // namespace

ByteArray p_PrinterText() { return printerText.bytes(); }

bool p_PrinterUpdatePending() { return printerText.pending(); }

int64_t p_PrinterLastUpdate() { return printerLastUpdate.load(); }

bool p_PrinterProcessRunning() { return printerProcessRunning.load(); }

ByteArray t_ConsoleText() { return consoleText.bytes(); }

void t_ConsoleAppend(const std::string& text) { consoleText.append(text); }

void p_InitPrinter()
{
    bool present = false;
    onMainWaiting([&] { present = platform().hasTextView(kPrinter); });
    if (!present) {
        kplog("p_InitPrinter: Virtual printer window is nil, resource undefined.");
        return;
    }
    onMainWaiting([] {
        Platform& p = platform();
        p_SetRuler(rulerstring(160, false, true));
        p.configureTextView(kPrinter, "Menlo", 12);
        p.setTextViewText(kPrinter, "");
        p.setTextViewNeedsDisplay(kPrinter);
        printerText.clear();
    });
    // The flag is raised here rather than by the process itself, so that two
    // quick calls cannot start two processes.
    bool expected = false;
    if (printerProcessRunning.compare_exchange_strong(expected, true)) {
        processActive.store(true);
        startbackgroundprocess(p_PrinterAutoUpdateProcess);
    }
}

void p_SetRuler(const std::string& text)
{
    onMainWaiting([&] {
        Platform& p = platform();
        if (!p.hasTextView(kPrinter)) {
            kplog("p_SetRuler: Virtual printer window is nil, resource undefined.");
            return;
        }
        if (p.hasRuler(kPrinter)) p.setRulerText(kPrinter, text);
    });
}

void p_SetPrinter(const std::string& text)
{
    onMainWaiting([&] {
        Platform& p = platform();
        if (!p.hasTextView(kPrinter)) {
            kplog("p_SetPrinter: Virtual printer window is nil, resource undefined.");
            return;
        }
        p.setTextViewText(kPrinter, text);
        p.setTextViewNeedsDisplay(kPrinter);
    });
}

std::string p_GetPrinter()
{
    std::string text;
    onMainWaiting([&] {
        Platform& p = platform();
        if (!p.hasTextView(kPrinter)) {
            kplog("p_GetPrinter: Virtual printer window is nil, resource undefined.");
            return;
        }
        text = p.textViewText(kPrinter);
    });
    return text;
}

void p_PrinterAutoUpdateProcess()
{
    processActive.store(true);
    const int64_t number = currentthreadnumber();
    kplog("p_PrinterAutoUpdateProcess: Start as thread #" + std::to_string(number));
    if (number >= 3) setcurrentthreadname("p_PrinterAutoUpdate");
    // p_InitPrinter has raised p_PrinterProcessRunning before starting this
    // thread; raising it again here could undo a stop that came first.
    ByteArray taken;
    while (printerProcessRunning.load()) {
        const int64_t now = absolutemilliseconds();
        if (printerText.pending() && now - printerLastUpdate.load() >= 101 && printerText.takeIfPending(taken)) {
            const std::string text = validUtf8(taken) ? stringof(taken) : texttostring(taken);
            // Without a platform (the process outlived it) there is no view.
            if (platforminstalled()) p_SetPrinter(text);
            printerLastUpdate.store(now);
        }
        sleepMs(10);
    }
    printerProcessRunning.store(false);
    kplog("p_PrinterAutoUpdateProcess: End.");
    processActive.store(false);
}

void p_Print(const std::string& text) { printerText.append(text); }

bool p_ClearPrinter() { return clearTextWindow(kPrinter, printerText); }

bool t_ClearConsole() { return clearTextWindow(kConsole, consoleText); }

void p_StopPrinterForTesting()
{
    printerProcessRunning.store(false);
    // Bounded by 20 s: a process that was started but has not yet begun may
    // be held back long on a loaded machine.
    for (int i = 0; i < 10000 && processActive.load(); ++i) sleepMs(2);
    printerText.clear();
    printerLastUpdate.store(0);
}

#include "windows/memory.h"

#include <chrono>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "seam/platform.h"
#include "tools/binary.h"
#include "tools/large.h"
#include "tools/log.h"
#include "tools/numbers.h"
#include "tools/text.h"
#include "tools/threads.h"
#include "tools/utf8.h"
#include "windows/menus.h"
#include "windows/runtime.h"
#include "windows/window.h"
#include "windows/window_update.h"

std::atomic<int64_t> t_param_highmemory{t_param_topMemory};

namespace {

std::atomic<bool> memoryStarted{false};
std::atomic<bool> memoryReady{false};
std::atomic<uint8_t*> memoryBase{nullptr};

// The memory is allocated once and kept for the life of the process (a test
// reset refills it instead of freeing it), aligned to 64 bytes so that the
// renderer can read it in whole aligned words.
uint8_t* allocateMemory()
{
    uint8_t* base = memoryBase.load(std::memory_order_acquire);
    if (base == nullptr) {
        // The whole memory is filled at once right after. A large block
        // starts on a 2 MiB boundary with huge pages advised, so that takes
        // eight page faults instead of some four thousand; on a virtual
        // machine those cost about 60 ms, most of a short command-line run.
        // The heap's own mapping of 16 MiB is not aligned, and the part
        // before its first 2 MiB boundary still took some 500 faults.
        base = static_cast<uint8_t*>(largeallocate(static_cast<size_t>(t_MemorySize)));
        if (base == nullptr) throw std::bad_alloc();
        memoryBase.store(base, std::memory_order_release);
    }
    return base;
}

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
        char32_t code = utf8::decodeAt(s, at, length);
        if (code == utf8::Replacement && length == 1) return false;
        at += length;
    }
    return true;
}

std::string overviewK(double bytes) { return realtostring(32, 1, -2, true, bytes / 1024.0); }

}  // namespace

uint8_t* t_MemoryBase() { return memoryBase.load(std::memory_order_acquire); }

bool t_IsReady() { return memoryReady.load(std::memory_order_acquire); }

bool t_MemoryStarted() { return memoryStarted.load(std::memory_order_acquire); }

void t_InitMemory()
{
    bool expected = false;
    if (!memoryStarted.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) return;
    kplog("t_InitMemory: Start.");
    // In a normal start the first call comes from the program thread.
    if (currentthreadnumber() == 2) setcurrentthreadname("Main Program");
    t_param_highmemory.store(t_param_topMemory);
    uint8_t* base = allocateMemory();
    std::memset(base, 255, static_cast<size_t>(t_MemorySize));
    for (uint8_t n = 0; n < t_WindowCount; ++n) t_WindowRecord(n) = t_DefaultWindow();
    if (platformInstalled()) {
        // The documents folder starts as the user's desktop until the
        // program calls t_InitDocumentPath.
        if (t_DocumentPath.empty()) t_DocumentPath = platform().desktopPath() + "/";
        t_TrimMenus();
        onMainSync([] {
            Platform& p = platform();
            if (!p.hasTextView(PlatformTextWindow::Pasteboard)) return;
            p.configureTextView(PlatformTextWindow::Pasteboard, "Menlo", 12);
            p.setTextViewText(PlatformTextWindow::Pasteboard, "");
            p.setTextViewNeedsDisplay(PlatformTextWindow::Pasteboard);
        });
    }
    memoryReady.store(true, std::memory_order_release);
    kplog("t_InitMemory: End.");
}

void t_MemoryReady()
{
    if (!memoryStarted.load(std::memory_order_acquire)) {
        t_InitMemory();
    }
    while (!memoryReady.load(std::memory_order_acquire)) sleepMilliseconds(10);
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
        add(overviewAddress(start) + "-" + overviewAddress(end) + " : Grafik Fenster #" +
            std::to_string(n) + ": " + std::to_string(t_Load(w.Width)) + " x " +
            std::to_string(t_Load(w.Height)) + " Pixeln x " + std::to_string(t_Load(w.BitDepth)) +
            " Bit (" + overviewK(static_cast<double>(end - start + 1)) + " K)");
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
    add(overviewAddress(t_param_topMemory) +
        "           = Oberste Speicheradresse (t_param_topMemory) (" + overviewK(16777216.0) + " K)");
    if (highest > 0 && highest <= 0xFFFFFE)
        add(overviewAddress(highest) + "-" + overviewAddress(t_param_topMemory) +
            " = Freier Anwenderspeicher (" + overviewK(static_cast<double>(0x1000000 - highest)) +
            " K)");
    int64_t high = t_param_highmemory.load();
    add("0000.0000-" + overviewAddress(high) + " : Freier Anwenderspeicher (t_param_highmemory) (" +
        overviewK(static_cast<double>(high + 1)) + " K)");
    sorttextsdescending(lines);
    ByteArray joined = joinbinary(lines, 13);
    std::string text(joined.begin(), joined.end());
    if (!validUtf8(text)) return texttostring(joined);
    return text;
}

// Whole aligned words are read and written as 8-byte relaxed atomics, the
// ragged ends byte by byte. The writers of single pixels use byte atomics
// on the same memory; both kinds are plain moves on the machines we build
// for, so a reader sees every byte either old or new, never torn garbage.
//
// The assumption. C++ gives no meaning to a 1-byte and an 8-byte atomic
// view of the same bytes; the code relies on what the hardware does: both
// views lock-free, each a single aligned load or store, which x86-64 and
// AArch64 perform as one access whose bytes are each either old or new.
// The asserts stop a build for a platform where a view would take a lock
// (two different locks would then guard the same bytes) or where words
// need more than 8-byte alignment (the memory is aligned to 64 bytes and
// word accesses start at multiples of 8).
static_assert(std::atomic_ref<uint8_t>::is_always_lock_free, "byte atomics must be plain moves");
static_assert(std::atomic_ref<uint64_t>::is_always_lock_free, "word atomics must be plain moves");
static_assert(sizeof(uint64_t) == 8 && std::atomic_ref<uint64_t>::required_alignment <= 8,
              "words are 8 bytes at addresses that are multiples of 8");
#if !defined(__x86_64__) && !defined(__aarch64__)
#error "the memory's mixed byte and word atomics are checked only for x86-64 and AArch64"
#endif
void t_MemoryRead(int64_t address, uint8_t* destination, size_t count)
{
    uint8_t* base = t_MemoryBase();
    size_t at = static_cast<size_t>(address);
    size_t end = at + count;
    while (at < end && (at & 7) != 0) {
        *destination++ = std::atomic_ref<uint8_t>(base[at]).load(std::memory_order_relaxed);
        ++at;
    }
    while (at + 8 <= end) {
        uint64_t word = std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(base + at))
                            .load(std::memory_order_relaxed);
        std::memcpy(destination, &word, 8);
        destination += 8;
        at += 8;
    }
    while (at < end) {
        *destination++ = std::atomic_ref<uint8_t>(base[at]).load(std::memory_order_relaxed);
        ++at;
    }
}

void t_MemoryWrite(int64_t address, const uint8_t* source, size_t count)
{
    uint8_t* base = t_MemoryBase();
    size_t at = static_cast<size_t>(address);
    size_t end = at + count;
    while (at < end && (at & 7) != 0) {
        std::atomic_ref<uint8_t>(base[at]).store(*source++, std::memory_order_relaxed);
        ++at;
    }
    while (at + 8 <= end) {
        uint64_t word;
        std::memcpy(&word, source, 8);
        std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(base + at))
            .store(word, std::memory_order_relaxed);
        source += 8;
        at += 8;
    }
    while (at < end) {
        std::atomic_ref<uint8_t>(base[at]).store(*source++, std::memory_order_relaxed);
        ++at;
    }
}

void t_MemoryFill(int64_t address, uint8_t value, size_t count)
{
    uint8_t* base = t_MemoryBase();
    size_t at = static_cast<size_t>(address);
    size_t end = at + count;
    uint64_t word = 0x0101010101010101ull * value;
    while (at < end && (at & 7) != 0) {
        std::atomic_ref<uint8_t>(base[at]).store(value, std::memory_order_relaxed);
        ++at;
    }
    while (at + 8 <= end) {
        std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(base + at))
            .store(word, std::memory_order_relaxed);
        at += 8;
    }
    while (at < end) {
        std::atomic_ref<uint8_t>(base[at]).store(value, std::memory_order_relaxed);
        ++at;
    }
}

void t_ResetWindowMemory()
{
    // Stop the update process and wait (bounded) until it has said so. The
    // bound is generous (20 s): a process that was launched but has not yet
    // begun may be held back long on a loaded machine, and one that outlives
    // this wait would run on into the next test's runtime.
    t_param_autoUpdateRunning.store(false);
    memoryReady.store(false, std::memory_order_release);
    for (int i = 0; i < 10000 && t_AutoUpdateProcessActive(); ++i) sleepMilliseconds(2);
    t_ResetMenuActionTable();
    t_param_outputWindow.store(255);
    t_param_highmemory.store(t_param_topMemory);
    memoryStarted.store(false, std::memory_order_release);
}

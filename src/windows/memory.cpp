#include "windows/memory.h"

#include <chrono>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "tools/binary.h"
#include "tools/large.h"
#include "tools/numbers.h"
#include "tools/text.h"
#include "tools/utf8.h"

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

}  // namespace

uint8_t* t_MemoryBase() { return memoryBase.load(std::memory_order_acquire); }

bool t_IsReady() { return memoryReady.load(std::memory_order_acquire); }

bool t_MemoryStarted() { return memoryStarted.load(std::memory_order_acquire); }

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
        uint64_t word =
            std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(base + at)).load(std::memory_order_relaxed);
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
        std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(base + at)).store(word, std::memory_order_relaxed);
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
        std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(base + at)).store(word, std::memory_order_relaxed);
        at += 8;
    }
    while (at < end) {
        std::atomic_ref<uint8_t>(base[at]).store(value, std::memory_order_relaxed);
        ++at;
    }
}

bool t_MarkMemoryStarted()
{
    bool expected = false;
    return memoryStarted.compare_exchange_strong(expected, true, std::memory_order_acq_rel);
}

void t_FillMemory()
{
    uint8_t* base = allocateMemory();
    std::memset(base, 255, static_cast<size_t>(t_MemorySize));
}

void t_SetMemoryReady(bool ready) { memoryReady.store(ready, std::memory_order_release); }

void t_ClearMemoryStarted() { memoryStarted.store(false, std::memory_order_release); }

#include "tools/large.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <unordered_map>

// Sanitizer builds keep every block on the sanitizer's heap, whose guard
// zones, delayed reuse and race detection would not see mapped and reused
// blocks.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KP_LARGE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KP_LARGE_SANITIZED 1
#endif
#endif
#if defined(__linux__) && !defined(KP_LARGE_SANITIZED)
#include <sys/mman.h>
#include <unistd.h>
#define KP_LARGE_MAPPED 1
#else
#define KP_LARGE_MAPPED 0
#endif

namespace {

// Small blocks of largeallocate are 64-byte aligned (a cache line).
constexpr size_t kSmallAlignment = 64;

#if KP_LARGE_MAPPED

// A large block is a mapping of whole 2 MiB pages that starts on a 2 MiB
// boundary; the caller gets its start. The record of live blocks keeps
// each one's mapped length, so that a block handed out again for a smaller
// request is still unmapped whole, and so that operator delete, which is
// not always told the size, can tell a large block from a heap one.
struct Block {
    void* Base = nullptr;
    size_t Length = 0;  // bytes mapped, a multiple of kLargeBlockBytes
};

// Memory straight from the C heap, for the record of live blocks. Through
// operator new and delete, a node of the record freed while the lock is
// held (an entry erased when its block is freed, or the old bucket array
// when the record grows) would go to releaseMapped, which takes the lock
// again whenever the node happens to start on a 2 MiB boundary: the thread
// would wait on itself for ever.
template <class T>
struct HeapAllocator {
    using value_type = T;
    HeapAllocator() = default;
    template <class U>
    HeapAllocator(const HeapAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_alloc();
        if (void* p = std::malloc(n * sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, size_t) noexcept { std::free(p); }
    template <class U>
    bool operator==(const HeapAllocator<U>&) const noexcept
    {
        return true;
    }
};

struct State {
    std::mutex Lock;
    std::array<Block, kLargeCacheBlocks> Cached{};  // oldest first
    size_t Count = 0;
    size_t Bytes = 0;
    // start -> mapped length
    std::unordered_map<uintptr_t, size_t, std::hash<uintptr_t>, std::equal_to<uintptr_t>,
                       HeapAllocator<std::pair<const uintptr_t, size_t>>>
        Live;
};

State& state()
{
    // Never destroyed: blocks may be freed by static destructors of other
    // units after this one's would have run. Its own small allocations
    // come from the heap, never from here.
    static State* s = new State;
    return *s;
}

size_t mappedLength(size_t bytes) { return (bytes + kLargeBlockBytes - 1) & ~(kLargeBlockBytes - 1); }

void unmap(const Block& b) { munmap(b.Base, b.Length); }

// Maps length bytes (a multiple of 2 MiB) on a 2 MiB boundary: one extra
// 2 MiB is mapped and the unaligned head and tail are given back. With
// sparse set, the mapping reserves no swap space (MAP_NORESERVE).
void* mapAligned(size_t length, bool sparse)
{
    const size_t total = length + kLargeBlockBytes;
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS | (sparse ? MAP_NORESERVE : 0);
    void* p = mmap(nullptr, total, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const uintptr_t start = uintptr_t(p);
    const uintptr_t aligned = (start + kLargeBlockBytes - 1) & ~uintptr_t(kLargeBlockBytes - 1);
    if (aligned > start) munmap(p, aligned - start);
    const uintptr_t tail = aligned + length;
    const uintptr_t end = start + total;
    if (end > tail) munmap(reinterpret_cast<void*>(tail), end - tail);
    void* base = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(base, length, MADV_HUGEPAGE);
#endif
    return base;
}

// Enters a fresh mapping into the record of live blocks; unmaps it and
// gives null when the record cannot grow.
void* enter(void* base, size_t length) noexcept
{
    if (base == nullptr) return nullptr;
    try {
        State& s = state();
        std::lock_guard<std::mutex> hold(s.Lock);
        s.Live.emplace(uintptr_t(base), length);
        return base;
    } catch (...) {
    }
    unmap(Block{base, length});
    return nullptr;
}

// Takes the smallest cached block of at least length bytes and less than
// twice that (so a small request does not take the block a large one is
// waiting for) and enters it as live.
void* takeCached(size_t length)
{
    State& s = state();
    std::lock_guard<std::mutex> hold(s.Lock);
    size_t best = s.Count;
    for (size_t i = 0; i < s.Count; ++i) {
        const size_t l = s.Cached[i].Length;
        if (l < length || l / 2 >= length) continue;
        if (best == s.Count || l < s.Cached[best].Length) best = i;
    }
    if (best == s.Count) return nullptr;
    const Block b = s.Cached[best];
    try {
        s.Live.emplace(uintptr_t(b.Base), b.Length);
    } catch (...) {
        return nullptr;  // the block stays cached
    }
    for (size_t i = best; i + 1 < s.Count; ++i) s.Cached[i] = s.Cached[i + 1];
    --s.Count;
    s.Bytes -= b.Length;
    return b.Base;
}

void* allocateMapped(size_t bytes) noexcept
{
    if (bytes > size_t(-1) / 2) return nullptr;
    const size_t length = mappedLength(bytes);
    if (void* p = takeCached(length)) return p;
    return enter(mapAligned(length, false), length);
}

// Frees p when it is a live large block and tells whether it was one.
// Only starts of 2 MiB pages can be.
bool releaseMapped(void* p) noexcept
{
    if (p == nullptr || (uintptr_t(p) & (kLargeBlockBytes - 1)) != 0) return false;
    // Blocks pushed out of the cache are unmapped after the lock is given
    // back.
    std::array<Block, kLargeCacheBlocks + 1> drop{};
    size_t dropped = 0;
    {
        State& s = state();
        std::lock_guard<std::mutex> hold(s.Lock);
        const auto it = s.Live.find(uintptr_t(p));
        if (it == s.Live.end()) return false;
        const Block b{p, it->second};
        s.Live.erase(it);
        if (b.Length > kLargeCacheBytes) {
            drop[dropped++] = b;
        } else {
            while (s.Count > 0 && (s.Count == kLargeCacheBlocks || s.Bytes + b.Length > kLargeCacheBytes)) {
                drop[dropped++] = s.Cached[0];
                s.Bytes -= s.Cached[0].Length;
                for (size_t i = 0; i + 1 < s.Count; ++i) s.Cached[i] = s.Cached[i + 1];
                --s.Count;
            }
            s.Cached[s.Count++] = b;
            s.Bytes += b.Length;
        }
    }
    for (size_t i = 0; i < dropped; ++i) unmap(drop[i]);
    return true;
}

// operator new's work: a large block for large requests, the heap for the
// rest; null when neither has the memory.
void* allocateAny(size_t bytes) noexcept
{
    if (bytes >= kLargeBlockBytes) return allocateMapped(bytes);
    return std::malloc(bytes == 0 ? 1 : bytes);
}

// What operator new does when there is no memory: asks the new-handler to
// make some and tries again, or throws when there is none.
void* allocateOrThrow(size_t bytes)
{
    for (;;) {
        if (void* p = allocateAny(bytes)) return p;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

void* allocateOrNull(size_t bytes) noexcept
{
    try {
        return allocateOrThrow(bytes);
    } catch (...) {
        return nullptr;
    }
}

void releaseAny(void* p) noexcept
{
    if (!releaseMapped(p)) std::free(p);
}

#endif

}  // namespace

#if KP_LARGE_MAPPED
// The program's operator new and delete: every large std::vector, string
// or buffer comes from the mapped blocks. The aligned forms stay the
// library's.
void* operator new(size_t bytes) { return allocateOrThrow(bytes); }
void* operator new[](size_t bytes) { return allocateOrThrow(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return allocateOrNull(bytes); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return allocateOrNull(bytes); }
void operator delete(void* p) noexcept { releaseAny(p); }
void operator delete[](void* p) noexcept { releaseAny(p); }
void operator delete(void* p, size_t) noexcept { releaseAny(p); }
void operator delete[](void* p, size_t) noexcept { releaseAny(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { releaseAny(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { releaseAny(p); }
#endif

void* largeallocate(size_t bytes) noexcept
{
#if KP_LARGE_MAPPED
    if (bytes >= kLargeBlockBytes) return allocateMapped(bytes);
#endif
    return ::operator new(bytes == 0 ? 1 : bytes, std::align_val_t(kSmallAlignment), std::nothrow);
}

void* largeallocatezeroed(size_t bytes) noexcept
{
#if KP_LARGE_MAPPED
    if (bytes >= kLargeBlockBytes) {
        if (bytes > size_t(-1) / 2) return nullptr;
        const size_t length = mappedLength(bytes);
        return enter(mapAligned(length, true), length);
    }
#endif
    void* p = largeallocate(bytes);
    if (p != nullptr) std::memset(p, 0, bytes);
    return p;
}

void largefree(void* p, size_t bytes) noexcept
{
    if (p == nullptr) return;
#if KP_LARGE_MAPPED
    if (bytes >= kLargeBlockBytes) {
        releaseMapped(p);
        return;
    }
#endif
    ::operator delete(p, std::align_val_t(kSmallAlignment));
}

void largetrim() noexcept
{
#if KP_LARGE_MAPPED
    std::array<Block, kLargeCacheBlocks> drop{};
    size_t dropped = 0;
    {
        State& s = state();
        std::lock_guard<std::mutex> hold(s.Lock);
        for (size_t i = 0; i < s.Count; ++i) drop[dropped++] = s.Cached[i];
        s.Count = 0;
        s.Bytes = 0;
    }
    for (size_t i = 0; i < dropped; ++i) unmap(drop[i]);
#endif
}

size_t largecachedbytes() noexcept
{
#if KP_LARGE_MAPPED
    State& s = state();
    std::lock_guard<std::mutex> hold(s.Lock);
    return s.Bytes;
#else
    return 0;
#endif
}

bool largemapped() noexcept { return KP_LARGE_MAPPED != 0; }

void largeadvise(const void* p, size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const uintptr_t begin = (uintptr_t(p) + kLargeBlockBytes - 1) & ~uintptr_t(kLargeBlockBytes - 1);
    const uintptr_t end = (uintptr_t(p) + bytes) & ~uintptr_t(kLargeBlockBytes - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

void largerelease(void* p, size_t bytes) noexcept
{
#if KP_LARGE_MAPPED
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (uintptr_t(p) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(p) + bytes) & ~(page - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
#else
    (void)p;
    (void)bytes;
#endif
}

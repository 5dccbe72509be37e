#include "tools/large.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>

// AddressSanitizer builds keep every block on its heap, whose guard zones
// and delayed reuse find overruns and late uses that mapped and reused
// blocks would hide.
#if defined(__SANITIZE_ADDRESS__)
#define KP_LARGE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KP_LARGE_ASAN 1
#endif
#endif
#if defined(__linux__) && !defined(KP_LARGE_ASAN)
#include <sys/mman.h>
#define KP_LARGE_MAPPED 1
#else
#define KP_LARGE_MAPPED 0
#endif

namespace {

// A large block is a mapping of whole 2 MiB pages that starts on a 2 MiB
// boundary. Its first 64 bytes hold the mapping's length, so that a block
// handed out again for a smaller request is still unmapped whole; the
// caller's bytes follow, 64-byte aligned.
constexpr size_t kHeader = 64;

struct Block {
    void* Base = nullptr;
    size_t Length = 0;  // bytes mapped, a multiple of kLargeBlockBytes
};

struct Cache {
    std::mutex Lock;
    std::array<Block, kLargeCacheBlocks> Blocks{};  // oldest first
    size_t Count = 0;
    size_t Bytes = 0;
};

Cache& cache()
{
    // Never destroyed: blocks may be freed by static destructors of other
    // units after this one's would have run.
    static Cache* c = new Cache;
    return *c;
}

size_t mappedLength(size_t bytes)
{
    return (bytes + kHeader + kLargeBlockBytes - 1) & ~(kLargeBlockBytes - 1);
}

#if KP_LARGE_MAPPED
void unmap(const Block& b) { munmap(b.Base, b.Length); }

// Maps length bytes (a multiple of 2 MiB) on a 2 MiB boundary: one extra
// 2 MiB is mapped and the unaligned head and tail are given back.
// With sparse set, the mapping reserves no swap space (MAP_NORESERVE).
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

// Takes the smallest cached block of at least length bytes and at most
// twice that, so a small request does not take the block a large one is
// waiting for.
Block takeCached(size_t length)
{
    Cache& c = cache();
    std::lock_guard<std::mutex> hold(c.Lock);
    size_t best = c.Count;
    for (size_t i = 0; i < c.Count; ++i) {
        const size_t l = c.Blocks[i].Length;
        if (l < length || l / 2 > length) continue;
        if (best == c.Count || l < c.Blocks[best].Length) best = i;
    }
    if (best == c.Count) return {};
    const Block b = c.Blocks[best];
    for (size_t i = best; i + 1 < c.Count; ++i) c.Blocks[i] = c.Blocks[i + 1];
    --c.Count;
    c.Bytes -= b.Length;
    return b;
}
#endif

}  // namespace

void* largeallocate(size_t bytes) noexcept
{
#if KP_LARGE_MAPPED
    if (bytes >= kLargeBlockBytes && bytes <= size_t(-1) / 2) {
        const size_t length = mappedLength(bytes);
        Block b = takeCached(length);
        if (b.Base == nullptr) {
            b.Base = mapAligned(length, false);
            b.Length = length;
        }
        if (b.Base == nullptr) return nullptr;
        *static_cast<size_t*>(b.Base) = b.Length;
        return static_cast<uint8_t*>(b.Base) + kHeader;
    }
    if (bytes >= kLargeBlockBytes) return nullptr;
#endif
    return ::operator new(bytes == 0 ? 1 : bytes, std::align_val_t(kHeader), std::nothrow);
}

void* largeallocatezeroed(size_t bytes) noexcept
{
#if KP_LARGE_MAPPED
    if (bytes >= kLargeBlockBytes) {
        if (bytes > size_t(-1) / 2) return nullptr;
        const size_t length = mappedLength(bytes);
        void* base = mapAligned(length, true);
        if (base == nullptr) return nullptr;
        *static_cast<size_t*>(base) = length;
        return static_cast<uint8_t*>(base) + kHeader;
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
        Block b;
        b.Base = static_cast<uint8_t*>(p) - kHeader;
        b.Length = *static_cast<const size_t*>(b.Base);
        // Blocks pushed out of the cache are unmapped after the lock is
        // given back.
        std::array<Block, kLargeCacheBlocks + 1> drop{};
        size_t dropped = 0;
        {
            Cache& c = cache();
            std::lock_guard<std::mutex> hold(c.Lock);
            if (b.Length > kLargeCacheBytes) {
                drop[dropped++] = b;
            } else {
                while (c.Count > 0 && (c.Count == kLargeCacheBlocks || c.Bytes + b.Length > kLargeCacheBytes)) {
                    drop[dropped++] = c.Blocks[0];
                    c.Bytes -= c.Blocks[0].Length;
                    for (size_t i = 0; i + 1 < c.Count; ++i) c.Blocks[i] = c.Blocks[i + 1];
                    --c.Count;
                }
                c.Blocks[c.Count++] = b;
                c.Bytes += b.Length;
            }
        }
        for (size_t i = 0; i < dropped; ++i) unmap(drop[i]);
        return;
    }
#endif
    (void)bytes;
    ::operator delete(p, std::align_val_t(kHeader));
}

void largetrim() noexcept
{
#if KP_LARGE_MAPPED
    std::array<Block, kLargeCacheBlocks> drop{};
    size_t dropped = 0;
    {
        Cache& c = cache();
        std::lock_guard<std::mutex> hold(c.Lock);
        for (size_t i = 0; i < c.Count; ++i) drop[dropped++] = c.Blocks[i];
        c.Count = 0;
        c.Bytes = 0;
    }
    for (size_t i = 0; i < dropped; ++i) unmap(drop[i]);
#endif
}

size_t largecachedbytes() noexcept
{
#if KP_LARGE_MAPPED
    Cache& c = cache();
    std::lock_guard<std::mutex> hold(c.Lock);
    return c.Bytes;
#else
    return 0;
#endif
}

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

#pragma once
// Memory for large arrays. Every byte array and the other large arrays of
// the codecs, conversions, transforms and decoders come from here.
//
// Blocks of at least kLargeBlockBytes (2 MiB) are mapped straight from the
// system, start on a 2 MiB boundary and are advised to use transparent huge
// pages: a fresh 64 MiB array then costs 32 page faults instead of 16384,
// which on a virtual machine took longer than the codecs' own work. Freed
// large blocks are kept in a small bounded cache (at most kLargeCacheBlocks
// blocks and kLargeCacheBytes bytes) and handed out again to the next
// request they fit, so a codec that runs repeatedly on pictures of one size
// touches memory that is already mapped. Smaller blocks come from the
// ordinary heap. All functions are thread-safe; the cache is guarded by one
// short lock that is never held while memory is mapped, unmapped or
// written.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

constexpr size_t kLargeBlockBytes = size_t(2) << 20;
constexpr size_t kLargeCacheBlocks = 4;
constexpr size_t kLargeCacheBytes = size_t(256) << 20;

// Memory for bytes bytes, aligned to 64 bytes; nullptr when the system has
// none. largefree must get the same byte count.
void* largeallocate(size_t bytes) noexcept;
void largefree(void* p, size_t bytes) noexcept;

// Zero-filled memory for bytes bytes, freed with largefree. A large block
// is always a fresh mapping that only reserves address space: its pages
// become memory where they are first written, so a table laid out for the
// largest possible input costs only what is used.
void* largeallocatezeroed(size_t bytes) noexcept;

// Unmaps every cached block (tests, and callers that know a phase of large
// arrays is over).
void largetrim() noexcept;

// Bytes currently held in the cache of freed large blocks.
size_t largecachedbytes() noexcept;

// Advises huge pages for the whole 2 MiB pages inside [p, p + bytes), for
// large memory that did not come from largeallocate.
void largeadvise(const void* p, size_t bytes) noexcept;

// The standard allocator interface over largeallocate, for containers.
template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() noexcept = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        void* p = largeallocate(n * sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) noexcept { largefree(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const LargeAllocator<U>&) const noexcept
    {
        return true;
    }
};

// A growable array whose storage comes from largeallocate.
template <class T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

#pragma once
// Memory for large arrays. Every request of kLargeBlockBytes (2 MiB) or
// more that the program makes through operator new (so every byte array,
// picture and table held in a std::vector) and every direct call of
// largeallocate is served here; smaller ones come from the ordinary heap.
//
// A large block is mapped straight from the system, starts on a 2 MiB
// boundary and is advised to use transparent huge pages: a fresh 64 MiB
// array then costs 32 page faults instead of 16384, which on a virtual
// machine took longer than the codecs' own work. Freed large blocks are kept
// in a small bounded cache (at most kLargeCacheBlocks blocks and
// kLargeCacheBytes bytes) and handed out again to the next request they
// fit, so a codec that runs repeatedly on pictures of one size writes
// memory that is already mapped. The cache holds one 4096 x 4096 aRGB
// picture and a few smaller blocks at most, since what it keeps counts as
// the program's memory. All functions are thread-safe; the cache
// and the record of live blocks are guarded by one short lock that is never
// held while memory is mapped, unmapped or written.
//
// The arrays stay plain std::vector with the standard allocator, whose
// copies, fills and moves are single memcpy and memset calls (with an
// allocator of its own, libstdc++'s vector copies element by element, six
// times slower on a 64 MiB array). Builds with AddressSanitizer or
// ThreadSanitizer leave operator new to the sanitizer and take every block
// from its heap, whose checks would otherwise not see these blocks.

#include <cstddef>
#include <cstdint>

constexpr size_t kLargeBlockBytes = size_t(2) << 20;
constexpr size_t kLargeCacheBlocks = 4;
constexpr size_t kLargeCacheBytes = size_t(128) << 20;

// Memory for bytes bytes, aligned to 64 bytes; nullptr when the system has
// none. Freed with largefree (bytes is the same count; it only tells large
// blocks from small ones).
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

// Whether large requests of operator new are served by the mapped blocks
// (false in sanitizer builds and on systems without mmap).
bool largemapped() noexcept;

// Advises huge pages for the whole 2 MiB pages inside [p, p + bytes), for
// large memory that did not come from largeallocate.
void largeadvise(const void* p, size_t bytes) noexcept;

// Gives the whole pages inside [p, p + bytes) back to the system: memory
// whose content is no longer needed, such as the part of a large picture
// that was already converted into another array, stops counting as the
// program's before the array is freed. The pages stay valid and read as
// zeros afterwards. Does nothing in sanitizer builds, whose heap keeps its
// own bookkeeping in freed memory.
void largerelease(void* p, size_t bytes) noexcept;

#include "platform/picture_decode_pixels.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

void allocatepixels(PlatformPicture& picture)
{
    const size_t count = static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height);
    picture.Pixels.clear();
    picture.Pixels.reserve(count);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // A large picture is a fresh mapping from the allocator, not yet
    // touched. Asking for 2 MiB pages over its whole 2 MiB blocks before the
    // first write turns one page fault per 4 KiB into one per 2 MiB: for a
    // 64 MiB picture that is 32 faults instead of 16384, which cost more
    // than the zero fill itself. Where the system does not allow it, the
    // advice is ignored.
    constexpr uintptr_t kHuge = uintptr_t{2} << 20;
    const auto first = reinterpret_cast<uintptr_t>(picture.Pixels.data());
    const uintptr_t begin = (first + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (first + count * sizeof(uint32_t)) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
    picture.Pixels.resize(count);
}

#include "platform/platform.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {
// The process-wide platform: one desktop per process.
std::atomic<Platform*> installed{nullptr};
}  // namespace

Platform& platform()
{
    Platform* p = installed.load(std::memory_order_acquire);
    if (p == nullptr) {
        // Calling the runtime before a platform exists is a programming
        // error in the embedding code, not a condition the runtime can
        // report through its own operations.
        std::fputs("platform: no platform installed\n", stderr);
        std::abort();
    }
    return *p;
}

void installPlatform(Platform* p) { installed.store(p, std::memory_order_release); }

bool platformInstalled() { return installed.load(std::memory_order_acquire) != nullptr; }

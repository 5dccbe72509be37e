#include "seam/platform.h"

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

namespace {
std::atomic<uint64_t> generation{0};
}  // namespace

void installplatform(Platform* p)
{
    generation.fetch_add(1, std::memory_order_acq_rel);
    installed.store(p, std::memory_order_release);
}

uint64_t platformgeneration() { return generation.load(std::memory_order_acquire); }

bool platforminstalled() { return installed.load(std::memory_order_acquire) != nullptr; }

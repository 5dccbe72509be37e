/*
 * Keeps the step count and the current wait kind in atomics that any thread may read, while the
 * line-input depth is per thread, so inlineinput answers for its caller alone.
 */
#include "text/key_wait.h"

#include <atomic>

namespace {

std::atomic<int64_t> keyWaitSteps{0};
std::atomic<int> keyWaitNow{static_cast<int>(t_KeyWait::None)};
// Nesting depth of line-input key loops on this thread (the program thread).
thread_local int lineInputDepth = 0;

}  // namespace

int64_t t_KeyWaitSteps() { return keyWaitSteps.load(std::memory_order_relaxed); }

t_KeyWait t_KeyWaitNow() { return static_cast<t_KeyWait>(keyWaitNow.load(std::memory_order_acquire)); }

namespace textcells {

KeyWaitScope::KeyWaitScope(t_KeyWait kind) { keyWaitNow.store(static_cast<int>(kind), std::memory_order_release); }
// Stores None, not the kind that was set before, so these scopes must not nest.
KeyWaitScope::~KeyWaitScope() { keyWaitNow.store(static_cast<int>(t_KeyWait::None), std::memory_order_release); }
void countkeywaitstep() { keyWaitSteps.fetch_add(1, std::memory_order_relaxed); }
// A depth, not a flag: when a nested line input ends, the outer one stays marked.
LineInputScope::LineInputScope() { ++lineInputDepth; }
LineInputScope::~LineInputScope() { --lineInputDepth; }
bool inlineinput() { return lineInputDepth > 0; }

}  // namespace textcells

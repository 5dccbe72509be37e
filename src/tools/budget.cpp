/*
 * Holds a process-wide byte limit against which a step's need is compared, and remembers for each
 * thread the latest need that was refused. Unless set earlier, the limit is settled on first use
 * from the environment or the physical memory. Nothing is reserved or counted down, so steps
 * running side by side are each measured against the full limit.
 */
#include "tools/budget.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>

namespace {

constexpr int64_t kMiB = int64_t{1} << 20;
constexpr int64_t kSmallestMachineBudget = 256 * kMiB;
constexpr int64_t kLargestMachineBudget = int64_t{8} << 30;
constexpr int64_t kLargestSize = int64_t{1} << 62;

// 0 until the first use, which sets the starting value.
std::atomic<int64_t> budget{0};
thread_local int64_t refused = 0;

}  // namespace

int64_t machinememorybudget()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pagesize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pagesize <= 0) return kLargestMachineBudget;
    const int64_t half = static_cast<int64_t>(pages) / 2 * pagesize;
    if (half < kSmallestMachineBudget) return kSmallestMachineBudget;
    return half > kLargestMachineBudget ? kLargestMachineBudget : half;
}

int64_t defaultmemorybudget()
{
    if (const char* value = std::getenv("RASTERBENCH_MEMORY")) {
        if (const auto bytes = parsememorysize(value)) return *bytes;
    }
    return machinememorybudget();
}

int64_t memorybudget()
{
    int64_t value = budget.load(std::memory_order_relaxed);
    if (value > 0) return value;
    // Two threads that meet here both compute the same starting value.
    int64_t expected = 0;
    value = defaultmemorybudget();
    // Stores only while the budget is still 0, so a value set by another thread in the meantime is
    // kept; the reload returns whichever won.
    budget.compare_exchange_strong(expected, value, std::memory_order_relaxed);
    return budget.load(std::memory_order_relaxed);
}

void setmemorybudget(int64_t bytes)
{
    budget.store(bytes > 0 ? bytes : defaultmemorybudget(), std::memory_order_relaxed);
}

std::optional<int64_t> parsememorysize(const std::string& text)
{
    size_t at = 0;
    int64_t number = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0) {
        // Keeps number * 10 + 9 within int64_t; the exact limit is applied once the unit is known.
        if (number > kLargestSize / 10) return std::nullopt;
        number = number * 10 + (text[at] - '0');
        ++at;
    }
    if (at == 0 || number == 0) return std::nullopt;
    std::string unit;
    for (; at < text.size(); ++at) unit += static_cast<char>(std::toupper(static_cast<unsigned char>(text[at])));
    int shift = 0;
    if (!unit.empty() && (unit[0] == 'K' || unit[0] == 'M' || unit[0] == 'G')) {
        shift = unit[0] == 'K' ? 10 : unit[0] == 'M' ? 20 : 30;
        unit.erase(0, 1);
        if (unit == "IB" || unit == "B") unit.clear();
    } else if (unit == "B") {
        unit.clear();
    }
    // Shifting the limit down instead of number up avoids overflow: with G, number may be at most
    // 2^62 >> 30 = 2^32.
    if (!unit.empty() || number > (kLargestSize >> shift)) return std::nullopt;
    return number << shift;
}

bool memorybudgetfits(int64_t bytes)
{
    if (bytes >= 0 && bytes <= memorybudget()) return true;
    // A later refusal replaces this one, while a step that fits leaves it standing until
    // takememorybudgetrefusal clears it.
    refused = bytes < 0 ? INT64_MAX : bytes;
    return false;
}

int64_t takememorybudgetrefusal()
{
    const int64_t bytes = refused;
    refused = 0;
    return bytes;
}

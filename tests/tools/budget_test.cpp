// The memory budget: sizes as users write them, the value it starts with,
// and the note of a refused step.

#include <gtest/gtest.h>

#include <cstdlib>

#include "tools/budget.h"

namespace {

constexpr int64_t kBudgetKiB = 1024, kBudgetMiB = kBudgetKiB * 1024, kBudgetGiB = kBudgetMiB * 1024;

// Sets the budget for the test's length and gives the old one back.
class ToolBudgetScope {
public:
    explicit ToolBudgetScope(int64_t bytes) : old_(memorybudget()) { setmemorybudget(bytes); }
    ~ToolBudgetScope() { setmemorybudget(old_); }

private:
    int64_t old_;
};

TEST(MemoryBudget, SizesAsUsersWriteThem)
{
    const struct {
        const char* text;
        std::optional<int64_t> bytes;
    } cases[] = {
        {"4096", 4096},
        {"64K", 64 * kBudgetKiB},
        {"64k", 64 * kBudgetKiB},
        {"512M", 512 * kBudgetMiB},
        {"512MB", 512 * kBudgetMiB},
        {"1500MiB", 1500 * kBudgetMiB},
        {"2G", 2 * kBudgetGiB},
        {"2gib", 2 * kBudgetGiB},
        {"100B", 100},
        {"4194304G", int64_t{1} << 52},
        // Refused: nothing, zero, signs, fractions, blanks, unknown units
        // and sizes above 2^62.
        {"", std::nullopt},
        {"0", std::nullopt},
        {"0M", std::nullopt},
        {"-1G", std::nullopt},
        {"+1G", std::nullopt},
        {"1.5G", std::nullopt},
        {" 1G", std::nullopt},
        {"1 G", std::nullopt},
        {"1T", std::nullopt},
        {"G", std::nullopt},
        {"1GG", std::nullopt},
        {"4294967297G", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parsememorysize(c.text), c.bytes) << '"' << c.text << '"';
}

TEST(MemoryBudget, TheMachinesShareIsHalfItsMemoryWithinBounds)
{
    const int64_t share = machinememorybudget();
    EXPECT_GE(share, 256 * kBudgetMiB);
    EXPECT_LE(share, 8 * kBudgetGiB);
}

TEST(MemoryBudget, TheEnvironmentSetsTheStartingValue)
{
    const char* old = std::getenv("RASTERBENCH_MEMORY");
    const std::string kept = old != nullptr ? old : "";
    setenv("RASTERBENCH_MEMORY", "300M", 1);
    EXPECT_EQ(defaultmemorybudget(), 300 * kBudgetMiB);
    // A value that is no size leaves the machine's share.
    setenv("RASTERBENCH_MEMORY", "viel", 1);
    EXPECT_EQ(defaultmemorybudget(), machinememorybudget());
    if (old != nullptr) {
        setenv("RASTERBENCH_MEMORY", kept.c_str(), 1);
    } else {
        unsetenv("RASTERBENCH_MEMORY");
    }
}

TEST(MemoryBudget, AStepFitsUpToTheBudgetAndARefusalIsNotedOnce)
{
    const ToolBudgetScope scope(1000);
    takememorybudgetrefusal();
    EXPECT_TRUE(memorybudgetfits(0));
    EXPECT_TRUE(memorybudgetfits(1000));
    EXPECT_EQ(takememorybudgetrefusal(), 0);
    EXPECT_FALSE(memorybudgetfits(1001));
    EXPECT_EQ(takememorybudgetrefusal(), 1001);
    EXPECT_EQ(takememorybudgetrefusal(), 0);
    // A size that overflowed (negative) never fits.
    EXPECT_FALSE(memorybudgetfits(-1));
    EXPECT_EQ(takememorybudgetrefusal(), INT64_MAX);
    // 0 gives the starting value back.
    setmemorybudget(0);
    EXPECT_EQ(memorybudget(), defaultmemorybudget());
}

}  // namespace

// The command line of the batch mode: steps in order, output options, key
// escapes.

#include <gtest/gtest.h>

#include "entry/batch.h"

namespace {

// Feeds literal argument lists to ParseBatchArguments and compares the filled BatchOptions or the
// exact error text, then checks DecodeBatchKeys by itself. The two meet in the text of a key step:
// the parser stores it as typed, backslash included, and the decoder turns the escapes into bytes.
// The parser tests build their own options, so nothing carries over between them.
TEST(BatchArguments, StepsKeepTheirOrderAndOutputsAreTakenApart)
{
    BatchOptions options;
    std::string error;
    ASSERT_TRUE(ParseBatchArguments({"--headless", "--keys", "1\\r", "--open", "a.png", "--screen", "s.txt", "--menu",
                                     "Komprimieren/Optimieren", "--answer", "", "--snapshot", "shots"},
                                    options, error));
    // --screen and --snapshot fill fields and add no step, so the menu gets index 2 although
    // --screen stands before it.
    ASSERT_EQ(options.Steps.size(), 4u);
    EXPECT_EQ(options.Steps[0].What, BatchStep::Kind::Keys);
    EXPECT_EQ(options.Steps[0].Text, "1\\r");
    EXPECT_EQ(options.Steps[1].What, BatchStep::Kind::Open);
    EXPECT_EQ(options.Steps[1].Text, "a.png");
    EXPECT_EQ(options.Steps[2].What, BatchStep::Kind::Menu);
    EXPECT_EQ(options.Steps[2].Text, "Komprimieren/Optimieren");
    EXPECT_EQ(options.Steps[3].What, BatchStep::Kind::Answer);
    // An empty string counts as a value; taking it for a missing one would refuse the whole line.
    EXPECT_EQ(options.Steps[3].Text, "");
    EXPECT_EQ(options.ScreenFile, "s.txt");
    EXPECT_EQ(options.SnapshotDir, "shots");
}

TEST(BatchArguments, UnknownOptionsAndMissingValuesAreRefused)
{
    BatchOptions options;
    std::string error;
    EXPECT_FALSE(ParseBatchArguments({"--headless", "--opne", "a.png"}, options, error));
    EXPECT_EQ(error, "unknown argument \"--opne\"");
    // The same error string is used again, so the new message has to replace the old one, not
    // follow it.
    EXPECT_FALSE(ParseBatchArguments({"--headless", "--open"}, options, error));
    EXPECT_EQ(error, "--open needs a value");
}

TEST(BatchArguments, TheMemoryBudgetIsASize)
{
    BatchOptions options;
    std::string error;
    ASSERT_TRUE(ParseBatchArguments({"--headless", "--memory", "512M", "--open", "a.png"}, options, error));
    // M counts in units of 2^20, so 512M is 536870912 bytes.
    EXPECT_EQ(options.MemoryBudget, int64_t{512} << 20);
    EXPECT_EQ(options.Steps.size(), 1u);
    EXPECT_FALSE(ParseBatchArguments({"--headless", "--memory", "viel"}, options, error));
    EXPECT_EQ(error, "--memory viel: not a size (bytes, or a number with K, M or G, e.g. 512M)");
}

TEST(BatchArguments, KeyEscapes)
{
    const struct {
        const char* typed;
        std::string keys;
    } cases[] = {
        {"12\\r", "12\r"},     {"\\e", "\x1b"},       {"\\\\", "\\"},
        {"\\x41\\x0d", "A\r"}, {"\\xe4", "\xc3\xa4"},  // code $E4 is the character ä
        {"\\xZZ", "\\xZZ"},                            // no hexadecimal digits: the backslash stands for itself
        {"\\q", "\\q"},        {"a\\", "a\\"},        {"ö", "ö"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeBatchKeys(c.typed), c.keys) << c.typed;
}

}  // namespace

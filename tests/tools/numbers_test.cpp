#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tools/numbers.h"

TEST(IntToString, DigitsGroupingAndPad)
{
    struct Case {
        int64_t value, padchar, width;
        bool grouping;
        std::string expected;
    };
    const Case cases[] = {
        {-1234567, ' ', 12, true, "  -1.234.567"},
        {-1234567, ' ', 1, true, "-1.234.567"},
        {0, ' ', 1, true, "0"},
        {0, ' ', 0, false, "0"},
        {123, ' ', 1, true, "123"},
        {1234, ' ', 1, true, "1.234"},
        {123456, ' ', 1, true, "123.456"},
        {1234567, ' ', 1, false, "1234567"},
        {42, '0', 5, false, "00042"},
        {-42, '0', 5, false, "00-42"},
        {42, 0xE4, 4, false, "\u00E4\u00E442"},
        {42, -1, 10, false, "42"},
        {42, 0xD800, 3, false, std::string(1, '\0') + "42"},
        {42, ' ', INT64_MIN, false, "42"},
        {42, ' ', 32769, false, std::string(32767, ' ') + "42"},
        {42, ' ', 32770, false, "42"},  // a pad above 32767 is left out
        {INT64_MIN, ' ', 1, true, "-9.223.372.036.854.775.808"},
        {INT64_MAX, ' ', 1, false, "9223372036854775807"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inttostring(c.value, c.padchar, c.width, c.grouping), c.expected) << c.value << " w" << c.width;
}

TEST(DoubleToString, ShortestRoundTripWithComma)
{
    struct Case {
        double value;
        std::string expected;
    };
    const Case cases[] = {
        {3.0, "3"},
        {2.5, "2,5"},
        {0.0, "0"},
        {-0.0, "-0"},
        {-2.5, "-2,5"},
        {0.1, "0,1"},
        {1234.5678, "1234,5678"},
        {100.0, "100"},
        {0.0001, "0,0001"},
        {0.00001, "1e-05"},
        {1e16, "10000000000000000"},
        {std::ldexp(1.0, 60), "1,152921504606847e+18"},
        {1e300, "1e+300"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases) EXPECT_EQ(doubletostring(c.value), c.expected) << c.value;
}

TEST(RealToString, CommaPadTruncationAndExponents)
{
    struct Case {
        int64_t padchar, width, decimals;
        bool grouping;
        double value;
        std::string expected;
    };
    const Case cases[] = {
        {' ', 1, 2, false, 2.5, "2,50"},
        {' ', 1, -2, true, 16384.0, "16.384"},
        {' ', 1, -2, true, 1.0009765625, "1"},
        {' ', 6, 2, false, -3.14159, "    -3,14"},
        {' ', 1, 2, false, 2.999, "2,99"},
        {' ', 1, -2, false, 1.5, "1,5"},
        {' ', 1, -2, false, 2.0, "2"},
        {' ', 1, 0, false, 2.999, "2"},
        {' ', 1, 6, false, 0.00001, "0,000010"},
        {' ', 1, 0, false, std::ldexp(1.0, 60), "1152921504606847000"},
        {' ', 1, 0, true, std::ldexp(1.0, 60), "1.152.921.504.606.847.000"},
        {' ', 1, 0, false, std::ldexp(1.0, 54) + 4, "18014398509481988"},
        {' ', 1, -10, false, 1.25e-7, "0,000000125"},
        {' ', 1, 3, false, -1.5e-5, "-0,000"},
        {'*', 5, 1, false, 7.25, "****7,2"},
        {' ', 1, 2, false, std::numeric_limits<double>::infinity(), "inf"},
        {' ', 1, 2, false, std::numeric_limits<double>::quiet_NaN(), "nan"},
        {' ', 1, INT64_MIN, false, 1.5, "1,5"},
        // A fill of more than 32767 zeros is left out.
        {' ', 1, 40000, false, 1.5, "1,5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(realtostring(c.padchar, c.width, c.decimals, c.grouping, c.value), c.expected)
            << c.value << " d" << c.decimals;
    EXPECT_EQ(realtostring(' ', 1, 32767, false, 0.5).size(), 2u + 32767u);
}

TEST(HexFormatting, UpperCaseDigits)
{
    EXPECT_EQ(bytetohex(0), "00");
    EXPECT_EQ(bytetohex(0xAB), "AB");
    EXPECT_EQ(bytetohex(0x1FE), "FE");
    EXPECT_EQ(bytetohex(-1), "FF");
    EXPECT_EQ(stringof(uint16tohexbinary(0x12ABCDEF)), "CDEF");
    EXPECT_EQ(stringof(uint16tohexbinary(5)), "0005");
    EXPECT_EQ(stringof(uint32tohexbinary(0x1234ABCDEF)), "34ABCDEF");
    EXPECT_EQ(uint32tohex(255), "000000FF");
    EXPECT_EQ(uint32tohex(-1), "FFFFFFFF");
}

TEST(RulerString, DecadesAndMargins)
{
    EXPECT_EQ(rulerstring(25, false, false), "....!....1....!....2....!");
    EXPECT_EQ(rulerstring(10, false, false), "....!....1");
    EXPECT_EQ(rulerstring(0, false, false), "");
    EXPECT_EQ(rulerstring(-5, false, false), "");
    EXPECT_EQ(rulerstring(-10, false, true), "LR");
    EXPECT_EQ(rulerstring(12, false, true), "L...!....1.R");
    EXPECT_EQ(rulerstring(20, false, true), "L...!....1....!....R");

    std::string plain = rulerstring(110, false, false);
    EXPECT_EQ(plain.substr(90, 20), "....!....0....!....1");
    std::string full = rulerstring(110, true, false);
    ASSERT_EQ(full.size(), 110u);
    EXPECT_EQ(full.substr(90, 20), "....!...10....!...11");
    // The decade number in the last column is replaced by a dot: column 99
    // holds the "1" of "10", which the R would cut off.
    std::string margins = rulerstring(100, true, true);
    ASSERT_EQ(margins.size(), 100u);
    EXPECT_EQ(margins.substr(90), "....!....R");
    EXPECT_EQ(rulerstring(101, true, true).substr(90), "....!...10R");
}

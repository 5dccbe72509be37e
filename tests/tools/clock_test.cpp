#include <gtest/gtest.h>

#include <ctime>

#include "tools/clock.h"

// The stamps count from 1 January 2001 UTC, 978307200 seconds after the
// start of the C library's time.
TEST(AbsoluteTime, CountsFrom2001)
{
    double before = static_cast<double>(std::time(nullptr)) - 978307200.0;
    double now = absolutetime();
    int64_t ms = absolutemilliseconds();
    double after = static_cast<double>(std::time(nullptr)) - 978307200.0;
    EXPECT_GE(now, before);
    EXPECT_LE(now, after + 1.0);
    EXPECT_GE(ms, static_cast<int64_t>(now * 1000.0));
    EXPECT_LE(ms, static_cast<int64_t>((after + 1.0) * 1000.0));
}

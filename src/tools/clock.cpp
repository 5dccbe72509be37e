#include "tools/clock.h"

#include <chrono>

namespace {
// Seconds from 1 January 1970 to 1 January 2001, both UTC: 31 years, 8 of
// them leap years.
constexpr int64_t Seconds1970To2001 = 978307200;
}  // namespace

double absolutetime()
{
    auto since1970 = std::chrono::system_clock::now().time_since_epoch();
    double seconds = std::chrono::duration<double>(since1970).count();
    return seconds - static_cast<double>(Seconds1970To2001);
}

int64_t absolutemilliseconds()
{
    // Counted in integers, so the stamp does not pick up the rounding of a
    // double product; it is the truncated value of absolutetime() * 1000.
    auto since1970 = std::chrono::system_clock::now().time_since_epoch();
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(since1970).count();
    int64_t since2001 = micros - Seconds1970To2001 * 1000000;
    return since2001 / 1000;
}

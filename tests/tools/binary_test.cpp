/*
 * Checks the helpers that fill, split, join and read byte arrays, mostly at their edges. Unusable
 * input gives an empty array or 0, and a request too large for memory also leaves a log line. Each
 * test builds its own data, and splitting and joining are also checked against each other.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/binary.h"
#include "tools/log.h"

TEST(ByteArrays, FilledBinary)
{
    EXPECT_EQ(filledbinary(7, 3), (ByteArray{7, 7, 7}));
    EXPECT_TRUE(filledbinary(7, 0).empty());
    EXPECT_TRUE(filledbinary(7, -5).empty());
}

// A request the system cannot satisfy is reported, not fatal. The address
// sanitizer's allocator stops the program on such requests instead of
// failing them, so the case runs only in builds without it.
#if defined(__SANITIZE_ADDRESS__)
#define KP_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature; that test has an #if of its own because a
// preprocessor without the operator could not parse it.
#define KP_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef KP_ADDRESS_SANITIZER
TEST(ByteArrays, FilledBinaryBeyondMemory)
{
    LogCapture capture;
    EXPECT_TRUE(filledbinary(7, INT64_MAX).empty());
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"filledbinary: Out of memory"});
}
#endif

TEST(ByteArrays, SplitAndJoin)
{
    using Pieces = std::vector<ByteArray>;
    struct Case {
        ByteArray bytes;
        Pieces pieces;
    };
    // A separator ends a piece, so {1, 0, 2, 0} gives two pieces and not three, and no bytes give
    // no pieces.
    const Case cases[] = {
        {{1, 0, 2, 0}, {{1}, {2}}},     {{0, 1}, {{}, {1}}},      {{}, {}}, {{0}, {{}}}, {{0, 0}, {{}, {}}},
        {{1, 0, 0, 2}, {{1}, {}, {2}}}, {{1, 2, 3}, {{1, 2, 3}}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitbinary(c.bytes, 0), c.pieces);

    EXPECT_EQ(joinbinary({{1}, {2}}, 0), (ByteArray{1, 0, 2}));
    EXPECT_EQ(joinbinary({{}, {1}}, 9), (ByteArray{9, 1}));
    EXPECT_EQ(joinbinary({{1, 2}}, 9), (ByteArray{1, 2}));
    EXPECT_TRUE(joinbinary({}, 9).empty());
    // Joining the pieces gives back the bytes, except for a trailing
    // separator, which splitting drops.
    ByteArray sample{3, 10, 10, 4, 5, 10, 6};
    EXPECT_EQ(joinbinary(splitbinary(sample, 10), 10), sample);
}

TEST(ByteArrays, ReadIntegers)
{
    ByteArray b{0x12, 0x34, 0x56, 0x78, 0x9A};
    EXPECT_EQ(getuint32bigendian(b, 0), 0x12345678u);
    EXPECT_EQ(getuint32bigendian(b, 1), 0x3456789Au);
    EXPECT_EQ(getuint32littleendian(b, 0), 0x78563412u);
    EXPECT_EQ(getuint32littleendian(b, 1), 0x9A785634u);
    // A read needs four bytes, so offset 1 is the last good one here. INT64_MAX - 2 would overflow
    // if a bounds check added 4 to it.
    const int64_t badOffsets[] = {2, 5, -1, INT64_MAX, INT64_MIN, INT64_MAX - 2};
    for (int64_t off : badOffsets) {
        EXPECT_EQ(getuint32bigendian(b, off), 0u) << off;
        EXPECT_EQ(getuint32littleendian(b, off), 0u) << off;
        EXPECT_EQ(getint32signmagnitude(b, off), 0) << off;
    }
    EXPECT_EQ(getuint32bigendian(ByteArray{1, 2, 3}, 0), 0u);
    EXPECT_EQ(getuint32bigendian(ByteArray{}, 0), 0u);

    EXPECT_EQ(getint32signmagnitude(ByteArray{5, 0, 0, 0}, 0), 5);
    EXPECT_EQ(getint32signmagnitude(ByteArray{5, 0, 0, 0x80}, 0), -5);
    // The last byte's top bit is the sign and the other 31 bits the magnitude, so all ones is
    // -2147483647, not the -1 of two's complement.
    EXPECT_EQ(getint32signmagnitude(ByteArray{0xFF, 0xFF, 0xFF, 0xFF}, 0), -2147483647);
    EXPECT_EQ(getint32signmagnitude(ByteArray{0xFF, 0xFF, 0xFF, 0x7F}, 0), 2147483647);
    EXPECT_EQ(getint32signmagnitude(ByteArray{0, 0, 0, 0x80}, 0), 0);
}

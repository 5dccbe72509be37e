/*
 * Tests size arithmetic that refuses to overflow, and a byte reader that refuses to run past its
 * end. Products and sums come back as optionals, so a refusal cannot be mistaken for a size of 0.
 * The reader tests send one object through several calls, so an expectation depends on the
 * position and ok() state that earlier calls left.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "tools/bytes.h"
#include "tools/checked.h"

TEST(CheckedSize, ProductsAndTheirLimits)
{
    struct Case {
        std::initializer_list<int64_t> factors;
        uint64_t limit;
        std::optional<uint64_t> product;
    };
    // The limit itself is allowed: 16384 * 16384 is exactly 2^28. Twice INT64_MAX is 2^64 - 2 and
    // still fits, three times does not. A zero factor gives 0 even beside factors whose own
    // product would overflow, and no factors give 1.
    const Case cases[] = {
        {{16384, 16384}, uint64_t{1} << 28, uint64_t{1} << 28},
        {{16384, 16385}, uint64_t{1} << 28, std::nullopt},
        {{INT64_MAX, 2}, UINT64_MAX, uint64_t{INT64_MAX} * 2},
        {{INT64_MAX, 3}, UINT64_MAX, std::nullopt},
        {{65535, 65535, 4, 4}, UINT64_MAX, uint64_t{65535} * 65535 * 16},
        {{0, INT64_MAX, INT64_MAX}, UINT64_MAX, 0},
        {{5, -1}, UINT64_MAX, std::nullopt},
        {{}, UINT64_MAX, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkedsize(c.factors, c.limit), c.product);
    }
    EXPECT_EQ(checkedsum(INT64_MAX, INT64_MAX), uint64_t{INT64_MAX} * 2);
    // The last argument is the limit: 10 + 20 is 30, one above 29.
    EXPECT_EQ(checkedsum(10, 20, 29), std::nullopt);
    EXPECT_EQ(checkedsum(-1, 20), std::nullopt);
}

TEST(ByteReader, ReadsInBothByteOrdersAndStopsAtTheEnd)
{
    const ByteArray bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    ByteReader reader(bytes);
    EXPECT_EQ(reader.u8(), 0x01u);
    EXPECT_EQ(reader.u16le(), 0x0302u);
    EXPECT_EQ(reader.u32be(), 0x04050607u);
    EXPECT_TRUE(reader.ok());
    EXPECT_EQ(reader.remaining(), 0u);
    // A read past the end yields 0, so ok() is what tells it from a stored zero byte.
    EXPECT_EQ(reader.u8(), 0u);
    EXPECT_FALSE(reader.ok());

    ByteReader at(bytes);
    EXPECT_EQ(at.u32leAt(3), 0x07060504u);
    EXPECT_EQ(at.u16beAt(6), 0u) << "one byte short of the end";
    EXPECT_FALSE(at.ok());
    EXPECT_EQ(at.position(), 0u) << "reads at an offset do not move the reader";
}

TEST(ByteReader, FailedReadsLeaveThePositionAndHugeCountsFail)
{
    const ByteArray bytes{1, 2, 3, 4};
    ByteReader reader(bytes);
    reader.skip(2);
    EXPECT_TRUE(reader.bytes(3).empty());
    EXPECT_EQ(reader.position(), 2u);
    // The offset plus four bytes wraps round to 2, which would pass a plain comparison with the
    // size.
    EXPECT_EQ(reader.u32leAt(UINT64_MAX - 1), 0u);
    reader.seek(UINT64_MAX);
    EXPECT_FALSE(reader.ok());
    EXPECT_EQ(reader.position(), 2u);

    ByteReader whole(bytes);
    EXPECT_EQ(whole.bytes(4).size(), 4u);
    EXPECT_TRUE(whole.ok());
}

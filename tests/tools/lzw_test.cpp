/*
 * Tests the LZW functions on hand-worked codes, on random data and on malformed streams. Data
 * takes two routes that must agree: the stepwise one through arrays of integer codes, packed and
 * unpacked at a given width, and the whole-stream one, whose first byte is that width. The
 * decoders return an empty array both for empty data and for a refusal, so the valid and overflow
 * flags carry the difference. Several tests also capture the log and expect it to stay empty, even
 * for refused input.
 */
#include "tools/lzw.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tools/log.h"

namespace {

using Codes = std::vector<int64_t>;

// Decodes without lzwdecompress, so that the round trips compare two separate routes back to the
// same bytes.
ByteArray restore(const ByteArray& stream)
{
    // The four-step path of the callers: width byte, unpack, decode.
    if (stream.empty()) return {};
    return lzwunpackedtotext(lzwpackedtounpacked(ByteArray(stream.begin() + 1, stream.end()), stream[0]));
}

TEST(Lzw, Fixtures)
{
    LogCapture log;
    {
        const LzwCodes c = texttolzwunpacked({});
        EXPECT_TRUE(c.Codes.empty());
        EXPECT_EQ(c.Width, 8);
        EXPECT_TRUE(lzwunpackedtopacked({}, 8).empty());
        EXPECT_TRUE(lzwunpackedtotext({}).empty());
    }
    {
        ByteArray ascending;
        Codes expected;
        for (int v = 0; v < 256; ++v) {
            ascending.push_back(uint8_t(v));
            expected.push_back(v);
        }
        // No pair of neighbouring bytes occurs twice, so no dictionary entry is ever used and each
        // byte is written as its own code. The largest is 255, which fits 8 bits.
        const LzwCodes c = texttolzwunpacked(ascending);
        EXPECT_EQ(c.Codes, expected);
        EXPECT_EQ(c.Width, 8);
    }
    {
        const LzwCodes c = texttolzwunpacked({97, 97, 97});
        // The first 97 is written when the pair 97, 97 proves unknown and becomes entry 256. The
        // two bytes left are that pair, and 256 needs 9 bits.
        EXPECT_EQ(c.Codes, (Codes{97, 256}));
        EXPECT_EQ(c.Width, 9);
        // 97 and 256 in 9 bits are 001100001 and 100000000; their 18 bits are filled up with zeros
        // to 3 bytes.
        EXPECT_EQ(lzwunpackedtopacked(c.Codes, 9), (ByteArray{0x30, 0xC0, 0x00}));
        EXPECT_EQ(lzwcompress({97, 97, 97}), (ByteArray{9, 0x30, 0xC0, 0x00}));
    }
    {
        // A run of n equal bytes is written as strings of 1, 2, 3, ... bytes:
        // codes 97, 256, 257, ...; 1 + (2 + ... + 258) bytes end with code 512.
        const LzwCodes c = texttolzwunpacked(ByteArray(33411, 97));
        // A string of n bytes has code 254 + n for n from 2 on, so the last one, of 258 bytes, is
        // 512, the first code to need 10 bits.
        EXPECT_EQ(c.Codes.back(), 512);
        EXPECT_EQ(c.Width, 10);
        // Without that last string the run ends with 257 bytes, code 511, and 9 bits are enough.
        const LzwCodes d = texttolzwunpacked(ByteArray(33411 - 258, 97));
        EXPECT_EQ(d.Codes.back(), 511);
        EXPECT_EQ(d.Width, 9);
    }
    EXPECT_TRUE(lzwunpackedtotext({97, 300}).empty());
    EXPECT_TRUE(lzwunpackedtotext({97, 257}).empty());  // one beyond the next code
    EXPECT_TRUE(lzwunpackedtotext({97, -1}).empty());
    EXPECT_TRUE(lzwunpackedtotext({-1}).empty());
    // Code 256 is used here before its entry is complete. It stands for the previous string plus
    // that string's own first byte, 97 97, which makes three bytes in all.
    EXPECT_EQ(lzwunpackedtotext({97, 256}), (ByteArray{97, 97, 97}));
    // Entry 256 is 97 98 and entry 257 is 98 97. Code 258 is again the one just being made: 97 98
    // followed by its first byte 97.
    EXPECT_EQ(lzwunpackedtotext({97, 98, 256, 258}), (ByteArray{97, 98, 97, 98, 97, 98, 97}));
    EXPECT_EQ(lzwunpackedtotext({0x161}), (ByteArray{0x61}));  // the first code counts by its low byte
    EXPECT_EQ(lzwpackedtounpacked({0x30, 0xC0, 0x00}, 9), (Codes{97, 256}));
    // 24 bits hold two codes of 9 bits; the 6 bits left over are dropped.
    EXPECT_EQ(lzwpackedtounpacked({1, 2, 3}, 9).size(), 2u);
    EXPECT_TRUE(lzwpackedtounpacked({1, 2, 3}, 0).empty());
    EXPECT_TRUE(lzwpackedtounpacked({1, 2, 3}, 65).empty());
    EXPECT_TRUE(lzwunpackedtopacked({1, 2}, 0).empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST(Lzw, PackingRoundTripsForEveryWidth)
{
    std::mt19937_64 rng(7);
    for (int width = 1; width <= 64; ++width) {
        for (size_t count : {0u, 1u, 2u, 7u, 8u, 9u, 100u}) {
            Codes codes;
            for (size_t i = 0; i < count; ++i) {
                uint64_t v = rng();
                // Shifting a 64-bit value by 64 is undefined in C++, so at full width the random
                // value is used unmasked.
                if (width < 64) v &= (uint64_t(1) << width) - 1;
                codes.push_back(int64_t(v));
            }
            const ByteArray packed = lzwunpackedtopacked(codes, width);
            ASSERT_EQ(packed.size(), (count * size_t(width) + 7) / 8) << width;
            Codes back = lzwpackedtounpacked(packed, width);
            // Padding bits make up a whole extra code only when width < 8.
            if (back.size() > codes.size()) {
                // With a width of 1, a single code fills one byte and unpacks as eight codes. The
                // packed form holds no count, so the extra ones must be zeros and are cut off
                // before the comparison.
                ASSERT_LT(width, 8);
                for (size_t k = codes.size(); k < back.size(); ++k) ASSERT_EQ(back[k], 0);
                back.resize(codes.size());
            }
            ASSERT_EQ(back, codes) << width;
        }
    }
    // Most significant bit first, the last byte padded with zero bits.
    EXPECT_EQ(lzwunpackedtopacked({1, 2, 3}, 12), (ByteArray{0x00, 0x10, 0x02, 0x00, 0x30}));
    // A code with its top bit set is negative as int64_t, yet its 64 bits are written unchanged.
    EXPECT_EQ(lzwunpackedtopacked({int64_t(0x8000000000000001ull)}, 64), (ByteArray{0x80, 0, 0, 0, 0, 0, 0, 0x01}));
}

TEST(Lzw, RoundTrips)
{
    std::mt19937 rng(99);
    LogCapture log;
    // The limit equals the size of the data, so output that fills it exactly must be accepted. A
    // failed ASSERT leaves just this lambda, and the loops go on with the next input.
    auto check = [&](const ByteArray& x) {
        const ByteArray stream = lzwcompress(x);
        ASSERT_EQ(restore(stream), x) << x.size();
        bool valid = false;
        ASSERT_EQ(lzwdecompress(stream, x.size(), &valid), x) << x.size();
        ASSERT_TRUE(valid);
        if (!x.empty()) {
            // One byte less room than needed is refused.
            EXPECT_TRUE(lzwdecompress(stream, x.size() - 1, &valid).empty());
            EXPECT_FALSE(valid);
        }
    };
    for (size_t len = 0; len <= 400; ++len) {
        ByteArray noise, few, runs;
        for (size_t i = 0; i < len; ++i) {
            noise.push_back(uint8_t(rng()));
            few.push_back(uint8_t(rng() % 3));
        }
        // The last run is cut to the room left, so all three inputs have exactly len bytes.
        while (runs.size() < len)
            runs.insert(runs.end(), std::min<size_t>(len - runs.size(), 1 + rng() % 50), uint8_t(rng() % 4));
        check(noise);
        check(few);
        check(runs);
    }
    // Larger inputs make the hash table grow several times and the code width
    // pass 16 bits.
    for (size_t len : {70000u, 300000u}) {
        ByteArray x(len);
        for (size_t i = 0; i < len; ++i) x[i] = uint8_t((i % 4 == 0) ? 255 : (i / 512 + (rng() % 8)));
        check(x);
        ByteArray noise(len);
        for (auto& b : noise) b = uint8_t(rng());
        check(noise);
        if (len == 300000) {
            // The first byte of a stream is its code width. Random bytes repeat few long strings,
            // so this input needs codes beyond 65535.
            EXPECT_GT(lzwcompress(noise)[0], 16);
        }
    }
    EXPECT_TRUE(log.lines().empty());  // no progress line within a second
}

TEST(Lzw, HostileStreams)
{
    LogCapture log;
    bool valid = true;
    struct Case {
        const char* name;
        ByteArray stream;
    };
    const std::vector<Case> invalid = {
        {"empty", {}},
        {"width 0", {0, 1, 2, 3}},
        {"width 65", {65, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"width 255", {255, 1, 2}},
        {"forward code", {9, 0x30, 0xC0, 0x80}},  // 97, 258
    };
    for (const auto& c : invalid) {
        // Set to true before each call, so that the decoder has to clear it itself.
        valid = true;
        EXPECT_TRUE(lzwdecompress(c.stream, 1 << 20, &valid).empty()) << c.name;
        EXPECT_FALSE(valid) << c.name;
    }
    // A width byte alone is the stream of empty data.
    EXPECT_TRUE(lzwdecompress({8}, 100, &valid).empty());
    EXPECT_TRUE(valid);
    // The flag is optional: a null pointer is accepted.
    EXPECT_EQ(lzwdecompress({8}, 100, nullptr), ByteArray{});
    // Width 64: one code, its low byte.
    EXPECT_EQ(lzwdecompress({64, 0, 0, 0, 0, 0, 0, 0, 0x41}, 100, &valid), (ByteArray{0x41}));
    EXPECT_TRUE(valid);

    // Codes 97, 256, 257, ..., each one byte longer than the one before:
    // 20000 codes would expand to 200 million bytes.
    Codes growing = {97};
    for (int64_t k = 256; k < 256 + 20000; ++k) growing.push_back(k);
    bool overflow = false;
    EXPECT_TRUE(lzwunpackedtotextlimited(growing, 1 << 20, &overflow).empty());
    // The flag separates valid codes that outgrow the limit from codes that are wrong, such as 300
    // below, which clears it again.
    EXPECT_TRUE(overflow);
    EXPECT_TRUE(lzwunpackedtotextlimited({97, 300}, 1 << 20, &overflow).empty());
    EXPECT_FALSE(overflow);
    // Exactly 3 bytes of output under a limit of 3 are no overflow.
    EXPECT_EQ(lzwunpackedtotextlimited({97, 256}, 3, &overflow), (ByteArray{97, 97, 97}));
    EXPECT_FALSE(overflow);
    const ByteArray stream = [&] {
        // The largest code is 256 + 19999 = 20255, which fits 15 bits.
        ByteArray s = {15};
        const ByteArray packed = lzwunpackedtopacked(growing, 15);
        s.insert(s.end(), packed.begin(), packed.end());
        return s;
    }();
    EXPECT_TRUE(lzwdecompress(stream, 1 << 20, &valid).empty());
    // The whole-stream decoder has one flag, so output beyond the limit is reported in the same
    // way as a malformed stream.
    EXPECT_FALSE(valid);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace

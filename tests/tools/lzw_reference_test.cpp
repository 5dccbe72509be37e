// The fast compressor and decoder against a plain textbook LZW (a map from
// (prefix code, byte) to code) on inputs that stress the compressor's
// dictionary: random bytes, whose first codes get so many children that
// their pages overflow; the aRGB-like byte patterns of pictures; long runs
// that grow strings of thousands of bytes; a noisy photograph of 1.4 MB,
// whose codes fill many pages; sixteen colours a byte. A dictionary that
// missed a known string would still decode, so the codes themselves are
// compared.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/log.h"
#include "tools/lzw.h"

namespace {

std::vector<int64_t> referenceCodes(const ByteArray& in)
{
    std::vector<int64_t> codes;
    if (in.empty()) return codes;
    std::unordered_map<uint64_t, int64_t> dict;
    int64_t next = 256;
    int64_t w = in[0];
    for (size_t i = 1; i < in.size(); ++i) {
        const auto it = dict.find((uint64_t(w) << 8) | in[i]);
        if (it != dict.end()) {
            w = it->second;
            continue;
        }
        codes.push_back(w);
        dict.emplace((uint64_t(w) << 8) | in[i], next++);
        w = in[i];
    }
    codes.push_back(w);
    return codes;
}

struct Input {
    std::string name;
    ByteArray bytes;
};

std::vector<Input> inputs()
{
    std::mt19937_64 rng(2024);
    std::vector<Input> out;
    {
        ByteArray x(400000);
        for (auto& b : x) b = uint8_t(rng());
        out.push_back({"random bytes", x});
    }
    {
        // Few values with a skewed spread: some strings gain children for
        // almost every byte value, others none.
        ByteArray x(300000);
        for (auto& b : x) b = uint8_t(rng() % 7 == 0 ? rng() : rng() % 4);
        out.push_back({"skewed", x});
    }
    {
        // Alpha, red, green, blue with a gradient and a little noise.
        ByteArray x;
        for (int y = 0; y < 200; ++y) {
            for (int px = 0; px < 400; ++px) {
                x.push_back(255);
                x.push_back(uint8_t(px / 2 + rng() % 5));
                x.push_back(uint8_t(y + rng() % 5));
                x.push_back(uint8_t((px + y) / 3));
            }
        }
        out.push_back({"argb picture", x});
    }
    {
        ByteArray x;
        while (x.size() < 600000) x.insert(x.end(), 1 + rng() % 5000, uint8_t(rng() % 3));
        out.push_back({"long runs", x});
    }
    {
        // A photograph with sensor noise of +-6 on every colour: about one
        // code per three bytes, so 400000 codes whose pages fill at
        // every rate, from the many children of the first codes to none.
        ByteArray x;
        for (int y = 0; y < 500; ++y) {
            for (int px = 0; px < 700; ++px) {
                x.push_back(255);
                x.push_back(uint8_t(40 + px / 8 + int(rng() % 13) - 6));
                x.push_back(uint8_t(60 + y / 4 + int(rng() % 13) - 6));
                x.push_back(uint8_t(90 + (px + y) / 12 + int(rng() % 7) - 3));
            }
        }
        out.push_back({"noisy photograph", x});
    }
    {
        // Sixteen colours, one a byte, in horizontal bands with speckles.
        ByteArray x;
        for (int y = 0; y < 600; ++y) {
            for (int px = 0; px < 800; ++px)
                x.push_back(uint8_t(rng() % 9 == 0 ? rng() % 16 : (y / 40 + px / 200) % 16));
        }
        out.push_back({"sixteen colours", x});
    }
    return out;
}

TEST(LzwReference, CodesAndWidthMatchTheTextbookCompressor)
{
    LogCapture log;
    for (const Input& in : inputs()) {
        const std::vector<int64_t> expected = referenceCodes(in.bytes);
        const LzwCodes got = texttolzwunpacked(in.bytes);
        ASSERT_EQ(got.Codes, expected) << in.name;
        int64_t largest = 0;
        for (int64_t c : expected) largest = std::max(largest, c);
        int64_t width = 8;
        while ((int64_t(1) << width) <= largest) ++width;
        EXPECT_EQ(got.Width, width) << in.name;

        // The whole stream, on both entry points, and back.
        ByteArray stream = {uint8_t(width)};
        const ByteArray packed = lzwunpackedtopacked(expected, width);
        stream.insert(stream.end(), packed.begin(), packed.end());
        EXPECT_EQ(lzwcompress(in.bytes), stream) << in.name;
        EXPECT_EQ(lzwcompress(in.bytes.data(), in.bytes.size()), stream) << in.name;
        bool valid = false;
        EXPECT_EQ(lzwdecompress(stream.data(), stream.size(), in.bytes.size(), &valid), in.bytes) << in.name;
        EXPECT_TRUE(valid) << in.name;
        EXPECT_EQ(lzwunpackedtotext(expected), in.bytes) << in.name;
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST(LzwReference, DecoderLimitsAndOutputGrowth)
{
    LogCapture log;
    // Long runs decode to hundreds of bytes a code, far beyond the decoder's
    // first guess, so its output moves several times; every limit from
    // just too small to ample must give either all bytes or nothing.
    ByteArray x;
    std::mt19937 rng(5);
    while (x.size() < 2000000) x.insert(x.end(), 1 + rng() % 20000, uint8_t(rng() % 2));
    const ByteArray stream = lzwcompress(x);
    for (size_t limit : {x.size() - 1, x.size(), x.size() + 1, x.size() * 3}) {
        bool valid = false;
        const ByteArray back = lzwdecompress(stream, limit, &valid);
        if (limit < x.size()) {
            EXPECT_TRUE(back.empty());
            EXPECT_FALSE(valid);
        } else {
            EXPECT_EQ(back, x) << limit;
            EXPECT_TRUE(valid);
        }
    }
    // Empty and one-byte inputs through the pointer entry points.
    EXPECT_EQ(lzwcompress(nullptr, 0), ByteArray{8});
    bool valid = false;
    EXPECT_TRUE(lzwdecompress(nullptr, 0, 10, &valid).empty());
    EXPECT_FALSE(valid);
    const uint8_t one = 7;
    const ByteArray s = lzwcompress(&one, 1);
    EXPECT_EQ(lzwdecompress(s.data(), s.size(), 1, &valid), ByteArray{7});
    EXPECT_TRUE(valid);
    EXPECT_TRUE(log.lines().empty());
}

TEST(LzwReference, WholeStreamsAndTheStepwisePathAgree)
{
    // Width 64: a first code with the top bit set unpacks to a negative
    // integer, which the decoder of code arrays refuses; so does the whole
    // stream decoder (a fuzz find: it used to return the code's low byte).
    const ByteArray stream = {64, 0x87, 0, 0, 0, 0, 0, 0, 0x41, 0, 0};
    const std::vector<int64_t> codes = lzwpackedtounpacked(ByteArray(stream.begin() + 1, stream.end()), 64);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_LT(codes[0], 0);
    bool overflow = true;
    EXPECT_TRUE(lzwunpackedtotextlimited(codes, 100, &overflow).empty());
    EXPECT_FALSE(overflow);
    bool valid = true;
    EXPECT_TRUE(lzwdecompress(stream, 100, &valid).empty());
    EXPECT_FALSE(valid);
    // Without the top bit the first code stands for its low byte on both.
    const ByteArray fine = {64, 0x07, 0, 0, 0, 0, 0, 0, 0x41};
    EXPECT_EQ(lzwdecompress(fine, 100, &valid), ByteArray{0x41});
    EXPECT_TRUE(valid);
    EXPECT_EQ(lzwunpackedtotext(lzwpackedtounpacked(ByteArray(fine.begin() + 1, fine.end()), 64)), ByteArray{0x41});
}

}  // namespace

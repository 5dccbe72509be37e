#include "graphics/draw_bits.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using drawbits::Kernel;

// The stream bit by bit, the plain way.
std::vector<uint8_t> naiveExpand(const std::vector<uint8_t>& pixels, int64_t pw, bool invert)
{
    const int64_t count = static_cast<int64_t>(pixels.size());
    std::vector<uint8_t> out(static_cast<size_t>((count * pw + 7) / 8), 0);
    for (int64_t c = 0; c < count; ++c) {
        const bool on = ((pixels[static_cast<size_t>(c)] & 1) != 0) != invert;
        if (!on) continue;
        for (int64_t i = 0; i < pw; ++i) {
            const int64_t b = c * pw + i;
            out[static_cast<size_t>(b / 8)] = static_cast<uint8_t>(out[static_cast<size_t>(b / 8)] | (0x80 >> (b % 8)));
        }
    }
    return out;
}

std::vector<Kernel> kernels()
{
    std::vector<Kernel> k = {Kernel::Portable};
    if (drawbits::kernelavailable(Kernel::Avx2)) k.push_back(Kernel::Avx2);
    return k;
}

// Every kernel gives the plain result for every width, for row lengths
// around each step size (the vector steps take 8, 16 and 32 pixels), with
// pixel bytes whose other bits are set too, and writes not one byte more.
TEST(DrawBitsTest, KernelsMatchThePlainExpansion)
{
    std::mt19937 rng(2024);
    const int64_t widths[] = {1, 2, 3, 4, 5, 7, 8, 9, 12, 16, 17, 24, 31, 32, 100};
    for (Kernel kernel : kernels())
        for (int64_t pw : widths)
            for (int64_t count = 1; count <= 80; ++count)
                for (bool invert : {false, true}) {
                    SCOPED_TRACE("kernel " + std::to_string(static_cast<int>(kernel)) + " pw " + std::to_string(pw) +
                                 " count " + std::to_string(count) + (invert ? " inverted" : ""));
                    // The pixels sit at the very end of their vector, so a
                    // read past the row shows under the address sanitizer.
                    std::vector<uint8_t> pixels(static_cast<size_t>(count));
                    for (uint8_t& v : pixels) v = static_cast<uint8_t>(rng() % 3 == 0 ? rng() : rng() & 1);
                    const std::vector<uint8_t> expected = naiveExpand(pixels, pw, invert);
                    ASSERT_EQ(static_cast<int64_t>(expected.size()), drawbits::expandedbytes(count, pw));
                    std::vector<uint8_t> out(expected.size() + 16, 0xA5);
                    drawbits::expandpixelswith(kernel, pixels.data(), count, pw, invert, out.data());
                    ASSERT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + static_cast<long>(expected.size())),
                              expected);
                    for (size_t i = expected.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0xA5) << "byte " << i;
                }
}

TEST(DrawBitsTest, ShiftRightMovesTheStreamAndSpillsIntoTheNextByte)
{
    std::mt19937 rng(5);
    for (int64_t n : {1, 2, 7, 8, 9, 15, 16, 17, 40})
        for (int lead = 0; lead < 8; ++lead) {
            SCOPED_TRACE("n " + std::to_string(n) + " lead " + std::to_string(lead));
            std::vector<uint8_t> buf(static_cast<size_t>(n + 1));
            for (uint8_t& v : buf) v = static_cast<uint8_t>(rng());
            std::vector<uint8_t> expected(static_cast<size_t>(n + 1), 0);
            for (int64_t b = 0; b < n * 8; ++b)
                if (buf[static_cast<size_t>(b / 8)] & (0x80 >> (b % 8))) {
                    const int64_t to = b + lead;
                    expected[static_cast<size_t>(to / 8)] |= static_cast<uint8_t>(0x80 >> (to % 8));
                }
            drawbits::shiftright(buf.data(), n, lead);
            EXPECT_EQ(buf, expected);
        }
}

}  // namespace

// Decoding and encoding pictures of a few hundred thousand pixels, the size
// at which Qt likes to spread a conversion over its own thread pool. Qt
// hands the parts over with primitives ThreadSanitizer cannot see, so under
// ThreadSanitizer these tests fail if any part of the work leaves the
// calling thread; elsewhere they check that large pictures come through
// every decoding way whole and in the right place.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "codecs/picture_decode.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_codec.h"
#include "codecs/picture_decode_direct.h"
#include "support/testing.h"

namespace {

// Wide and tall enough that one conversion of the whole picture would be
// split into several parts.
constexpr int kWidth = 701;
constexpr int kHeight = 409;

PlatformPicture opaquepattern()
{
    PlatformPicture p;
    p.Width = kWidth;
    p.Height = kHeight;
    p.Pixels.resize(size_t{kWidth} * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t r = static_cast<uint32_t>(x) & 255u, g = static_cast<uint32_t>(y) & 255u;
            const uint32_t b = static_cast<uint32_t>(x + 3 * y) & 255u;
            p.Pixels[size_t(y) * kWidth + size_t(x)] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return p;
}

void putle(ByteArray& b, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// An uncompressed 8-bit BMP (bottom-up rows) whose pixel at (x, y) is
// palette entry (x + y) mod 256, entry i being red i, green 255 - i,
// blue i / 2. Qt reads it as an indexed picture, which must be converted.
ByteArray indexedbmp()
{
    const uint32_t stride = (kWidth + 3u) & ~3u;
    const uint32_t offset = 14 + 40 + 256 * 4;
    ByteArray b = {'B', 'M'};
    putle(b, offset + stride * kHeight, 4);
    putle(b, 0, 4);
    putle(b, offset, 4);
    putle(b, 40, 4);
    putle(b, kWidth, 4);
    putle(b, kHeight, 4);
    putle(b, 1, 2);
    putle(b, 8, 2);
    for (int i = 0; i < 6; ++i) putle(b, 0, 4);  // compression, sizes, resolution, colours
    for (uint32_t i = 0; i < 256; ++i) putle(b, (i << 16) | ((255 - i) << 8) | (i / 2), 4);
    for (int row = kHeight - 1; row >= 0; --row) {
        for (uint32_t x = 0; x < stride; ++x)
            b.push_back(static_cast<uint8_t>(x < kWidth ? (x + uint32_t(row)) & 255u : 0));
    }
    return b;
}

}  // namespace

TEST(PictureCodecOnCallingThread, LargePicturesRoundTripThroughPngAndTiff)
{
    const PlatformPicture original = opaquepattern();
    for (auto* encoder : {platformencodepng, platformencodetiff}) {
        const ByteArray file = encoder(original);
        ASSERT_FALSE(file.empty());
        const auto back = platformdecodepicture(file);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->Width, kWidth);
        EXPECT_EQ(back->Height, kHeight);
        EXPECT_TRUE(back->Pixels == original.Pixels);
    }
}

TEST(PictureCodecOnCallingThread, LargeIndexedPictureKeepsEveryRowInPlace)
{
    const auto picture = platformdecodepicture(indexedbmp());
    ASSERT_TRUE(picture.has_value());
    ASSERT_EQ(picture->Width, kWidth);
    ASSERT_EQ(picture->Height, kHeight);
    size_t wrong = 0;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint32_t i = (x + y) & 255u;
            const uint32_t expected = 0xFF000000u | (i << 16) | ((255 - i) << 8) | (i / 2);
            wrong += picture->Pixels[size_t(y) * kWidth + x] != expected;
        }
    }
    EXPECT_EQ(wrong, 0u);
}

// A picture whose rows are all alike, stored with gamma 1 (so its colours
// are converted to sRGB): every converted row must equal the conversion of
// the one-row picture, wherever the row lies in the picture.
TEST(PictureCodecOnCallingThread, ColourConversionTreatsEveryRowAlike)
{
    auto rows = [](int height) {
        PlatformPicture p;
        p.Width = kWidth;
        p.Height = height;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t v = static_cast<uint32_t>(x) & 255u;
                p.Pixels.push_back(0xFF000000u | (v << 16) | ((255 - v) << 8) | (v / 3));
            }
        }
        return p;
    };
    const ByteArray gamma1 = pngChunk("gAMA", {0x00, 0x01, 0x86, 0xA0});  // 100000: gamma 1.0
    const ByteArray onefile = pngWithChunksAfterHeader(platformencodepng(rows(1)), gamma1);
    const ByteArray tallfile = pngWithChunksAfterHeader(platformencodepng(rows(kHeight)), gamma1);
    PlatformPicture declined;
    ASSERT_EQ(platformdecodepngdirect(tallfile, declined), DirectDecode::Declined);

    const auto one = platformdecodepicture(onefile);
    const auto tall = platformdecodepicture(tallfile);
    ASSERT_TRUE(one && tall);
    ASSERT_EQ(tall->Pixels.size(), size_t{kWidth} * kHeight);
    EXPECT_NE(one->Pixels, rows(1).Pixels);  // the mid tones were brightened
    size_t differing = 0;
    for (size_t i = 0; i < tall->Pixels.size(); ++i) differing += tall->Pixels[i] != one->Pixels[i % kWidth];
    EXPECT_EQ(differing, 0u);
}

// The GIF, WebP, HEIC, AVIF and JPEG XL readers against the outside
// decoders (ImageMagick's, libheif's heif-convert, djxl's) on files Debian's tools wrote
// (tests/data/readers/modern, made by make_fixtures.sh there), and on
// damaged files. This executable does not link Qt: every picture here is
// read by the core alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/picture_decode.h"
#include "codecs/picture_decode_direct.h"
#include "codecs/picture_formats.h"
#include "support/testing.h"

namespace {

const std::string kModern = "readers/modern/";

PlatformPicture outside(const std::string& name)
{
    PlatformPicture p;
    EXPECT_EQ(platformdecodepngdirect(readTestData(kModern + name + ".png"), p), DirectDecode::Decoded) << name;
    return p;
}

const struct {
    const char* file;
    const char* format;
} kFiles[] = {
    {"gif87_opaque.gif", "GIF"},       {"gif_transparent.gif", "GIF"},        {"gif_interlaced.gif", "GIF"},
    {"gif_two_colours.gif", "GIF"},    {"gif_animated_offset.gif", "GIF"},    {"webp_lossy.webp", "WebP"},
    {"webp_lossy_alpha.webp", "WebP"}, {"webp_lossless_alpha.webp", "WebP"},  {"webp_animated.webp", "WebP"},
    {"heic_opaque.heic", "HEIC"},      {"heic_alpha.heic", "HEIC"},           {"avif_opaque.avif", "AVIF"},
    {"avif_alpha.avif", "AVIF"},       {"jxl_lossless_alpha.jxl", "JPEG XL"}, {"jxl_lossy.jxl", "JPEG XL"},
};

}  // namespace

// Each file is recognised as its format by its content and gives the
// outside decoder's pixels within 2 per premultiplied channel; the first
// frame of an animation is the one shown, composed on the canvas.
TEST(PictureModern, FilesAgreeWithTheOutsideDecoder)
{
    for (const auto& c : kFiles) {
        SCOPED_TRACE(c.file);
        const ByteArray bytes = readTestData(kModern + c.file);
        ASSERT_FALSE(bytes.empty());
        const PictureFormat* format = picturefileformat(bytes);
        ASSERT_NE(format, nullptr);
        EXPECT_STREQ(format->Name, c.format);
        const auto ours = platformdecodepicture(bytes);
        ASSERT_TRUE(ours.has_value());
        const std::string stem = std::string(c.file).substr(0, std::string(c.file).rfind('.'));
        EXPECT_LE(largestdifference(*ours, outside(stem)), 2);
    }
}

// The transparent parts stay transparent: a GIF's transparent index, the
// canvas around an animation's first frame, and WebP's alpha.
TEST(PictureModern, TransparencyIsKept)
{
    const auto gif = platformdecodepicture(readTestData(kModern + "gif_animated_offset.gif"));
    ASSERT_TRUE(gif.has_value());
    EXPECT_EQ(gif->Pixels[0], 0u);                                                // canvas, left of the frame
    EXPECT_EQ(gif->Pixels[static_cast<size_t>(4 * gif->Width + 5)] >> 24, 255u);  // the frame's corner
    const auto webp = platformdecodepicture(readTestData(kModern + "webp_lossless_alpha.webp"));
    ASSERT_TRUE(webp.has_value());
    EXPECT_EQ(webp->Pixels[0] >> 24, 255u);
    EXPECT_EQ(webp->Pixels[static_cast<size_t>(webp->Width - 1)] >> 24, 35u);
}

// Cut files are refused or read as far as the format allows, never more;
// a header that lies about the size is refused before anything is
// allocated; nothing crashes or reads out of bounds (the sanitizer builds
// run this too).
TEST(PictureModern, CutAndLyingFilesAreRefusedCleanly)
{
    for (const auto& c : kFiles) {
        const ByteArray full = readTestData(kModern + c.file);
        for (size_t n = 0; n < full.size(); n += 1 + full.size() / 12) {
            SCOPED_TRACE(std::string(c.file) + " cut at " + std::to_string(n));
            const auto cut = platformdecodepicture(ByteArray(full.begin(), full.begin() + static_cast<long>(n)));
            if (cut) {
                EXPECT_EQ(cut->Pixels.size(), static_cast<size_t>(cut->Width * cut->Height));
            }
        }
    }
    // GIF: a logical screen of 65535 x 65535 (above 2^28 pixels).
    ByteArray gif = readTestData(kModern + "gif87_opaque.gif");
    gif[6] = gif[7] = gif[8] = gif[9] = 0xFF;
    EXPECT_FALSE(platformdecodepicture(gif).has_value());
}

// A GIF cut inside the last block of its pixels keeps the rows that are
// there: the top row
// matches the whole file's, the bottom row is transparent.
TEST(PictureModern, CutGifKeepsItsFirstRows)
{
    const ByteArray full = readTestData(kModern + "gif87_opaque.gif");
    const auto whole = platformdecodepicture(full);
    const auto cut = platformdecodepicture(ByteArray(full.begin(), full.end() - 10));
    ASSERT_TRUE(whole && cut);
    const auto width = static_cast<size_t>(whole->Width);
    EXPECT_TRUE(
        std::equal(whole->Pixels.begin(), whole->Pixels.begin() + static_cast<long>(width), cut->Pixels.begin()));
    EXPECT_EQ(cut->Pixels.back(), 0u);
}

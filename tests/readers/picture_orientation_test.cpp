// Photos stored turned or mirrored open upright: the orientation of a
// JPEG file's EXIF block and a TIFF file's Orientation tag, all eight
// values, against ImageMagick's decode after -auto-orient
// (tests/data/readers/orientation, made by make_fixtures.sh there); PNG
// and WebP files show as stored, as ImageMagick shows them. Damaged EXIF
// blocks give the stored picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "codecs/picture_decode.h"
#include "codecs/picture_decode_direct.h"
#include "codecs/picture_orientation.h"
#include "support/testing.h"

namespace {

const std::string kFolder = "readers/orientation/";

std::vector<std::string> orientationFixtures()
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(testDataPath(kFolder))) {
        const std::string name = e.path().filename().string();
        if (!name.ends_with(".want.png") && !name.ends_with(".sh")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A TIFF structure of one directory with one entry (tag, type, count,
// value) in the byte order asked for.
ByteArray tiffBlock(bool little, uint32_t tag, uint32_t type, uint32_t count, uint32_t value)
{
    ByteArray b;
    auto put16 = [&](uint32_t v) {
        little ? b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}) : b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)});
    };
    auto put32 = [&](uint32_t v) {
        if (little) {
            put16(v & 0xFFFF), put16(v >> 16);
        } else {
            put16(v >> 16), put16(v & 0xFFFF);
        }
    };
    b.insert(b.end(), {uint8_t(little ? 'I' : 'M'), uint8_t(little ? 'I' : 'M')});
    put16(42);
    put32(8);
    put16(1);
    put16(tag);
    put16(type);
    put32(count);
    put16(value);
    put16(0);
    put32(0);
    return b;
}

// A JPEG head: SOI, then the segments given (marker, data), then SOS.
ByteArray jpegHead(const std::vector<std::pair<uint8_t, ByteArray>>& segments)
{
    ByteArray b{0xFF, 0xD8};
    for (const auto& [marker, data] : segments) {
        const size_t length = data.size() + 2;
        b.insert(b.end(), {0xFF, marker, uint8_t(length >> 8), uint8_t(length)});
        b.insert(b.end(), data.begin(), data.end());
    }
    b.insert(b.end(), {0xFF, 0xDA, 0x00, 0x02});
    return b;
}

ByteArray exifBlock(const ByteArray& tiff)
{
    ByteArray b{'E', 'x', 'i', 'f', 0, 0};
    b.insert(b.end(), tiff.begin(), tiff.end());
    return b;
}

}  // namespace

TEST(PictureOrientation, FilesOpenAsImageMagickTurnsThem)
{
    const std::vector<std::string> names = orientationFixtures();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        PlatformPicture want;
        ASSERT_EQ(platformdecodepngdirect(readTestData(kFolder + name + ".want.png"), want), DirectDecode::Decoded);
        const auto ours = platformdecodepicture(readTestData(kFolder + name));
        ASSERT_TRUE(ours.has_value());
        ASSERT_EQ(ours->Width, want.Width);
        ASSERT_EQ(ours->Height, want.Height);
        EXPECT_LE(largestdifference(*ours, want), 2);
    }
}

TEST(PictureOrientation, DamagedBlocksGiveTheStoredPicture)
{
    const struct {
        const char* what;
        ByteArray block;
        int orientation;
    } cases[] = {
        {"little-endian", tiffBlock(true, 274, 3, 1, 6), 6},
        {"big-endian", tiffBlock(false, 274, 3, 1, 8), 8},
        {"another tag", tiffBlock(true, 273, 3, 1, 6), 1},
        {"a long in place of a short", tiffBlock(true, 274, 4, 1, 6), 1},
        {"two values", tiffBlock(false, 274, 3, 2, 6), 1},
        {"value 0", tiffBlock(true, 274, 3, 1, 0), 1},
        {"value 9", tiffBlock(true, 274, 3, 1, 9), 1},
        {"no byte order", ByteArray{'X', 'X', 42, 0, 8, 0, 0, 0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tifforientation(c.block), c.orientation);
    }
    ByteArray far = tiffBlock(true, 274, 3, 1, 6);
    far[4] = 0xF0, far[5] = 0xFF, far[6] = 0xFF, far[7] = 0xFF;  // the directory far past the end
    EXPECT_EQ(tifforientation(far), 1);
    ByteArray many = tiffBlock(false, 273, 3, 1, 6);
    many[8] = 0xFF, many[9] = 0xFF;  // 65535 entries in a block of one
    EXPECT_EQ(tifforientation(many), 1);
}

TEST(PictureOrientation, JpegSegmentsAreWalkedToTheExifBlock)
{
    const ByteArray six = exifBlock(tiffBlock(true, 274, 3, 1, 6));
    const ByteArray xmp{'h', 't', 't', 'p', ':', '/', '/'};
    EXPECT_EQ(jpegorientation(jpegHead({{0xE0, ByteArray(14, 0)}, {0xE1, xmp}, {0xE1, six}})), 6);
    // After the scan's marker nothing is looked at.
    ByteArray late = jpegHead({});
    const ByteArray after = jpegHead({{0xE1, six}});
    late.insert(late.end(), after.begin() + 2, after.end());
    EXPECT_EQ(jpegorientation(late), 1);
    // A segment whose length runs past the end stops the walk.
    ByteArray lying = jpegHead({{0xE0, ByteArray(4, 0)}, {0xE1, six}});
    lying[4] = 0x7F;
    EXPECT_EQ(jpegorientation(lying), 1);
    // An EXIF block cut short inside its entry.
    const ByteArray entire = tiffBlock(true, 274, 3, 1, 6);
    EXPECT_EQ(jpegorientation(jpegHead({{0xE1, exifBlock(ByteArray(entire.begin(), entire.begin() + 19))}})), 1);
}

// Apple IIgs super hi-res pictures: the real files of the shared test data
// (read out of their ShrinkIt disk image at test time), screens built here
// that show the 320 and 640 modes, fill mode and the palette orders, the
// packing, and damaged files refused.
#include <gtest/gtest.h>

#include "codecs/picture_formats.h"
#include "codecs/superhires.h"
#include "support/prodos_files.h"
#include "support/testing.h"

namespace {

struct RealPicture {
    const char* Path;
    const char* Format;  // the row of the picture import that takes it
    int64_t Width, Height;
    bool Mode640;
    int64_t X, Y;  // a pixel checked on screen, and its colour
    uint32_t Color;
};

TEST(SuperHires, RealFilesOpenWithTheirFormatSizeAndColours)
{
    if (sharedtestvolume().empty()) GTEST_SKIP() << "shared test data missing";
    const RealPicture cases[] = {
        {"GRAPHICS/SHR/MODULAE.PIC", "Apple IIgs Super Hi-Res", 320, 200, false, 0, 0, 0xFFFFFFFF},
        {"GRAPHICS/SHR/GSFINDER.PIC", "Apple IIgs Super Hi-Res", 640, 200, true, 639, 199, 0xFF0000FF},
        {"GRAPHICS/SHR/DC.TITLE", "Apple IIgs Super Hi-Res, gepackt", 320, 200, false, 319, 199, 0xFF000022},
        {"GRAPHICS/SHR/DG.3200", "Apple IIgs Super Hi-Res, 3200 Farben", 320, 200, false, 160, 5, 0xFF113388},
        {"GRAPHICS/SHR/EAGLE.3200", "Apple Preferred Format (Apple IIgs)", 320, 200, false, 160, 5, 0xFF556666},
        {"GRAPHICS/SHR/APPLE4EVER", "Apple Preferred Format (Apple IIgs)", 319, 211, false, 318, 210, 0xFF660055},
        // Master mode 640 over lines of 320 pixels: the lines decide.
        {"GRAPHICS/SHR/JOBS.APF", "Apple Preferred Format (Apple IIgs)", 320, 396, false, 319, 395, 0xFFFFFFFF},
        {"GRAPHICS/SHR/MESSAGE.APF", "Apple Preferred Format (Apple IIgs)", 640, 200, true, 0, 0, 0xFFFFFF00},
        // Blocks named with blanks ("EOA ", "Platinum Paint").
        {"GRAPHICS/SHR/USA.MAP", "Apple Preferred Format (Apple IIgs)", 320, 400, false, 0, 0, 0xFF99FFFF},
        {"GRAPHICS/SHR/BOBSLED", "Apple Preferred Format (Apple IIgs)", 23, 25, false, 0, 0, 0xFF000000},
    };
    for (const RealPicture& c : cases) {
        SCOPED_TRACE(c.Path);
        const ByteArray bytes = prodostestfile(sharedtestvolume(), c.Path);
        ASSERT_FALSE(bytes.empty());
        const PictureFormat* format = picturefileformat(bytes);
        ASSERT_NE(format, nullptr);
        EXPECT_STREQ(format->Name, c.Format);
        const auto picture = superhirespicture(bytes);
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->Picture.Width, c.Width);
        EXPECT_EQ(picture->Picture.Height, c.Height);
        EXPECT_EQ(picture->Mode640, c.Mode640);
        EXPECT_EQ(picture->Picture.Pixels.at(static_cast<size_t>(c.Y * c.Width + c.X)), c.Color);
    }
}

// Hi-res pictures and a Paintworks file beside the super hi-res ones are
// taken by no super hi-res row.
TEST(SuperHires, OtherAppleFilesAreNotTaken)
{
    if (sharedtestvolume().empty()) GTEST_SKIP() << "shared test data missing";
    for (const char* path : {"GRAPHICS/BARS.HR", "GRAPHICS/MONARCH", "GRAPHICS/SHR/VEHICLES", "GRAPHICS/CIRCLEPACK"}) {
        SCOPED_TRACE(path);
        const ByteArray bytes = prodostestfile(sharedtestvolume(), path);
        ASSERT_FALSE(bytes.empty());
        EXPECT_FALSE(superhirespicture(bytes).has_value());
    }
}

// A screen of three lines drawn differently: line 0 in 320 mode with
// palette 1, line 1 in 640 mode with palette 2, line 2 in 320 fill mode.
TEST(SuperHires, ScreenLinesFollowTheirControlBytes)
{
    ByteArray screen(32768, 0);
    for (uint8_t palette = 0; palette < 16; ++palette)
        for (uint8_t color = 0; color < 16; ++color) {
            // $0RGB: red = colour, green = palette, blue = 15 - colour.
            screen[32256 + 32 * palette + 2 * color] = static_cast<uint8_t>(palette << 4 | (15 - color));
            screen[32256 + 32 * palette + 2 * color + 1] = color;
        }
    screen[32000] = 0x01;
    screen[32001] = 0x82;
    screen[32002] = 0x23;
    screen[0] = 0x5A;                        // 320: colours 5 and 10
    screen[160] = 0x1B;                      // 640: values 0, 1, 2, 3
    screen[320] = 0x70, screen[321] = 0x09;  // fill: 7, (7), (7), 9
    const auto picture = superhiresscreen(screen);
    ASSERT_TRUE(picture.has_value());
    ASSERT_EQ(picture->Picture.Width, 640);
    EXPECT_TRUE(picture->Mode640);
    const auto& p = picture->Picture.Pixels;
    const auto rgb = [](uint32_t r, uint32_t g, uint32_t b) {
        return 0xFF000000u | r * 17 << 16 | g * 17 << 8 | b * 17;
    };
    // 320-mode pixels doubled in a 640-wide picture; 4 bits become 8.
    EXPECT_EQ(p[0], rgb(5, 1, 10));
    EXPECT_EQ(p[1], rgb(5, 1, 10));
    EXPECT_EQ(p[2], rgb(10, 1, 5));
    // 640 mode: pixel n of a byte takes the palette's quarter 2, 3, 0, 1.
    EXPECT_EQ(p[640 + 0], rgb(8, 2, 7));
    EXPECT_EQ(p[640 + 1], rgb(13, 2, 2));
    EXPECT_EQ(p[640 + 2], rgb(2, 2, 13));
    EXPECT_EQ(p[640 + 3], rgb(7, 2, 8));
    // Fill mode: a 0 repeats the colour before it.
    for (size_t x : {0u, 2u, 4u}) EXPECT_EQ(p[1280 + x], rgb(7, 3, 8)) << x;
    EXPECT_EQ(p[1280 + 6], rgb(9, 3, 6));
    // A line of colour 0 in plain 320 mode.
    EXPECT_EQ(p[3 * 640], rgb(0, 0, 15));
}

TEST(SuperHires, ThreeThousandColourPalettesRunBackwardsLineByLine)
{
    ByteArray file(38400, 0);
    file[0] = 0x0F;                // line 0: colours 0 and 15
    file[32000 + 0] = 0x0F;        // line 0, colour 15 is stored first: blue
    file[32000 + 30 + 1] = 0x0F;   // line 0, colour 0 last: red
    file[32000 + 32 + 30] = 0xF0;  // line 1, colour 0: green
    const auto picture = superhires3200(file);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->Picture.Pixels[0], 0xFFFF0000u);
    EXPECT_EQ(picture->Picture.Pixels[1], 0xFF0000FFu);
    EXPECT_EQ(picture->Picture.Pixels[320], 0xFF00FF00u);
}

TEST(SuperHires, PackBytesRunsOfEveryKind)
{
    const struct {
        ByteArray Packed;
        size_t Expected;
        ByteArray Unpacked;
        size_t Consumed;
    } cases[] = {
        {{0x02, 1, 2, 3}, 10, {1, 2, 3}, 4},                    // literals
        {{0x43, 9}, 10, {9, 9, 9, 9}, 2},                       // one byte repeated
        {{0x81, 1, 2, 3, 4}, 10, {1, 2, 3, 4, 1, 2, 3, 4}, 5},  // four bytes repeated
        {{0xC1, 7}, 10, {7, 7, 7, 7, 7, 7, 7, 7}, 2},           // one byte, four times each
        {{0xC1, 7, 0x00, 5}, 6, {7, 7, 7, 7, 7, 7}, 2},         // stops at the length asked
        {{0x05, 1, 2}, 10, {1, 2}, 3},                          // literals cut short
        {{0x81, 1, 2}, 10, {}, 3},                              // a four-byte run cut short
    };
    for (const auto& c : cases) {
        size_t consumed = 0;
        EXPECT_EQ(unpackbytes(c.Packed, c.Expected, consumed), c.Unpacked);
        EXPECT_EQ(consumed, c.Consumed);
    }
}

// A packed screen: 32768 zeros as 128 runs of 256.
ByteArray packedzeros()
{
    ByteArray packed;
    for (int i = 0; i < 128; ++i) packed.insert(packed.end(), {0xFF, 0x00});
    return packed;
}

TEST(SuperHires, PackedScreenMustFillOneScreenExactly)
{
    ByteArray exact = packedzeros();
    EXPECT_TRUE(issuperhirespacked(exact));
    ByteArray longer = exact;
    longer.insert(longer.end(), {0x00, 0x01});
    ByteArray shorter(exact.begin(), exact.end() - 2);
    EXPECT_FALSE(issuperhirespacked(longer));
    EXPECT_FALSE(issuperhirespacked(shorter));
}

// One APF block: its length, its name and its data.
ByteArray apfblock(const std::string& name, const ByteArray& data)
{
    const uint32_t length = static_cast<uint32_t>(5 + name.size() + data.size());
    ByteArray b;
    for (int shift = 0; shift < 32; shift += 8) b.push_back(static_cast<uint8_t>(length >> shift));
    b.push_back(static_cast<uint8_t>(name.size()));
    for (char c : name) b.push_back(static_cast<uint8_t>(c));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A MAIN block of `lines` lines of 4 pixels (2 bytes, packed as two
// literals), one colour table whose colour 1 is white.
ByteArray apfmain(uint16_t width, uint16_t tables, uint16_t lines, uint16_t packedlength = 3)
{
    ByteArray m = {0, 0, static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(tables),
                   0};
    for (uint16_t t = 0; t < tables; ++t) {
        ByteArray table(32, 0);
        table[2] = 0xFF, table[3] = 0x0F;
        m.insert(m.end(), table.begin(), table.end());
    }
    m.insert(m.end(), {static_cast<uint8_t>(lines), static_cast<uint8_t>(lines >> 8)});
    for (uint16_t y = 0; y < lines; ++y) m.insert(m.end(), {static_cast<uint8_t>(packedlength), 0, 0, 0});
    for (uint16_t y = 0; y < lines; ++y) m.insert(m.end(), {0x01, 0x10, 0x01});
    return m;
}

TEST(SuperHires, ApplePreferredFormatDamagedBlocksAreRefused)
{
    const ByteArray good = apfblock("MAIN", apfmain(4, 1, 2));
    const auto picture = applepreferredformat(good);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->Picture.Width, 4);
    EXPECT_EQ(picture->Picture.Height, 2);
    // The line's bytes 0x10 0x01: colours 1, 0, 0, 1.
    EXPECT_EQ(picture->Picture.Pixels[0], 0xFFFFFFFFu);
    EXPECT_EQ(picture->Picture.Pixels[1], 0xFF000000u);
    EXPECT_EQ(picture->Picture.Pixels[3], 0xFFFFFFFFu);
    // Without colour tables the lines are opaque black, not transparent.
    const auto notables = applepreferredformat(apfblock("MAIN", apfmain(4, 0, 2)));
    ASSERT_TRUE(notables.has_value());
    for (uint32_t pixel : notables->Picture.Pixels) EXPECT_EQ(pixel, 0xFF000000u);
    ByteArray pastend = good;
    pastend[0] += 1;
    ByteArray cut(good.begin(), good.end() - 1);
    ByteArray cutmain = apfmain(4, 1, 2);
    cutmain.pop_back();
    const struct {
        const char* Name;
        ByteArray Bytes;
    } cases[] = {
        {"block length past the end", pastend},
        {"cut in the last line", apfblock("MAIN", cutmain)},
        {"no MAIN block", apfblock("PATS", ByteArray(16, 0))},
        {"width 0", apfblock("MAIN", apfmain(0, 1, 2))},
        {"width above 1280", apfblock("MAIN", apfmain(1281, 1, 2))},
        {"no lines", apfblock("MAIN", apfmain(4, 1, 0))},
        {"17 colour tables", apfblock("MAIN", apfmain(4, 17, 2))},
        {"line longer than the block", apfblock("MAIN", apfmain(4, 1, 2, 0xFFFF))},
        {"name with a control character", apfblock("MA\x01N", apfmain(4, 1, 2))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(applepreferredformat(c.Bytes).has_value());
    }
    EXPECT_FALSE(applepreferredformat(cut).has_value());
}

TEST(SuperHires, ZoomGivesBothModesTheScreensShape)
{
    for (bool mode640 : {false, true}) {
        const SuperHiresZoom zoom = superhireszoom(mode640);
        const double width = (mode640 ? 640.0 : 320.0) * static_cast<double>(zoom.Width);
        const double height = 200.0 * static_cast<double>(zoom.Height);
        EXPECT_NEAR(width / height, 4.0 / 3.0, 4.0 / 3.0 * 0.05) << mode640;
        EXPECT_EQ(width, 1280.0) << mode640;
    }
}

}  // namespace

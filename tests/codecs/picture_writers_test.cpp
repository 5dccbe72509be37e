// The picture writers of the codecs (PNG, TIFF, BMP) on rows of samples:
// which rows each refuses, and how the TIFF writer keeps premultiplied
// colour apart from straight colour. What each file holds for every kind of
// graphic is tested through the graphics' export, with outside readers.
#include <gtest/gtest.h>

#include "codecs/bmp_codec.h"
#include "codecs/picture_decode.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_codec.h"

namespace {

// Two pixels of half-transparent red a row: straight (255, 0, 0, 128) or
// premultiplied (128, 0, 0, 128).
SampleRows halfRed(bool premultiplied)
{
    SampleRows rows;
    rows.Kind = SampleKind::Rgba;
    rows.Width = 2;
    rows.Rows = 3;
    rows.Premultiplied = premultiplied;
    rows.Fill = [premultiplied](int64_t, uint8_t* out) {
        for (int x = 0; x < 2; ++x) {
            out[4 * x] = premultiplied ? 128 : 255;
            out[4 * x + 1] = out[4 * x + 2] = 0;
            out[4 * x + 3] = 128;
        }
    };
    return rows;
}

TEST(PictureWriters, RowsEachWriterRefuses)
{
    const struct {
        const char* label;
        void (*change)(SampleRows&);
        bool png, tiff, bmp;  // written
    } cases[] = {
        {"straight colour", [](SampleRows&) {}, true, true, true},
        {"premultiplied colour: only TIFF keeps it", [](SampleRows& r) { r.Premultiplied = true; }, false, true, false},
        {"no width", [](SampleRows& r) { r.Width = 0; }, false, false, false},
        {"no rows", [](SampleRows& r) { r.Rows = 0; }, false, false, false},
        {"no repeat", [](SampleRows& r) { r.Repeat = 0; }, false, false, false},
        {"repeat 16", [](SampleRows& r) { r.Repeat = 16; }, true, true, true},
        {"repeat 17", [](SampleRows& r) { r.Repeat = 17; }, false, false, false},
        {"no fill", [](SampleRows& r) { r.Fill = nullptr; }, false, false, false},
        {"2^28 pixels", [](SampleRows& r) { r.Width = int64_t{1} << 27, r.Rows = 2, r.Repeat = 1; }, true, true, true},
        {"one pixel more", [](SampleRows& r) { r.Width = (int64_t{1} << 27) + 1, r.Rows = 2; }, false, false, false},
        {"a product past 64 bits", [](SampleRows& r) { r.Width = int64_t{1} << 40, r.Rows = int64_t{1} << 40; }, false,
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SampleRows rows = halfRed(false);
        c.change(rows);
        EXPECT_EQ(samplerowswritable(rows), c.tiff);
        // The largest picture is only sized, not written (a gigabyte).
        if (rows.Width > 4096 && c.tiff) continue;
        EXPECT_EQ(!pngencoderows(rows).empty(), c.png);
        EXPECT_EQ(!tiffencoderows(rows, TiffWriteOptions{}).empty(), c.tiff);
        EXPECT_EQ(!bmpencoderows(rows).empty(), c.bmp);
    }
}

TEST(PictureWriters, TiffKeepsPremultipliedAndStraightColourApart)
{
    // Both files hold the same picture: the premultiplied half-transparent
    // red 0x80800000 of the picture import.
    for (const bool premultiplied : {false, true}) {
        SCOPED_TRACE(premultiplied ? "associated alpha" : "unassociated alpha");
        const auto picture = platformdecodepicture(tiffencoderows(halfRed(premultiplied), TiffWriteOptions{}));
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->Width, 2);
        EXPECT_EQ(picture->Height, 3);
        for (const uint32_t pixel : picture->Pixels) EXPECT_EQ(pixel, 0x80800000u);
    }
    // The picture's own writer stores its premultiplied pixels as they are.
    PlatformPicture p;
    p.Width = 1;
    p.Height = 1;
    p.Pixels = {0x80800000u};
    const auto back = platformdecodepicture(platformencodetiff(p));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Pixels, p.Pixels);
}

}  // namespace

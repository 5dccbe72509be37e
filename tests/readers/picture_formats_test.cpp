// The table of picture formats: each file goes to the row of its own format
// by its content alone, whatever its name, and a row with a weak signature
// (BMP's "BM", PAM's "P7") never takes a file of a format tried before it.
#include <gtest/gtest.h>

#include <string>

#include "codecs/picture_formats.h"
#include "support/testing.h"

TEST(PictureFormats, FilesGoToTheRowOfTheirFormat)
{
    const struct {
        const char* file;
        const char* format;
    } cases[] = {
        {"picture_decode/plain.png", "PNG"},
        {"picture_decode/progressive.jpg", "JPEG"},
        {"readers/jpeg/cmyk_icc.jpg", "JPEG"},
        {"picture_decode/cmyk.jpg", "JPEG"},
        {"picture_decode/icc_gamma1.jpg", "JPEG"},
        {"import/colors_3x2.tif", "TIFF"},
        {"import/colors_3x2.psd", "Photoshop (PSD)"},
        {"import/mono_os2_5x3.bmp", "BMP"},
        {"readers/pam_rgba16.pam", "PAM"},
        {"classic/qoi_netpbm_rgba.qoi", "QOI"},
        {"classic/sun_im_rgb24.ras", "Sun-Raster"},
        {"classic/ilbm_netpbm_ham8.iff", "Amiga IFF (ILBM)"},
        {"classic/ico_im_sizes.ico", "Windows-Icon (ICO, CUR)"},
        {"classic/cur_im_rgba32.cur", "Windows-Icon (ICO, CUR)"},
        {"classic/pcx_netpbm_planes4.pcx", "PC Paintbrush (PCX)"},
        {"classic/sgi_im_rgb_rle.sgi", "SGI"},
        {"classic/macpaint_netpbm.mac", "MacPaint"},
        {"classic/tga_im_mapped8_rle.tga", "Targa (TGA)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ByteArray bytes = readTestData(c.file);
        const PictureFormat* format = picturefileformat(bytes);
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(std::string(format->Name), c.format);
        EXPECT_TRUE(format->Decode(bytes).has_value());
    }
}

// Bytes too short for any signature, or a signature cut after its first
// bytes, match no row; nothing reads past the end of them.
TEST(PictureFormats, ShortAndForeignBytesMatchNoRow)
{
    const ByteArray cases[] = {
        {},
        {0x89, 'P', 'N', 'G'},
        {0xFF, 0xD8},
        {'I', 'I', 42},
        {'8', 'B', 'P'},
        {'B'},
        {'P', '7'},
        {'G', 'I', 'F', '8'},
        {0, 0, 0, 12, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c'},
        {0xFF},
        {'h', 'e', 'l', 'l', 'o', '\n'},
    };
    for (const ByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        EXPECT_EQ(picturefileformat(bytes), nullptr);
    }
}

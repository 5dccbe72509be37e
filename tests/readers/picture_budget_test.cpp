// Every reader of the picture import works out from the header what its
// picture needs and is refused by a memory budget one byte smaller, before
// it decodes: a real file of each format decodes at exactly its need and
// is refused one byte under it, and small files whose headers promise huge
// pictures are refused under a budget far below what they promise.

#include <gtest/gtest.h>

#include "codecs/picture_decode.h"
#include "codecs/picture_formats.h"
#include "support/testing.h"
#include "tools/budget.h"

namespace {

class DecodeBudgetScope {
public:
    explicit DecodeBudgetScope(int64_t bytes) : old_(memorybudget()) { setmemorybudget(bytes); }
    ~DecodeBudgetScope() { setmemorybudget(old_); }

private:
    int64_t old_;
};

// One file a reader, from the fixtures written by Debian's tools.
const char* const kOneFileAReader[] = {
    "external/pngsuite/png/basn2c08.png",
    "readers/jpeg/cmyk_icc.jpg",
    "readers/modern/gif_interlaced.gif",
    "readers/modern/webp_lossless_alpha.webp",
    "readers/modern/heic_opaque.heic",
    "readers/modern/avif_opaque.avif",
    "readers/modern/jxl_lossy.jxl",
    "readers/tif_rgb8_none.tif",
    "readers/psd_rgb8_rle.psd",
    "readers/bmp_netpbm24.bmp",
    "readers/pam_rgb8.pam",
    "classic/qoi_netpbm_rgb.qoi",
    "classic/sun_im_rgb24.ras",
    "classic/ilbm_netpbm_planes4.iff",
    "classic/ico_im_sizes.ico",
    "classic/pcx_im_rgb24.pcx",
    "classic/sgi_im_rgb_rle.sgi",
    "classic/macpaint_netpbm.mac",
};

TEST(PictureBudget, EachReaderDecodesAtItsNeedAndIsRefusedOneByteUnder)
{
    for (const char* file : kOneFileAReader) {
        SCOPED_TRACE(file);
        const ByteArray bytes = readTestData(file);
        const PictureFormat* format = picturefileformat(bytes);
        ASSERT_NE(format, nullptr);
        const auto whole = platformdecodepicture(bytes);
        ASSERT_TRUE(whole);
        const int64_t need = platformdecodeneed(static_cast<uint64_t>(whole->Width * whole->Height), *format);
        takememorybudgetrefusal();
        {
            const DecodeBudgetScope at(need);
            const auto picture = platformdecodepicture(bytes);
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->Pixels, whole->Pixels);
            EXPECT_EQ(takememorybudgetrefusal(), 0);
        }
        const DecodeBudgetScope under(need - 1);
        EXPECT_FALSE(platformdecodepicture(bytes));
        EXPECT_EQ(takememorybudgetrefusal(), need);
    }
}

// A lossless WebP of 72 bytes whose header claims 16384 x 16384 pixels:
// signature byte 0x2F, then 14 bits width - 1 and 14 bits height - 1,
// little-endian; zeros after it. libwebp would make a canvas of 1 GiB for it.
ByteArray budgetwebpbomb()
{
    ByteArray payload = {0x2F};
    const uint32_t bits = (16384 - 1) | ((16384 - 1) << 14);
    for (int k = 0; k < 4; ++k) payload.push_back(static_cast<uint8_t>(bits >> (8 * k)));
    payload.resize(52, 0);
    auto le32 = [](ByteArray& out, uint32_t v) {
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    ByteArray body = {'W', 'E', 'B', 'P', 'V', 'P', '8', 'L'};
    le32(body, static_cast<uint32_t>(payload.size()));
    body.insert(body.end(), payload.begin(), payload.end());
    ByteArray file = {'R', 'I', 'F', 'F'};
    le32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// A PNG whose header claims 16000 x 16000 grey pixels, with one empty
// compressed block as its data.
ByteArray budgetpngbomb()
{
    ByteArray file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const ByteArray header = {0, 0, 0x3E, 0x80, 0, 0, 0x3E, 0x80, 8, 0, 0, 0, 0};
    for (const ByteArray& chunk :
         {pngChunk("IHDR", header), pngChunk("IDAT", {0x78, 0x9C, 0x03, 0x00, 0, 0, 0, 1}), pngChunk("IEND", {})}) {
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    return file;
}

TEST(PictureBudget, SmallFilesThatPromiseHugePicturesAreRefusedFromTheirHeaders)
{
    const struct {
        const char* name;
        ByteArray bytes;
        uint64_t pixels;
    } cases[] = {
        {"WebP", budgetwebpbomb(), uint64_t{16384} * 16384},
        {"PNG", budgetpngbomb(), uint64_t{16000} * 16000},
    };
    const DecodeBudgetScope small(64 << 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.bytes.size(), 100u);
        const PictureFormat* format = picturefileformat(c.bytes);
        ASSERT_NE(format, nullptr);
        EXPECT_STREQ(format->Name, c.name);
        takememorybudgetrefusal();
        EXPECT_FALSE(platformdecodepicture(c.bytes));
        EXPECT_EQ(takememorybudgetrefusal(), platformdecodeneed(c.pixels, *format));
    }
}

}  // namespace

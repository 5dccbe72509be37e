#include <gtest/gtest.h>

#include <optional>

#include "platform/headless/headless_platform.h"
#include "seam/platform.h"
#include "tools/pasteboard.h"

TEST(Pasteboard, PictureComesFromThePlatform)
{
    installplatform(nullptr);
    EXPECT_FALSE(getimagefrompasteboard().has_value());

    HeadlessPlatform headless;
    installplatform(&headless);
    headless.clearPasteboard();
    EXPECT_FALSE(getimagefrompasteboard().has_value());
    headless.setPasteboardPicture(PlatformPicture{2, 1, {0xFF112233u, 0x80000000u}});
    auto got = getimagefrompasteboard();
    installplatform(nullptr);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->Width, 2);
    EXPECT_EQ(got->Height, 1);
    EXPECT_EQ(got->Pixels, (std::vector<uint32_t>{0xFF112233u, 0x80000000u}));
}

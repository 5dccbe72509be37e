// Window pictures: the pixels of every depth and the cases without a picture.

#include "windows/runtime_fixture.h"

#include "windows/window_geometry.h"
#include "windows/window_image.h"
#include "windows/window_init.h"
#include "windows/window_update.h"

namespace {

using Lines = std::vector<std::string>;

class ImageTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        ready();
    }
    // A visible 64 x 32 window of the depth; returns its block start.
    int64_t open(int64_t depth)
    {
        LogCapture quiet;
        // A test may call this repeatedly: window 0 is set up anew with the given depth, and its
        // block is black again afterwards.
        t_InitWindow(0, depth, false, 64, 32, 0, 0, t_EmptyFont(), true);
        settleUpdateProcess();
        // Needed because t_WindowImage gives no picture of an invisible window.
        t_WindowVisible(0, true);
        return t_WindowRecord(0).MemoryStart;
    }
    // The address counts from the start of the emulated memory, not of the window, so callers add
    // the block start that open() returned.
    void poke(int64_t at, std::vector<uint8_t> bytes) { t_MemoryWrite(at, bytes.data(), bytes.size()); }
};

TEST_F(ImageTest, FreshWindowsRenderOpaqueBlack)
{
    for (int64_t depth : {1, 4, 8, 16, 24, 32}) {
        open(depth);
        auto picture = t_WindowImage(0);
        ASSERT_TRUE(picture.has_value()) << depth;
        EXPECT_EQ(picture->Width, 64);
        EXPECT_EQ(picture->Height, 32);
        ASSERT_EQ(picture->Pixels.size(), 64u * 32u);
        // A pixel is alpha, red, green and blue from the highest byte down, so opaque black is
        // 0xFF000000.
        EXPECT_TRUE(std::all_of(picture->Pixels.begin(), picture->Pixels.end(), [](uint32_t p) {
            return p == 0xFF000000u;
        })) << depth;
    }
}

TEST_F(ImageTest, PixelsOfEachDepth)
{
    struct Case {
        int64_t depth;
        std::vector<uint8_t> first;    // bytes at the block start
        std::vector<uint32_t> pixels;  // the first pixels of row 0
        int64_t lastOffset;            // offset of the last pixel's first byte
        std::vector<uint8_t> last;
        uint32_t lastPixel;
    };
    // The last pixel has index 2047. At 1 bit it is bit 0 of byte 2047 / 8 = 255, so 0x01 lights
    // it; at 4 bits it is the low half of byte 1023, so 0x0E gives colour 14. The high bit or high
    // half belongs to the pixel further left: 0x1F is colour 1, then colour 15. At 16 bits only
    // the second byte counts, as a grey value, and at 32 bits the first byte is ignored.
    const int64_t n = 64 * 32;
    std::vector<Case> cases = {
        {1,
         {0x80},
         {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000},
         (n - 1) / 8,
         {0x01},
         0xFFFFFFFF},
        {4, {0x1F}, {0xFFFF0000, 0xFFFFFFFF, 0xFF000000}, (n - 1) / 2, {0x0E}, 0xFF00FFFF},
        {8, {0x7F, 0x00, 0xFF}, {0xFF7F7F7F, 0xFF000000, 0xFFFFFFFF}, n - 1, {0x10}, 0xFF101010},
        {16,
         {0x00, 200, 0xFF, 200, 0x12, 0x34},
         {0xFFC8C8C8, 0xFFC8C8C8, 0xFF343434},
         2 * (n - 1),
         {9, 10},
         0xFF0A0A0A},
        {24, {1, 2, 3, 0xFF, 0x80, 0}, {0xFF010203, 0xFFFF8000}, 3 * (n - 1), {7, 8, 9}, 0xFF070809},
        {32, {0, 1, 2, 3, 0x55, 0xAA, 0xBB, 0xCC}, {0xFF010203, 0xFFAABBCC}, 4 * (n - 1), {0, 4, 5, 6}, 0xFF040506},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        // Opening the window again for each depth clears what the previous case wrote; the black
        // pixels among the expected ones depend on it.
        int64_t start = open(c.depth);
        poke(start, c.first);
        // The last pixel is written as well, so that a conversion that stops short of the block's
        // end is noticed.
        poke(start + c.lastOffset, c.last);
        auto picture = t_WindowImage(0);
        ASSERT_TRUE(picture.has_value());
        for (size_t i = 0; i < c.pixels.size(); ++i) EXPECT_EQ(picture->Pixels[i], c.pixels[i]) << i;
        EXPECT_EQ(picture->Pixels.back(), c.lastPixel);
        EXPECT_EQ(picture->Pixels[64], 0xFF000000u);  // row 1 starts untouched
    }
}

// Rows are converted several pixels at a time where the processor allows;
// every width around those steps (4, 8 and 16 pixels) must give each pixel
// of every row, the last ones included, as the one-pixel rule does.
TEST_F(ImageTest, EveryWidthConvertsWholeRows)
{
    // The block of this window only lends its memory. It holds 64 * 32 * 4 = 8192 bytes, and the
    // largest case below needs 64 * 3 * 4 = 768.
    const int64_t start = open(32);
    constexpr int64_t kRows = 3;
    for (int64_t depth : {8, 16, 24, 32}) {
        const int64_t bytes = depth / 8;
        for (int64_t width : {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64}) {
            SCOPED_TRACE(testing::Message() << depth << " bits, width " << width);
            std::vector<uint8_t> block(static_cast<size_t>(width * kRows * bytes));
            // 37 is odd, so the bytes run through all 256 values before they repeat, and
            // neighbours differ. A byte taken from the wrong place therefore shows in the result.
            for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 37 + 11);
            poke(start, block);
            // The filler has 0x12 as its alpha, so a pixel that was never written cannot equal an
            // expected one, whose alpha is 0xFF.
            std::vector<uint32_t> pixels(static_cast<size_t>(width * kRows), 0x12345678u);
            ASSERT_TRUE(t_RenderBlock(start, depth, width, kRows, pixels.data()));
            // Rows follow each other without gaps in both the block and the picture, so one index
            // runs through all three rows.
            for (size_t x = 0; x < pixels.size(); ++x) {
                const uint8_t* p = block.data() + x * static_cast<size_t>(bytes);
                uint32_t expected = 0;
                switch (depth) {
                // Multiplying by 0x010101 copies the grey byte into red, green and blue: 0x7F
                // becomes 0x7F7F7F.
                case 8: expected = 0xFF000000u | p[0] * 0x010101u; break;
                case 16: expected = 0xFF000000u | p[1] * 0x010101u; break;
                case 24: expected = 0xFF000000u | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]; break;
                default: expected = 0xFF000000u | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; break;
                }
                ASSERT_EQ(pixels[x], expected) << "pixel " << x;
            }
        }
    }
}

TEST_F(ImageTest, RenderingStampsTheRecord)
{
    open(8);
    EXPECT_EQ(t_WindowRecord(0).UpdateFinished, 0);
    ASSERT_TRUE(t_WindowImage(0).has_value());
    EXPECT_GT(t_WindowRecord(0).UpdateFinished, 0);
    // A quick rendering may measure 0, so only a negative duration is wrong.
    EXPECT_GE(t_WindowRecord(0).UpdateDuration, 0);
}

TEST_F(ImageTest, NoPictureWithoutAMessageForInvisibleWindows)
{
    open(8);
    t_WindowVisible(0, false);
    LogCapture log;
    EXPECT_FALSE(t_WindowImage(0).has_value());
    // Window 9 is no graphic window, and it too gives no picture without a message.
    EXPECT_FALSE(t_WindowImage(9).has_value());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ImageTest, CorruptRecordsAreRefusedWithoutReadingOutside)
{
    open(8);
    LogCapture log;
    // A reference into the window table: the values stored below change the record that
    // t_WindowImage reads.
    t_Window& w = t_WindowRecord(0);
    t_Store(w.BitDepth, 2);
    EXPECT_FALSE(t_WindowImage(0).has_value());
    // The depth is made legal again first, so that the next two cases get as far as the check of
    // the memory range. At 32 bits the picture needs 64 * 32 * 4 = 8192 bytes, but only 100 are
    // left before the end.
    t_Store(w.BitDepth, 32);
    t_Store(w.MemoryStart, t_MemorySize - 100);  // the rows would run past the memory
    EXPECT_FALSE(t_WindowImage(0).has_value());
    // A start below 0 is refused with the same message as rows past the end.
    t_Store(w.MemoryStart, -5);
    EXPECT_FALSE(t_WindowImage(0).has_value());
    EXPECT_EQ(log.lines(), (Lines{"t_WindowImage: Illegal bit depth.",
                                  "t_WindowImage: Data could not be collected, image could not be created.",
                                  "t_WindowImage: Data could not be collected, image could not be created."}));
}

TEST_F(ImageTest, PictureNeedsAView)
{
    open(8);
    EXPECT_TRUE(t_WindowPicture(0).has_value());
    // Window 8 is a text window without a program view; window 0 loses its view on the next line
    // and then gives no picture either.
    EXPECT_FALSE(t_WindowPicture(8).has_value());
    hp_.removeProgramView(0);
    EXPECT_FALSE(t_WindowPicture(0).has_value());
}

TEST_F(ImageTest, RenderingWhileTheProgramDraws)
{
    // The main thread renders while this thread writes the block: the
    // sharing must be free of data races (run under ThreadSanitizer) and
    // every picture must be complete.
    int64_t start = open(32);
    std::atomic<bool> stop{false};
    std::atomic<int> pictures{0};
    // The hook refers to local variables of this test, so it has to be removed before they go out
    // of scope.
    hp_.setDisplayHook([&](int n, bool) {
        auto p = t_WindowImage(static_cast<uint8_t>(n));
        if (p && p->Pixels.size() == 64u * 32u) ++pictures;
    });
    std::thread writer([&] {
        uint8_t v = 0;
        while (!stop.load()) {
            // Goes over all 8192 bytes of the block one at a time, so a picture may mix old and
            // new values; only its size is checked.
            for (int64_t i = 0; i < 64 * 32 * 4; ++i) t_MemoryStore(start + i, v);
            ++v;
        }
    });
    for (int i = 0; i < 20; ++i) t_WindowUpdate(0, false);
    // The writer ends only when it sees this flag, so it must be set before the join.
    stop.store(true);
    writer.join();
    hp_.setDisplayHook(nullptr);
    // Each of the 20 updates must have produced its picture by now, so an update may not be
    // dropped or still be waiting.
    EXPECT_EQ(pictures.load(), 20);
}

}  // namespace

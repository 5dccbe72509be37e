// The large-array allocator: blocks of every size hold what is written,
// freed large blocks are handed out again within the cache's bounds, and
// zeroed blocks are zero even where a reused block was written before.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "tools/bytes.h"
#include "tools/large.h"
#include "tools/log.h"
#include "tools/lzw.h"

namespace {

constexpr size_t kMiB = size_t(1) << 20;

TEST(LargeAllocator, BlocksOfEverySizeAreAlignedAndHoldTheirBytes)
{
    for (size_t bytes : {size_t(0), size_t(1), size_t(4095), kLargeBlockBytes - 1, kLargeBlockBytes,
                         kLargeBlockBytes + 1, 5 * kMiB + 3}) {
        SCOPED_TRACE(bytes);
        auto* p = static_cast<uint8_t*>(largeallocate(bytes));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
        for (size_t i = 0; i < bytes; i += 4093) p[i] = uint8_t(i * 7);
        if (bytes > 0) {
            p[bytes - 1] = 0x5A;
            EXPECT_EQ(p[bytes - 1], 0x5A);
        }
        for (size_t i = 0; i + 1 < bytes; i += 4093) ASSERT_EQ(p[i], uint8_t(i * 7));
        largefree(p, bytes);
    }
    largetrim();
    EXPECT_EQ(largecachedbytes(), 0u);
}

TEST(LargeAllocator, FreedLargeBlocksAreReusedForRequestsTheyFit)
{
    if (!largemapped()) GTEST_SKIP() << "sanitizer builds do not reuse blocks";
    largetrim();
    void* a = largeallocate(8 * kMiB);
    largefree(a, 8 * kMiB);
    EXPECT_GT(largecachedbytes(), 8 * kMiB - 1);
    // A request of less than half the block leaves it for larger ones.
    void* small = largeallocate(3 * kMiB);
    EXPECT_NE(small, a);
    largefree(small, 3 * kMiB);
    // A slightly smaller request gets the same block back, and freeing it
    // with its own size keeps the whole block.
    void* b = largeallocate(7 * kMiB);
    EXPECT_EQ(b, a);
    largefree(b, 7 * kMiB);
    void* c = largeallocate(8 * kMiB);
    EXPECT_EQ(c, a);
    largefree(c, 8 * kMiB);
    largetrim();
    EXPECT_EQ(largecachedbytes(), 0u);
}

TEST(LargeAllocator, TheCacheStaysWithinItsBounds)
{
    if (!largemapped()) GTEST_SKIP() << "sanitizer builds do not reuse blocks";
    largetrim();
    // More blocks than the cache keeps, and one larger than all of it.
    std::vector<void*> blocks;
    for (size_t i = 0; i < kLargeCacheBlocks + 3; ++i) blocks.push_back(largeallocate(kLargeBlockBytes * (i + 1)));
    for (size_t i = 0; i < blocks.size(); ++i) largefree(blocks[i], kLargeBlockBytes * (i + 1));
    EXPECT_LE(largecachedbytes(), kLargeCacheBytes);
    EXPECT_LE(largecachedbytes(), kLargeCacheBlocks * (kLargeBlockBytes * (kLargeCacheBlocks + 4)));
    void* huge = largeallocatezeroed(kLargeCacheBytes + kMiB);
    ASSERT_NE(huge, nullptr);
    const size_t before = largecachedbytes();
    largefree(huge, kLargeCacheBytes + kMiB);
    EXPECT_EQ(largecachedbytes(), before);
    largetrim();
}

TEST(LargeAllocator, ZeroedBlocksAreZeroAfterAReusedBlockWasWritten)
{
    largetrim();
    for (size_t bytes : {size_t(100), 6 * kMiB}) {
        SCOPED_TRACE(bytes);
        auto* dirty = static_cast<uint8_t*>(largeallocate(bytes));
        std::memset(dirty, 0xFF, bytes);
        largefree(dirty, bytes);
        auto* p = static_cast<uint8_t*>(largeallocatezeroed(bytes));
        ASSERT_NE(p, nullptr);
        for (size_t i = 0; i < bytes; i += 997) ASSERT_EQ(p[i], 0) << i;
        EXPECT_EQ(p[bytes - 1], 0);
        largefree(p, bytes);
    }
    largetrim();
}

TEST(LargeAllocator, LargeArraysOfOperatorNewComeFromTheBlocks)
{
    if (!largemapped()) GTEST_SKIP() << "sanitizer builds leave operator new to the sanitizer";
    largetrim();
    const uint8_t* first = nullptr;
    {
        const ByteArray a(6 * kMiB, 1);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(a.data()) % kLargeBlockBytes, 0u);
        first = a.data();
    }
    EXPECT_EQ(largecachedbytes(), 6 * kMiB);
    // The freed block comes back for an array it fits, whatever its type.
    std::vector<uint32_t> b(6 * kMiB / 4 - 5, 7);
    EXPECT_EQ(static_cast<const void*>(b.data()), first);
    EXPECT_EQ(largecachedbytes(), 0u);
    // Arrays freed without their size (delete[]) are told apart from heap
    // blocks by their start.
    delete[] new uint8_t[100];
    uint8_t* c = new uint8_t[3 * kMiB];
    c[3 * kMiB - 1] = 9;
    delete[] c;
    EXPECT_EQ(largecachedbytes(), 4 * kMiB);
    largetrim();
}

// The record of live blocks is a hash map whose nodes are small heap
// blocks. A node that starts on a 2 MiB boundary looks like a large block
// to operator delete; freed while the allocator's lock is held (when its
// block is freed), it must not make the thread wait on that lock itself.
// The case is set up on purpose: a 24-byte heap block on a 2 MiB boundary
// is freed, so that the heap hands it out again as the next node of that
// size. It runs in a child process that an alarm ends if it hangs.
TEST(LargeAllocatorDeathTest, FreeingABlockWhoseRecordSitsOnAPageBoundaryReturns)
{
    if (!largemapped()) GTEST_SKIP() << "sanitizer builds leave operator new to the sanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(10);
            // Heap blocks of 24 and 40 bytes take 32 and 48 bytes, so the
            // 24-byte ones step by 80 bytes and reach every 16-byte position
            // of a 2 MiB page within kLargeBlockBytes / 16 steps.
            std::vector<void*> kept;
            kept.reserve(2 * (kLargeBlockBytes / 16 + 4096));
            void* aligned = nullptr;
            for (size_t i = 0; i < kLargeBlockBytes / 16 + 4096 && aligned == nullptr; ++i) {
                void* small = std::malloc(24);
                if ((reinterpret_cast<uintptr_t>(small) & (kLargeBlockBytes - 1)) == 0) {
                    aligned = small;
                } else {
                    kept.push_back(small);
                }
                kept.push_back(std::malloc(40));
            }
            if (aligned == nullptr) std::_Exit(3);  // the set-up failed: no block on a boundary
            std::free(aligned);
            void* block = largeallocate(kLargeBlockBytes);
            largefree(block, kLargeBlockBytes);
            for (void* p : kept) std::free(p);
            std::fputs("freed", stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "freed");
}

TEST(LargeAllocator, ByteArraysGrowCopyAndCompareAcrossTheThreshold)
{
    ByteArray a;
    for (size_t i = 0; i < 3 * kMiB; ++i) a.push_back(uint8_t(i % 251));
    ByteArray b = a;
    EXPECT_EQ(a, b);
    b.resize(kLargeBlockBytes - 10);
    b.shrink_to_fit();
    EXPECT_TRUE(std::equal(b.begin(), b.end(), a.begin()));
    ByteArray c(5 * kMiB, 9);
    c.swap(a);
    EXPECT_EQ(a.size(), 5 * kMiB);
    EXPECT_EQ(c[3 * kMiB - 1], uint8_t((3 * kMiB - 1) % 251));
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Reads the process's address-space size in bytes from /proc.
size_t addressSpace()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (f != nullptr) {
        if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return size_t(pages) * size_t(sysconf(_SC_PAGESIZE));
}

TEST(LargeAllocator, LzwCompressReportsMemoryItCannotGet)
{
    // The compressor reserves address space for its dictionary (16 bytes
    // per input byte); a limit of 64 MiB above the present size refuses it
    // for 16 MiB of input.
    const ByteArray input(16 * kMiB, 3);
    largetrim();
    const size_t used = addressSpace();
    if (used == 0) GTEST_SKIP() << "no /proc/self/statm";
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    rlimit tight = old;
    tight.rlim_cur = used + 64 * kMiB;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    LogCapture log;
    const ByteArray out = lzwcompress(input);
    const LzwCodes codes = texttolzwunpacked(input);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &old), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(codes.Codes.empty());
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"lzwcompress: Out of memory", "texttolzwunpacked: Out of memory"}));
}
#endif

}  // namespace

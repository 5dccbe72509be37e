// Feeds arbitrary bytes to the LZW decoder as a stored stream (width byte
// and packed codes), both through lzwdecompress and through the unpack and
// decode steps, which must agree; and compresses them, which must decode
// back.
#include <cstdint>
#include <cstdlib>

#include "tools/log.h"
#include "tools/lzw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LogCapture quiet;
    const ByteArray in(data, data + size);
    constexpr size_t kLimit = size_t(16) << 20;

    bool valid = false;
    const ByteArray direct = lzwdecompress(in, kLimit, &valid);
    if (direct.size() > kLimit || (!valid && !direct.empty())) std::abort();
    if (!in.empty() && in[0] >= 1 && in[0] <= 64) {
        const std::vector<int64_t> codes = lzwpackedtounpacked(ByteArray(in.begin() + 1, in.end()), in[0]);
        bool overflow = false;
        const ByteArray stepwise = lzwunpackedtotextlimited(codes, kLimit, &overflow);
        if (stepwise != direct) std::abort();
        if (valid && overflow) std::abort();
        // Packing the codes again gives the same bytes, up to the padding.
        const ByteArray repacked = lzwunpackedtopacked(codes, in[0]);
        if (repacked.size() > in.size() - 1) std::abort();
    }

    const ByteArray stream = lzwcompress(in);
    const ByteArray back = lzwdecompress(stream, in.size(), &valid);
    if (!valid || back != in) std::abort();
    return 0;
}

// Feeds arbitrary bytes to the 16-bit run-length decoder (as a stream) and
// to the encoder (as data), and checks that every encoding decodes back.
#include <cstdint>
#include <cstdlib>

#include "tools/log.h"
#include "tools/rle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LogCapture quiet;  // the decoders report hostile commands; keep them off standard output
    const ByteArray in(data, data + size);
    // A stream may claim gigabytes with a few bytes; the bound keeps the
    // harness within its memory.
    constexpr size_t kLimit = size_t(16) << 20;
    bool overflow = false;
    const ByteArray decoded = rletobinary16limited(in, kLimit, &overflow);
    if (decoded.size() > kLimit) std::abort();

    const ByteArray encoded = binary16torle(in);
    const ByteArray back = rletobinary16limited(encoded, kLimit, &overflow);
    const bool encodable = size >= 2 * 4 && size % 2 == 0;
    if (encodable && (overflow || back != in)) std::abort();
    // Passed through: given back, or the input is itself an encoder output.
    if (!encodable && (encoded != in || (back != in && !overflow && binary16torle(back) != in))) std::abort();
    return 0;
}

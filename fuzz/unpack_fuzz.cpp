// Unpacks arbitrary bytes as monochrome and 16-colour rows of a width taken
// from the first two bytes, and packs the pixels again.
#include <cstdint>
#include <cstdlib>

#include "tools/log.h"
#include "tools/packing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    LogCapture quiet;
    // Widths 1 to 1024, and now and then one far beyond the data.
    int64_t width = 1 + ((int64_t(data[0]) << 8 | data[1]) % 1024);
    if (data[0] == 0xFF) width = int64_t(1) << (data[1] % 63);
    const ByteArray packed(data + 2, data + size);

    const ByteArray mono = packedbooltobinarybool(packed, width);
    if (mono.size() > packed.size() * 8) std::abort();
    for (uint8_t b : mono) {
        if (b > 1) std::abort();
    }
    const ByteArray nibbles = packednibbletobinarynibble(packed, width);
    if (nibbles.size() > packed.size() * 2) std::abort();
    for (uint8_t b : nibbles) {
        if (b > 15) std::abort();
    }
    // Whole rows pack back to the same number of bytes.
    const int64_t monoRow = width / 8 + (width % 8 != 0);
    const int64_t nibbleRow = width / 2 + (width % 2 != 0);
    if (int64_t(packed.size()) % monoRow == 0 && binarybooltopackedbool(mono, width).size() != packed.size())
        std::abort();
    if (int64_t(packed.size()) % nibbleRow == 0 && binarynibbletopackednibble(nibbles, width).size() != packed.size()) {
        std::abort();
    }
    // Arbitrary bytes as pixels.
    binarybooltopackedbool(packed, width);
    binarynibbletopackednibble(packed, width);
    return 0;
}

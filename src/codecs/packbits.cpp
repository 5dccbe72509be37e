/*
 * Expands one row run by run, leaving the read position in at so the next call can continue from
 * there.
 */
#include "codecs/packbits.h"

#include <algorithm>
#include <cstring>

bool unpackbitsrow(std::span<const uint8_t> in, size_t& at, uint8_t* out, size_t length, bool crossing)
{
    size_t o = 0;
    while (o < length) {
        if (at >= in.size()) return false;
        const auto n = static_cast<int8_t>(in[at++]);
        if (n == -128) continue;
        // 0xFE reads as -2 and gives 3 copies; 0x02 gives 3 literal bytes.
        const size_t count = n >= 0 ? static_cast<size_t>(n) + 1 : static_cast<size_t>(1 - n);
        if (count > length - o && !crossing) return false;
        const size_t kept = std::min(count, length - o);
        if (n >= 0) {
            if (count > in.size() - at) return false;
            std::memcpy(out + o, in.data() + at, kept);
            // Steps over the whole run, even a part cut off, so at lands on the next count byte.
            at += count;
        } else {
            if (at >= in.size()) return false;
            std::memset(out + o, in[at++], kept);
        }
        o += kept;
    }
    return true;
}

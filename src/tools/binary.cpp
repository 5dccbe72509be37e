/*
 * Builds, cuts and rejoins byte arrays and decodes four-byte integers from them. The functions
 * keep no state between calls. The integer readers share one bounds test, and the sign-magnitude
 * reader builds on the little-endian one. A failed read returns 0, so its result alone does not
 * tell it from a stored zero.
 */
#include "tools/binary.h"

#include <new>

#include "tools/log.h"

ByteArray filledbinary(uint8_t value, int64_t count)
{
    if (count < 1) return {};
    ByteArray out;
    // Tested first because assign would throw std::length_error for such a count, which the
    // bad_alloc handler below does not catch.
    if (static_cast<uint64_t>(count) > out.max_size()) {
        kplog("filledbinary: Out of memory");
        return {};
    }
    try {
        out.assign(static_cast<size_t>(count), value);
    } catch (const std::bad_alloc&) {
        // The count is the caller's; a request the system cannot satisfy
        // is a failure to report, not a reason to stop the program.
        kplog("filledbinary: Out of memory");
        return {};
    }
    return out;
}

std::vector<ByteArray> splitbinary(const ByteArray& bytes, uint8_t separator)
{
    std::vector<ByteArray> pieces;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == separator) {
            pieces.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                bytes.begin() + static_cast<std::ptrdiff_t>(i));
            start = i + 1;
        }
    }
    // Splitting 1 0 2 0 at 0 gives {1} and {2}: after the last separator start equals the size.
    // Joining them gives 1 0 2, without the trailing separator.
    if (start < bytes.size()) pieces.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
    return pieces;
}

ByteArray joinbinary(const std::vector<ByteArray>& pieces, uint8_t separator)
{
    ByteArray out;
    size_t total = 0;
    for (const auto& p : pieces) total += p.size() + 1;
    out.reserve(total);
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) out.push_back(separator);
        out.insert(out.end(), pieces[i].begin(), pieces[i].end());
    }
    return out;
}

namespace {
// True when bytes offset..offset+3 lie inside the array; written so that no
// offset, however large or negative, can overflow.
bool fourBytesAt(const ByteArray& bytes, int64_t offset)
{
    return offset >= 0 && bytes.size() >= 4 && static_cast<uint64_t>(offset) <= bytes.size() - 4;
}
}  // namespace

uint32_t getuint32bigendian(const ByteArray& bytes, int64_t offset)
{
    if (!fourBytesAt(bytes, offset)) return 0;
    auto at = static_cast<size_t>(offset);
    // Each byte is widened to uint32_t before its shift; as a promoted int, a byte of 0x80 or more
    // would reach the sign bit.
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) |
           uint32_t{bytes[at + 3]};
}

uint32_t getuint32littleendian(const ByteArray& bytes, int64_t offset)
{
    if (!fourBytesAt(bytes, offset)) return 0;
    auto at = static_cast<size_t>(offset);
    return uint32_t{bytes[at]} | (uint32_t{bytes[at + 1]} << 8) | (uint32_t{bytes[at + 2]} << 16) |
           (uint32_t{bytes[at + 3]} << 24);
}

int64_t getint32signmagnitude(const ByteArray& bytes, int64_t offset)
{
    uint32_t word = getuint32littleendian(bytes, offset);
    // Bytes 05 00 00 80 give the word 0x80000005, so magnitude 5 and result -5; a word of
    // 0x80000000 gives plain 0.
    auto magnitude = static_cast<int64_t>(word & 0x7FFFFFFFu);
    return (word & 0x80000000u) != 0 ? -magnitude : magnitude;
}

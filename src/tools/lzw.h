#pragma once
// LZW codec: byte array to codes and bit width, codes to packed bytes and
// back. Codes 0..255 are the single bytes; every emitted code but the last
// adds one dictionary entry (256, 257, ...); no clear code, no end code, no
// limit on the dictionary. A stored stream is one width byte followed by
// the packed codes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/bytes.h"

struct LzwCodes {
    std::vector<int64_t> Codes;
    int64_t Width = 8;  // bits per code, at least 8
};

LzwCodes texttolzwunpacked(const ByteArray& bytes);
ByteArray lzwunpackedtopacked(const std::vector<int64_t>& codes, int64_t width);
std::vector<int64_t> lzwpackedtounpacked(const ByteArray& bytes, int64_t width);
// Empty when the codes are invalid (a negative code, or a code above the
// next one to be defined). Output beyond kLzwDecodeLimit bytes is refused
// as well (empty, with the line "lzwunpackedtotext: Output too large."), so
// that a few codes cannot claim gigabytes.
ByteArray lzwunpackedtotext(const std::vector<int64_t>& codes);
constexpr size_t kLzwDecodeLimit = size_t(1) << 30;

// Bounded decoding for callers that know how many bytes the data can hold
// at most: gives up (empty result, *overflow set) as soon as the output
// would exceed limit bytes, so a hostile stream cannot claim gigabytes.
// Invalid codes give an empty result with *overflow false. overflow may be
// null. Nothing is logged.
ByteArray lzwunpackedtotextlimited(const std::vector<int64_t>& codes, size_t limit, bool* overflow);

// Whole stored streams: the width byte followed by the packed codes.
ByteArray lzwcompress(const ByteArray& bytes);
// Empty result (and *valid false when given) for an empty stream, a width
// byte of 0 or above 64, invalid codes, or output beyond limit bytes. The
// codes are read straight from the packed bytes. Nothing is logged.
ByteArray lzwdecompress(const ByteArray& stream, size_t limit, bool* valid);

// The same on bytes held elsewhere (a mapped file, a part of a larger
// array), without copying them into a ByteArray first.
ByteArray lzwcompress(const uint8_t* data, size_t size);
ByteArray lzwdecompress(const uint8_t* stream, size_t size, size_t limit, bool* valid);

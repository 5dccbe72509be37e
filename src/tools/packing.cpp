#include "tools/packing.h"

#include <array>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#define KP_PACKING_SSE2 1
#else
#define KP_PACKING_SSE2 0
#endif

#include "tools/bytes.h"
#include "tools/log.h"

// Rows are processed 16 or 32 pixels a step with SSE2 (part of every x86-64
// processor): a compare with zero and a movemask pack 16 monochrome pixels,
// a bit test per lane unpacks them, and shifts, masks and byte
// interleaving pack and unpack nibbles. What is left of a row, and every
// row on machines without SSE2, goes eight monochrome pixels a step: eight
// pixel bytes are read as one 64-bit word and turned into one packed byte
// with a few bit operations, and a packed byte becomes eight pixel bytes by
// one table look-up. The 64-bit words are read and written in the machine's
// little-endian order (the first pixel in the lowest byte).

namespace {

// Eight pixel bytes (non-zero = set) to one byte, first pixel in bit 7.
inline uint8_t packEight(const uint8_t* p)
{
    const uint64_t x = loadword64(p);
    const uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    // The top bit of each byte is set when the byte is not 0.
    const uint64_t set = (((x & low7) + low7) | x) & ~low7;
    const uint64_t ones = set >> 7;  // 0 or 1 in the lowest bit of each byte
    // Multiplying moves the bit of byte k to bit 63 - k; no two partial
    // products meet, so there are no carries.
    return uint8_t((ones * 0x8040201008040201ull) >> 56);
}

// Up to eight pixels, first pixel in bit 7, unused low bits 0.
inline uint8_t packPartial(const uint8_t* p, size_t n)
{
    uint8_t b = 0;
    for (size_t k = 0; k < n; ++k) {
        if (p[k] != 0) b |= uint8_t(0x80 >> k);
    }
    return b;
}

// A packed byte as eight pixel bytes of 0 or 1, in little-endian word order.
const std::array<uint64_t, 256>& unpackTable()
{
    static const std::array<uint64_t, 256> table = [] {
        std::array<uint64_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            uint64_t w = 0;
            for (int k = 0; k < 8; ++k) {
                if (b & (0x80 >> k)) w |= uint64_t(1) << (8 * k);
            }
            t[size_t(b)] = w;
        }
        return t;
    }();
    return table;
}

// Bytes per packed row of width pixels with perByte pixels a byte; no
// overflow for any positive width.
inline size_t rowBytes(int64_t width, int64_t perByte)
{
    return size_t(width / perByte + (width % perByte != 0 ? 1 : 0));
}

bool widthValid(const char* name, int64_t width)
{
    if (width >= 1) return true;
    kplog(std::string(name) + ": Width below 1.");
    return false;
}

#if KP_PACKING_SSE2
inline __m128i load128(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store128(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Sixteen pixel bytes (non-zero = set) to two packed bytes, first pixel in
// bit 7 of the first byte. movemask puts lane k into bit k, so the lanes of
// each half are first reversed (the eight bytes of a half: 16-bit words
// reversed, then the two bytes of every word swapped).
inline void packSixteen(const uint8_t* p, uint8_t* o)
{
    __m128i clear = _mm_cmpeq_epi8(load128(p), _mm_setzero_si128());
    clear = _mm_shufflelo_epi16(clear, _MM_SHUFFLE(0, 1, 2, 3));
    clear = _mm_shufflehi_epi16(clear, _MM_SHUFFLE(0, 1, 2, 3));
    clear = _mm_or_si128(_mm_slli_epi16(clear, 8), _mm_srli_epi16(clear, 8));
    const unsigned set = ~unsigned(_mm_movemask_epi8(clear));
    o[0] = uint8_t(set);
    o[1] = uint8_t(set >> 8);
}

// Two packed bytes to sixteen pixel bytes of 0 or 1: each byte spread over
// eight lanes, each lane tested against its own bit.
inline void unpackSixteen(const uint8_t* q, uint8_t* o)
{
    const __m128i bitOfLane = _mm_set_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    __m128i v = _mm_cvtsi32_si128(int(q[0]) | (int(q[1]) << 8));
    v = _mm_unpacklo_epi8(v, v);   // q0 q0 q1 q1
    v = _mm_unpacklo_epi16(v, v);  // q0 x4, q1 x4
    v = _mm_unpacklo_epi32(v, v);  // q0 x8, q1 x8
    const __m128i set = _mm_cmpeq_epi8(_mm_and_si128(v, bitOfLane), bitOfLane);
    store128(o, _mm_and_si128(set, _mm_set1_epi8(1)));
}

// Thirty-two pixel bytes to sixteen packed nibble pairs, first pixel high.
inline void packThirtyTwoNibbles(const uint8_t* p, uint8_t* o)
{
    const __m128i low4 = _mm_set1_epi8(15);
    const __m128i lowByte = _mm_set1_epi16(0xFF);
    // In a 16-bit lane the first pixel a is the low byte, the second b the
    // high byte: (a << 4) | b comes from shifting the lane left by 4 and
    // right by 8; the high byte is cleared for the saturating pack.
    const __m128i a = _mm_and_si128(load128(p), low4);
    const __m128i b = _mm_and_si128(load128(p + 16), low4);
    const __m128i pa = _mm_and_si128(_mm_or_si128(_mm_slli_epi16(a, 4), _mm_srli_epi16(a, 8)), lowByte);
    const __m128i pb = _mm_and_si128(_mm_or_si128(_mm_slli_epi16(b, 4), _mm_srli_epi16(b, 8)), lowByte);
    store128(o, _mm_packus_epi16(pa, pb));
}

// Sixteen packed bytes to thirty-two pixel bytes, high nibble first.
inline void unpackThirtyTwoNibbles(const uint8_t* q, uint8_t* o)
{
    const __m128i low4 = _mm_set1_epi8(15);
    const __m128i x = load128(q);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(x, 4), low4);
    const __m128i low = _mm_and_si128(x, low4);
    store128(o, _mm_unpacklo_epi8(high, low));
    store128(o + 16, _mm_unpackhi_epi8(high, low));
}
#endif

// Packs n monochrome pixels of one row (or of the incomplete last row);
// returns the bytes written.
inline size_t packBoolRow(const uint8_t* p, size_t n, uint8_t* o)
{
    size_t k = 0;
    size_t x = 0;
#if KP_PACKING_SSE2
    for (; x + 16 <= n; x += 16, k += 2) packSixteen(p + x, o + k);
#endif
    for (; x + 8 <= n; x += 8) o[k++] = packEight(p + x);
    if (x < n) o[k++] = packPartial(p + x, n - x);
    return k;
}

inline void unpackBoolRow(const uint8_t* q, size_t n, uint8_t* o)
{
    size_t x = 0;
#if KP_PACKING_SSE2
    for (; x + 16 <= n; x += 16, q += 2) unpackSixteen(q, o + x);
#endif
    const auto& table = unpackTable();
    for (; x + 8 <= n; x += 8) std::memcpy(o + x, &table[*q++], 8);
    if (x < n) {
        uint8_t eight[8];
        std::memcpy(eight, &table[*q], 8);
        std::memcpy(o + x, eight, n - x);
    }
}

inline size_t packNibbleRow(const uint8_t* p, size_t n, uint8_t* o, bool lastHalf)
{
    const size_t pairs = n / 2;
    size_t k = 0;
#if KP_PACKING_SSE2
    for (; k + 16 <= pairs; k += 16) packThirtyTwoNibbles(p + 2 * k, o + k);
#endif
    for (; k < pairs; ++k) o[k] = uint8_t(((p[2 * k] & 15) << 4) | (p[2 * k + 1] & 15));
    if ((n & 1) && lastHalf) {
        o[pairs] = uint8_t((p[n - 1] & 15) << 4);
        return pairs + 1;
    }
    return pairs;
}

inline void unpackNibbleRow(const uint8_t* q, size_t n, uint8_t* o)
{
    const size_t pairs = n / 2;
    size_t k = 0;
#if KP_PACKING_SSE2
    for (; k + 16 <= pairs; k += 16) unpackThirtyTwoNibbles(q + k, o + 2 * k);
#endif
    for (; k < pairs; ++k) {
        o[2 * k] = uint8_t(q[k] >> 4);
        o[2 * k + 1] = uint8_t(q[k] & 15);
    }
    if (n & 1) o[n - 1] = uint8_t(q[pairs] >> 4);
}

}  // namespace

ByteArray binarybooltopackedbool(const ByteArray& pixels, int64_t width)
{
    if (pixels.empty() || !widthValid("binarybooltopackedbool", width)) return {};
    const size_t len = pixels.size();
    // A width beyond the input makes the whole input one incomplete row.
    const size_t w = uint64_t(width) <= len ? size_t(width) : len + 1;
    const size_t rows = len / w;
    const size_t rest = len % w;
    const size_t perRow = rowBytes(int64_t(w), 8);
    ByteArray out(rows * perRow + rowBytes(int64_t(rest), 8));
    const uint8_t* p = pixels.data();
    uint8_t* o = out.data();
    for (size_t r = 0; r < rows; ++r, p += w) o += packBoolRow(p, w, o);
    if (rest > 0) {
        const size_t whole = rest / 8 * 8;
        o += packBoolRow(p, whole, o);
        if (whole < rest) {
            // The pixels end inside a group of the incomplete last row.
            const uint8_t b = packPartial(p + whole, rest - whole);
            kplog("binarybooltopackedbool: Appending one Byte = " + std::to_string(b));
            *o++ = b;
        }
    }
    return out;
}

ByteArray packedbooltobinarybool(const ByteArray& packed, int64_t width)
{
    if (packed.empty() || !widthValid("packedbooltobinarybool", width)) return {};
    const size_t len = packed.size();
    const size_t perRow = rowBytes(width, 8);  // at least 1
    const size_t rows = len / perRow;
    const size_t restBytes = len % perRow;  // an incomplete last row: 8 pixels a byte
    const size_t w = rows > 0 ? size_t(width) : 0;
    ByteArray out(rows * w + restBytes * 8);
    const uint8_t* q = packed.data();
    uint8_t* o = out.data();
    for (size_t r = 0; r < rows; ++r, q += perRow, o += w) unpackBoolRow(q, w, o);
    unpackBoolRow(q, restBytes * 8, o);
    return out;
}

ByteArray binarynibbletopackednibble(const ByteArray& pixels, int64_t width)
{
    if (pixels.empty() || !widthValid("binarynibbletopackednibble", width)) return {};
    const size_t len = pixels.size();
    const size_t w = uint64_t(width) <= len ? size_t(width) : len + 1;
    const size_t rows = len / w;
    const size_t rest = len % w;
    // A half pair at the end of the incomplete last row is not written.
    ByteArray out(rows * rowBytes(int64_t(w), 2) + rest / 2);
    const uint8_t* p = pixels.data();
    uint8_t* o = out.data();
    for (size_t r = 0; r < rows; ++r, p += w) o += packNibbleRow(p, w, o, true);
    packNibbleRow(p, rest, o, false);
    return out;
}

ByteArray packednibbletobinarynibble(const ByteArray& packed, int64_t width)
{
    if (packed.empty() || !widthValid("packednibbletobinarynibble", width)) return {};
    const size_t len = packed.size();
    const size_t perRow = rowBytes(width, 2);
    const size_t rows = len / perRow;
    const size_t restBytes = len % perRow;
    const size_t w = rows > 0 ? size_t(width) : 0;
    ByteArray out(rows * w + restBytes * 2);
    const uint8_t* q = packed.data();
    uint8_t* o = out.data();
    for (size_t r = 0; r < rows; ++r, q += perRow, o += w) unpackNibbleRow(q, w, o);
    unpackNibbleRow(q, restBytes * 2, o);
    return out;
}

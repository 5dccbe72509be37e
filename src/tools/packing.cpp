#include "tools/packing.h"

#include <array>
#include <cstring>
#include <string>

#include "tools/log.h"

// Rows are processed eight monochrome pixels (or eight nibbles) a step:
// eight pixel bytes are read as one 64-bit word and turned into one packed
// byte with a few bit operations, and a packed byte becomes eight pixel
// bytes by one table look-up. The 64-bit words are read and written in the
// machine's little-endian order (the first pixel in the lowest byte).

namespace {

inline uint64_t load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Eight pixel bytes (non-zero = set) to one byte, first pixel in bit 7.
inline uint8_t packEight(const uint8_t* p)
{
    const uint64_t x = load64(p);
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

// Packs n monochrome pixels of one row (or of the incomplete last row);
// returns the bytes written.
inline size_t packBoolRow(const uint8_t* p, size_t n, uint8_t* o)
{
    size_t k = 0;
    size_t x = 0;
    for (; x + 8 <= n; x += 8) o[k++] = packEight(p + x);
    if (x < n) o[k++] = packPartial(p + x, n - x);
    return k;
}

inline void unpackBoolRow(const uint8_t* q, size_t n, uint8_t* o)
{
    const auto& table = unpackTable();
    size_t x = 0;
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
    for (size_t k = 0; k < pairs; ++k) o[k] = uint8_t(((p[2 * k] & 15) << 4) | (p[2 * k + 1] & 15));
    if ((n & 1) && lastHalf) {
        o[pairs] = uint8_t((p[n - 1] & 15) << 4);
        return pairs + 1;
    }
    return pairs;
}

inline void unpackNibbleRow(const uint8_t* q, size_t n, uint8_t* o)
{
    const size_t pairs = n / 2;
    for (size_t k = 0; k < pairs; ++k) {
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

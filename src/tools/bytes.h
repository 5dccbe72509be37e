#pragma once
// The byte array: a growable sequence of unsigned 8-bit values. Files,
// codecs, tables, graphic and font data are all byte arrays.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using ByteArray = std::vector<uint8_t>;

// The bytes of a UTF-8 text, and a byte array read as UTF-8 text.
// The eight bytes at p as one 64-bit word in the machine's order (the
// first byte lowest on the little-endian machines the program runs on); p
// need not be aligned.
inline uint64_t loadword64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline ByteArray bytesof(std::string_view s) { return ByteArray(s.begin(), s.end()); }
inline std::string stringof(const ByteArray& b) { return std::string(b.begin(), b.end()); }

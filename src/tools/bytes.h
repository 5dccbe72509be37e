#pragma once
// The byte array: a growable sequence of unsigned 8-bit values. Files,
// codecs, tables, graphic and font data are all byte arrays.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/large.h"

// Its storage comes from the large-array allocator (tools/large.h): arrays
// of 2 MiB and more sit on huge pages and reuse freed blocks.
using ByteArray = LargeVector<uint8_t>;

// The bytes of a UTF-8 text, and a byte array read as UTF-8 text.
inline ByteArray bytesOf(std::string_view s) { return ByteArray(s.begin(), s.end()); }
inline std::string stringOf(const ByteArray& b) { return std::string(b.begin(), b.end()); }

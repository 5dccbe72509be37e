#pragma once
// Small UTF-8 helpers for the tool library's string functions, which count
// positions in Unicode scalars.
//
// Strings are not trusted to be valid UTF-8. A byte that does not start a
// well-formed sequence (a stray continuation byte, a truncated or overlong
// sequence, an encoded surrogate, a value above U+10FFFF) counts as one
// character of its own, one byte long, whose code is U+FFFD. The bytes
// themselves are never changed, so cutting and joining strings keeps even
// broken text byte for byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace utf8 {

// The code U+FFFD stands for an invalid byte.
inline constexpr char32_t Replacement = 0xFFFD;

// True for a Unicode scalar value: 0..0x10FFFF without the surrogates.
constexpr bool isscalar(int64_t code) { return code >= 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF); }

// Decodes the character that starts at byte offset `at` (which must be below
// s.size()). Sets `length` to its byte count, 1 to 4, and returns its code.
char32_t decodeat(std::string_view s, size_t at, size_t& length);

// The byte length, 1 to 4, of the character starting at `at` < s.size().
size_t lengthat(std::string_view s, size_t at);

// The number of characters of s.
size_t count(std::string_view s);

// Byte offset at which character number `index` (0-based) starts; s.size()
// when s has index characters or fewer.
size_t byteoffset(std::string_view s, size_t index);

// Appends the UTF-8 form of a scalar value; anything else appends U+0000.
void append(std::string& out, int64_t code);

}  // namespace utf8

#pragma once
// The Text record (a byte array compared and hashed by content), its
// conversion to a string, and the byte-wise ordering of texts.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/bytes.h"

struct Text {
    ByteArray Elements;
};

inline bool operator==(const Text& a, const Text& b) { return a.Elements == b.Elements; }

// The hash feeds the element count and then every byte, in order, into an
// FNV-1a style 64-bit hasher, so texts that differ only in length (a prefix
// and its extension) hash differently.
template <>
struct std::hash<Text> {
    size_t operator()(const Text& text) const noexcept;
};

// Turns bytes into a string: ESC (27) followed by four hexadecimal digits
// and GS (29) is one character of that code (U+0000 when the code is no
// scalar value); every other byte b becomes the character U+00bb.
std::string texttostring(const ByteArray& bytes);

// -1, 0 or 1: the first differing byte decides (unsigned); if one array is a
// prefix of the other, the shorter one is smaller.
int64_t comparetext(const ByteArray& a, const ByteArray& b);

// Orders the list from greatest to smallest by comparetext.
void sorttextsdescending(std::vector<ByteArray>& list);

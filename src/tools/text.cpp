#include "tools/text.h"

#include <algorithm>

#include "tools/utf8.h"

size_t std::hash<Text>::operator()(const Text& text) const noexcept
{
    uint64_t h = 0xCBF29CE484222325ull;
    auto feed = [&h](uint8_t byte) {
        h ^= byte;
        h *= 0x100000001B3ull;
    };
    uint64_t count = text.Elements.size();
    for (int i = 0; i < 8; ++i) feed(static_cast<uint8_t>(count >> (8 * i)));
    for (uint8_t b : text.Elements) feed(b);
    return static_cast<size_t>(h);
}

namespace {
// The value of a hexadecimal digit, or -1. These are the values of
// hexvaluetable; computing them here keeps the conversion correct even when
// it runs before initkptools has built the table.
int64_t hexValue(uint8_t c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

std::string texttostring(const ByteArray& bytes)
{
    constexpr uint8_t ESC = 27;
    constexpr uint8_t GS = 29;
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] == ESC && bytes.size() - i > 5 && bytes[i + 5] == GS) {
            int64_t sum = hexValue(bytes[i + 1]) * 4096 + hexValue(bytes[i + 2]) * 256 + hexValue(bytes[i + 3]) * 16 +
                          hexValue(bytes[i + 4]);
            // The sum is taken as an unsigned 32-bit number: a non-digit
            // (-1) can make it negative, which wraps to a huge value that is
            // no scalar and so becomes U+0000 in append.
            auto code = static_cast<uint32_t>(sum);
            utf8::append(out, code);
            i += 6;
        } else {
            utf8::append(out, bytes[i]);
            ++i;
        }
    }
    return out;
}

int64_t comparetext(const ByteArray& a, const ByteArray& b)
{
    size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

void sorttextsdescending(std::vector<ByteArray>& list)
{
    // comparetext answers 0 only for identical byte arrays, so every correct
    // sort yields the same order. std::sort is used rather than a plain
    // recursive quicksort because its depth is bounded whatever the input.
    std::sort(list.begin(), list.end(), [](const ByteArray& a, const ByteArray& b) { return comparetext(a, b) > 0; });
}

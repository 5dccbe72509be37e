/*
 * Decodes and encodes UTF-8 one character at a time. The walks in count and byteoffset step by
 * lengthat, which asks decodeat, so they agree on where characters begin even in broken text.
 */
#include "tools/utf8.h"

namespace utf8 {

namespace {
bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }
}  // namespace

char32_t decodeat(std::string_view s, size_t at, size_t& length)
{
    const auto b0 = static_cast<unsigned char>(s[at]);
    size_t left = s.size() - at;
    // Stays 1 until the whole sequence has passed, so a failed decode consumes one byte and
    // callers' loops still advance.
    length = 1;
    if (b0 < 0x80) return b0;
    size_t need;
    char32_t code;
    char32_t minimum;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 2;
        code = b0 & 0x1F;
        minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 3;
        code = b0 & 0x0F;
        minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 4;
        code = b0 & 0x07;
        minimum = 0x10000;
    } else {
        // 0x80..0xC1 (continuation bytes, overlong two-byte leads) and
        // 0xF5..0xFF never start a well-formed sequence.
        return Replacement;
    }
    // Checked before the loop so that s[at + i] stays inside the view.
    if (left < need) return Replacement;
    for (size_t i = 1; i < need; ++i) {
        const auto b = static_cast<unsigned char>(s[at + i]);
        if (!isContinuation(b)) return Replacement;
        code = (code << 6) | (b & 0x3F);
    }
    // Catches what the lead byte lets through: E0 80 80 gives 0, below 0x800; ED A0 80 gives the
    // surrogate 0xD800; F4 90 80 80 gives 0x110000.
    if (code < minimum || !isscalar(code)) return Replacement;
    length = need;
    return code;
}

size_t lengthat(std::string_view s, size_t at)
{
    size_t length;
    decodeat(s, at, length);
    return length;
}

size_t count(std::string_view s)
{
    size_t n = 0;
    for (size_t at = 0; at < s.size(); at += lengthat(s, at)) ++n;
    return n;
}

size_t byteoffset(std::string_view s, size_t index)
{
    size_t at = 0;
    for (size_t i = 0; i < index && at < s.size(); ++i) at += lengthat(s, at);
    return at;
}

void append(std::string& out, int64_t code)
{
    // Tested before narrowing to 32 bits; otherwise 0x100000041 would be appended as "A".
    if (!isscalar(code)) code = 0;
    auto c = static_cast<uint32_t>(code);
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // For example, 0x20AC becomes E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace utf8

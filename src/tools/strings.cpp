#include "tools/strings.h"

#include <locale.h>
#include <wctype.h>

#include <string_view>

#include "tools/utf8.h"

namespace {

// Largest repeat count of repeatstring and spaces.
constexpr int64_t MaxRepeat = 32767;

// Byte offset of 1-based character position pos (pos >= 1), or npos when s
// has fewer than pos characters.
size_t offsetOfPosition(std::string_view s, int64_t pos)
{
    size_t at = 0;
    for (int64_t i = 1; i < pos; ++i) {
        if (at >= s.size()) return std::string_view::npos;
        at += utf8::lengthat(s, at);
    }
    return at < s.size() ? at : std::string_view::npos;
}

// The byte length of the first n characters starting at byte offset `from`,
// cut at the end of s.
size_t byteLengthOf(std::string_view s, size_t from, int64_t n)
{
    size_t at = from;
    for (int64_t i = 0; i < n && at < s.size(); ++i) at += utf8::lengthat(s, at);
    return at - from;
}

}  // namespace

std::string characterat(const std::string& s, int64_t pos)
{
    if (pos < 1) return "";
    size_t at = offsetOfPosition(s, pos);
    if (at == std::string_view::npos) return "";
    return s.substr(at, utf8::lengthat(s, at));
}

std::string stringfrom(const std::string& s, int64_t pos)
{
    if (pos < 2) return s;
    size_t at = offsetOfPosition(s, pos);
    if (at == std::string_view::npos) return "";
    return s.substr(at);
}

std::string midstring(const std::string& s, int64_t start, int64_t len)
{
    if (len < 1) return "";
    size_t at = start < 2 ? 0 : offsetOfPosition(s, start);
    if (at == std::string_view::npos || at >= s.size()) return "";
    return s.substr(at, byteLengthOf(s, at, len));
}

int64_t positionof(const std::string& s, const std::string& sub, int64_t start)
{
    if (sub.empty()) return 0;
    // A start below 1 would turn a match at the first character into 0,
    // which means "absent"; such a start searches from the first character.
    if (start < 1) start = 1;
    size_t from = offsetOfPosition(s, start);
    if (from == std::string_view::npos) return 0;
    // Walk the characters of s from `from` on and compare bytes at each
    // character boundary only, so a sub that is itself broken UTF-8 never
    // matches the inside of a character.
    std::string_view view(s);
    int64_t position = start;
    for (size_t at = from; at < view.size(); at += utf8::lengthat(view, at), ++position) {
        if (view.size() - at < sub.size()) break;
        if (view.compare(at, sub.size(), sub) != 0) continue;
        size_t end = at + sub.size();
        // The match must also end on a character boundary of s.
        size_t walk = at;
        while (walk < end) walk += utf8::lengthat(view, walk);
        if (walk == end) return position;
    }
    return 0;
}

int64_t firstcharactercode(const std::string& s)
{
    if (s.empty()) return 0;
    size_t length;
    return utf8::decodeat(s, 0, length);
}

namespace {

// The C library's Unicode case mapping, independent of the process locale.
// Created once; a locale object may be used by many threads at once.
locale_t unicodeLocale()
{
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (l == static_cast<locale_t>(nullptr)) l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
        return l;
    }();
    return loc;
}

// Lower case of ASCII and Latin-1 letters, for a system without a UTF-8
// locale.
int64_t latin1Lower(int64_t code)
{
    if ((code >= 'A' && code <= 'Z') || (code >= 192 && code <= 222 && code != 215)) return code + 32;
    return code;
}

}  // namespace

int64_t lowercasecharactercode(int64_t code)
{
    if (code < 0) return 0;
    if (!utf8::isscalar(code)) return 0;
    locale_t loc = unicodeLocale();
    if (loc == static_cast<locale_t>(nullptr)) return latin1Lower(code);
    wint_t lower = towlower_l(static_cast<wint_t>(code), loc);
    return utf8::isscalar(static_cast<int64_t>(lower)) ? static_cast<int64_t>(lower) : code;
}

std::string firstline(const std::string& s)
{
    // CR and LF are single bytes that never occur inside a multi-byte
    // character, so a byte search finds exactly the character.
    size_t cut = s.find('\r');
    if (cut == std::string::npos) cut = s.find('\n');
    if (cut == std::string::npos) return s;
    return s.substr(0, cut);
}

std::string repeatstring(const std::string& s, int64_t n)
{
    if (n < 1 || n > MaxRepeat || s.empty()) return "";
    std::string out;
    // n <= 32767 and s already exists in memory, so the product fits; the
    // check guards against a result the string type cannot hold.
    if (s.size() > out.max_size() / static_cast<size_t>(n)) return "";
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) out += s;
    return out;
}

std::string spaces(int64_t n)
{
    if (n < 1 || n > MaxRepeat) return "";
    return std::string(static_cast<size_t>(n), ' ');
}

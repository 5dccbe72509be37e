// Unicode services of the seam: normalisation and grapheme cluster
// segmentation. Both come from utf8proc, a small C library that Debian
// keeps up to date with the Unicode data (2.8 implements Unicode 15.0); it
// is preferred to ICU here because the core needs only these two services,
// and ICU would add some 30 MB of libraries and data to every executable of
// the core for them.

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

#include "seam/platform.h"

namespace {

// utf8proc_map with the given options; text that is not valid UTF-8 (a bad
// sequence, a surrogate, a value past U+10FFFF) makes it fail, and such text
// comes back untouched rather than with replacement characters.
std::string mapped(const std::string& text, int options)
{
    utf8proc_uint8_t* result = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()), static_cast<utf8proc_ssize_t>(text.size()),
                     &result, static_cast<utf8proc_option_t>(options));
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(result, &std::free);
    if (length < 0) return text;
    return std::string(reinterpret_cast<const char*>(result), static_cast<size_t>(length));
}

}  // namespace

std::string platformcomposecanonical(const std::string& text)
{
    // Canonical decomposition, canonical order of the combining marks,
    // canonical composition (NFC).
    return mapped(text, UTF8PROC_STABLE | UTF8PROC_COMPOSE);
}

std::string platformcomposecompatible(const std::string& text)
{
    // The same with compatibility decomposition first (NFKC).
    return mapped(text, UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_COMPAT);
}

std::vector<size_t> platformgraphemestarts(const std::string& text)
{
    // The rules of UAX #29 between each pair of neighbouring code points, in
    // order; the state carries what the rules for regional indicator pairs
    // and emoji sequences need to know about the code points before. A byte
    // that is no UTF-8 breaks on both sides and starts the state afresh.
    std::vector<size_t> starts;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    const size_t size = text.size();
    utf8proc_int32_t previous = -1;  // -1: none, or an invalid byte before
    utf8proc_int32_t state = 0;
    for (size_t at = 0; at < size;) {
        utf8proc_int32_t code = -1;
        const utf8proc_ssize_t n = utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(size - at), &code);
        const bool valid = n > 0 && code >= 0;
        if (!valid || previous < 0) {
            starts.push_back(at);
            state = 0;
        } else if (utf8proc_grapheme_break_stateful(previous, code, &state)) {
            starts.push_back(at);
        }
        previous = valid ? code : -1;
        at += valid ? static_cast<size_t>(n) : 1;
    }
    return starts;
}

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

#include "platform/platform.h"

std::string platformComposeCanonical(const std::string& text)
{
    // utf8proc decomposes canonically, reorders the combining marks and
    // composes again (NFC). Text that is not valid UTF-8 (a bad sequence, a
    // surrogate, a value past U+10FFFF) makes it fail; such text comes back
    // untouched rather than with replacement characters.
    utf8proc_uint8_t* composed = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                     static_cast<utf8proc_ssize_t>(text.size()), &composed,
                     static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(composed, &std::free);
    if (length < 0) return text;
    return std::string(reinterpret_cast<const char*>(composed), static_cast<size_t>(length));
}

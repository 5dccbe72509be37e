// Canonical composition (NFC) of file names and texts handed over by the
// desktop, which may deliver them decomposed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

TEST(ComposeCanonical, Cases)
{
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"plain ASCII", "plain ASCII"},
        {"U\xCC\x88" "ber", "\xC3\x9C" "ber"},              // U + combining diaeresis
        {"\xC3\x9C" "ber", "\xC3\x9C" "ber"},               // already composed
        {"a\xCC\x87\xCC\xA3", "\xE1\xBA\xA1\xCC\x87"},      // marks put in canonical order first
        {"e\xCC\x81\xCC\x81", "\xC3\xA9\xCC\x81"},          // only the first acute composes
        {"\xE2\x84\xAB", "\xC3\x85"},                       // the angstrom sign becomes A with ring
        {"\xE1\x84\x80\xE1\x85\xA1", "\xEA\xB0\x80"},       // Hangul jamo compose to a syllable
        {std::string("a\0b", 3), std::string("a\0b", 3)},  // a zero byte is a character like any other
        // Not UTF-8: handed back byte for byte.
        {"bad \xFF byte", "bad \xFF byte"},
        {"U\xCC\x88 \xC3", "U\xCC\x88 \xC3"},               // cut-off sequence at the end
        {"\xED\xA0\x80", "\xED\xA0\x80"},                   // a surrogate
        {"\xC0\xAF", "\xC0\xAF"},                           // an overlong form
        {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},           // past U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(platformComposeCanonical(c.in), c.out) << c.in;
}

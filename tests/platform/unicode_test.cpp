// Canonical composition (NFC) of file names and texts handed over by the
// desktop, which may deliver them decomposed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "seam/platform.h"

TEST(ComposeCanonical, Cases)
{
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"plain ASCII", "plain ASCII"},
        {"U\xCC\x88"
         "ber",
         "\xC3\x9C"
         "ber"},  // U + combining diaeresis
        {"\xC3\x9C"
         "ber",
         "\xC3\x9C"
         "ber"},                                           // already composed
        {"a\xCC\x87\xCC\xA3", "\xE1\xBA\xA1\xCC\x87"},     // marks put in canonical order first
        {"e\xCC\x81\xCC\x81", "\xC3\xA9\xCC\x81"},         // only the first acute composes
        {"\xE2\x84\xAB", "\xC3\x85"},                      // the angstrom sign becomes A with ring
        {"\xE1\x84\x80\xE1\x85\xA1", "\xEA\xB0\x80"},      // Hangul jamo compose to a syllable
        {std::string("a\0b", 3), std::string("a\0b", 3)},  // a zero byte is a character like any other
        // Not UTF-8: handed back byte for byte.
        {"bad \xFF byte", "bad \xFF byte"},
        {"U\xCC\x88 \xC3", "U\xCC\x88 \xC3"},      // cut-off sequence at the end
        {"\xED\xA0\x80", "\xED\xA0\x80"},          // a surrogate
        {"\xC0\xAF", "\xC0\xAF"},                  // an overlong form
        {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},  // past U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(platformcomposecanonical(c.in), c.out) << c.in;
}

// Compatibility composition (NFKC) of the names shown in success lines.
TEST(ComposeCompatible, Cases)
{
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"plain.bmp", "plain.bmp"},
        {"\xEF\xAC\x81le.bmp", "file.bmp"},             // the ligature fi
        {"\xEF\xBC\xA2ild.bmp", "Bild.bmp"},            // a full-width B
        {"Bla\xCC\x88tter.png", "Bl\xC3\xA4tter.png"},  // decomposed umlauts compose as with NFC
        {"x\xC2\xB2", "x2"},                            // superscript two
        {"\xE2\x85\xAB", "XII"},                        // the Roman numeral twelve
        {"\xE2\x84\xAB", "\xC3\x85"},                   // the angstrom sign
        {"bad \xFF byte", "bad \xFF byte"},             // not UTF-8: handed back byte for byte
    };
    for (const Case& c : cases) EXPECT_EQ(platformcomposecompatible(c.in), c.out) << c.in;
}

// Extended grapheme clusters: where each character a reader sees begins.
TEST(GraphemeStarts, Cases)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<size_t> starts;
    };
    const std::vector<Case> cases = {
        {"empty", "", {}},
        {"ASCII", "abc", {0, 1, 2}},
        {"e with a combining acute",
         "e\xCC\x81"
         "ab",
         {0, 3, 4}},
        {"two combining marks", "e\xCC\x81\xCC\xA3x", {0, 5}},
        {"a mark at the start",
         "\xCC\x81"
         "a",
         {0, 2}},
        {"two flags (regional indicator pairs)",
         "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
         {0, 8}},
        {"three regional indicators", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB", {0, 8}},
        {"emoji joined by U+200D",
         "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7x",
         {0, 18}},
        {"emoji with a skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBDx", {0, 8}},
        {"Hangul jamo L V T", "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8x", {0, 9}},
        {"Hangul syllable LV and a T jamo", "\xEA\xB0\x80\xE1\x86\xA8\xEA\xB0\x80", {0, 6}},
        {"CR LF is one character", "a\r\nb", {0, 1, 3}},
        {"LF CR are two", "\n\r", {0, 1}},
        {"a control character takes no mark", "\x01\xCC\x81", {0, 1}},
        // Bytes that are no UTF-8 are characters of their own, one byte long,
        // as the tool library counts them; a mark after one stands alone.
        {"an invalid byte",
         "a\xFF"
         "b",
         {0, 1, 2}},
        {"a mark after an invalid byte", "\xFF\xCC\x81", {0, 1}},
        {"a cut-off sequence", "e\xCC", {0, 1}},
        {"a surrogate", "\xED\xA0\x80", {0, 1, 2}},
        {"an overlong form", "\xC0\xAF", {0, 1}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {0, 1, 2, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(platformgraphemestarts(c.text), c.starts) << c.what;
}

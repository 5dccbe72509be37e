/*
 * Checks the string helpers on fixed inputs, mostly through tables of cases that a loop feeds to
 * one function. Positions start at 1 and count characters rather than bytes, so the shared
 * constant Mixed is 11 bytes long but has positions 1 to 5. Out-of-range arguments are expected to
 * give an empty string, zero or a clamped start. The tests share only that constant and can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/strings.h"

namespace {
// "ä" is two bytes, "€" three, "𝄞" four: positions count characters.
const std::string Mixed = "a\u00E4\u20AC\U0001D11Eb";
}  // namespace

TEST(StringFunctions, CharacterAt)
{
    struct Case {
        std::string s;
        int64_t pos;
        std::string expected;
    };
    // Positions outside 1 to the character count give an empty string. In the broken-byte case the
    // literal is split because "\xFFb" would be read as one hex escape. A cut-off sequence counts
    // byte by byte, so "\xE2" is position 2 and "\x82" position 3.
    const Case cases[] = {
        {"Hallo", 1, "H"},
        {"Hallo", 5, "o"},
        {"Hallo", 0, ""},
        {"Hallo", 6, ""},
        {"Hallo", -3, ""},
        {"", 1, ""},
        {Mixed, 2, "\u00E4"},
        {Mixed, 3, "\u20AC"},
        {Mixed, 4, "\U0001D11E"},
        {Mixed, 5, "b"},
        {Mixed, 6, ""},
        // A broken byte is one character and comes back unchanged.
        {"a\xFF"
         "b",
         2, "\xFF"},
        {"a\xE2\x82", 2, "\xE2"},
        {"a\xE2\x82", 3, "\x82"},
    };
    // EXPECT_EQ does not stop the loop, so the streamed input identifies each failing row.
    for (const auto& c : cases) EXPECT_EQ(characterat(c.s, c.pos), c.expected) << c.s << " at " << c.pos;
}

TEST(StringFunctions, StringFromAndMidString)
{
    EXPECT_EQ(stringfrom("Hallo", 1), "Hallo");
    // A start below 1 is treated as 1, whereas characterat returns an empty string there.
    EXPECT_EQ(stringfrom("Hallo", -5), "Hallo");
    EXPECT_EQ(stringfrom("Hallo", 3), "llo");
    EXPECT_EQ(stringfrom("Hallo", 5), "o");
    EXPECT_EQ(stringfrom("Hallo", 6), "");
    EXPECT_EQ(stringfrom(Mixed, 3), "\u20AC\U0001D11Eb");

    struct Case {
        std::string s;
        int64_t start, len;
        std::string expected;
    };
    // Raising a low start to 1 does not shorten the length: start 0 with length 2 gives "Ha", not
    // "H". The INT64_MAX rows matter because start + len would overflow, as in 2 + INT64_MAX.
    const Case cases[] = {
        {"Hallo", 2, 3, "all"},
        {"Hallo", 4, 10, "lo"},
        {"Hallo", 1, 10, "Hallo"},
        {"Hallo", 1, 2, "Ha"},
        {"Hallo", 0, 2, "Ha"},
        {"Hallo", -7, 5, "Hallo"},
        {"Hallo", 1, 0, ""},
        {"Hallo", 3, 0, ""},
        {"Hallo", 3, -1, ""},
        {"Hallo", 6, 1, ""},
        {"Hallo", 5, 1, "o"},
        {"", 1, 3, ""},
        {Mixed, 2, 3, "\u00E4\u20AC\U0001D11E"},
        {Mixed, 4, 9, "\U0001D11Eb"},
        {"Hallo", 2, INT64_MAX, "allo"},
        {"Hallo", INT64_MAX, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(midstring(c.s, c.start, c.len), c.expected) << c.s << " " << c.start << " " << c.len;
}

TEST(StringFunctions, PositionOf)
{
    struct Case {
        std::string s, sub;
        int64_t start, expected;
    };
    // The result counts from the beginning of the string, not from start: "abc" sought from 2 in
    // "abcabc" is at 4. Zero means not found, and also answers an empty search string. In the last
    // row a plain byte search would hit inside the euro sign; the match must be the loose bytes
    // after "x", at position 3.
    const Case cases[] = {
        {"abcabc", "c", 4, 6},
        {"abc", "x", 1, 0},
        {"abcabc", "c", 1, 3},
        {"abcabc", "abc", 2, 4},
        {"abcabc", "bc", 6, 0},
        {"abcabc", "c", 7, 0},
        {"abc", "", 1, 0},
        {"", "a", 1, 0},
        {"abc", "abcd", 1, 0},
        {"ABC", "b", 1, 0},
        {"abc", "a", 0, 1},
        {"abc", "a", -4, 1},
        {Mixed, "b", 1, 5},
        {Mixed, "\u20AC", 2, 3},
        {Mixed, "\U0001D11E", 4, 4},
        // Broken pieces of a character never match inside it.
        {"\u20AC", "\x82\xAC", 1, 0},
        {"\u20ACx\x82\xAC", "\x82\xAC", 1, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(positionof(c.s, c.sub, c.start), c.expected) << c.s << " / " << c.sub << " from " << c.start;
}

TEST(StringFunctions, CharacterCodes)
{
    // Empty input gives 0, while malformed UTF-8 gives the replacement character 0xFFFD, so the
    // two stay distinguishable.
    EXPECT_EQ(firstcharactercode(""), 0);
    EXPECT_EQ(firstcharactercode("A"), 65);
    EXPECT_EQ(firstcharactercode("\u00E4x"), 0xE4);
    EXPECT_EQ(firstcharactercode("\U0001D11E"), 0x1D11E);
    EXPECT_EQ(firstcharactercode("\xFF"), 0xFFFD);
    EXPECT_EQ(firstcharactercode("\xC0\x80"), 0xFFFD);      // overlong zero
    EXPECT_EQ(firstcharactercode("\xED\xA0\x80"), 0xFFFD);  // encoded surrogate

    struct Case {
        int64_t code, expected;
    };
    // Codes without a lowercase form come back unchanged, such as 0xD7, the multiplication sign
    // among the Latin-1 capitals. Negative values, surrogates and anything above 0x10FFFF give 0.
    const Case cases[] = {
        {-1, 0},        {INT64_MIN, 0}, {0, 0},       {'A', 'a'},    {'a', 'a'},
        {'1', '1'},     {0xC4, 0xE4},   {0xDE, 0xFE}, {0xD7, 0xD7},  {0x391, 0x3B1},
        {0x410, 0x430}, {0x130, 'i'},   {0xD800, 0},  {0x110000, 0}, {INT64_MAX, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(lowercasecharactercode(c.code), c.expected) << "code " << c.code;
}

TEST(StringFunctions, FirstLineRepeatAndSpaces)
{
    EXPECT_EQ(firstline("ab\rcd\nef"), "ab");
    EXPECT_EQ(firstline("ab\ncd\ref"), "ab\ncd");  // a CR anywhere wins over an LF
    EXPECT_EQ(firstline("ab\ncd"), "ab");
    EXPECT_EQ(firstline("abc"), "abc");
    EXPECT_EQ(firstline("\rabc"), "");
    EXPECT_EQ(firstline(""), "");

    EXPECT_EQ(repeatstring("ab", 3), "ababab");
    EXPECT_EQ(repeatstring("\u00E4", 2), "\u00E4\u00E4");
    EXPECT_EQ(repeatstring("ab", 0), "");
    EXPECT_EQ(repeatstring("ab", -1), "");
    EXPECT_EQ(repeatstring("", 5), "");
    // 32767 is the largest accepted count here; one more yields an empty string, not a shortened
    // one.
    EXPECT_EQ(repeatstring("x", 32767).size(), 32767u);
    EXPECT_EQ(repeatstring("x", 32768), "");
    EXPECT_EQ(repeatstring("x", INT64_MAX), "");

    EXPECT_EQ(spaces(3), "   ");
    EXPECT_EQ(spaces(0), "");
    EXPECT_EQ(spaces(-2), "");
    EXPECT_EQ(spaces(32767).size(), 32767u);
    EXPECT_EQ(spaces(32768), "");
}

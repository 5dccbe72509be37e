#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "tools/text.h"

TEST(TextRecord, EqualityAndHashFollowTheBytes)
{
    Text a{{1, 2, 3}};
    Text b{{1, 2, 3}};
    Text c{{1, 2, 4}};
    Text prefix{{1, 2}};
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == c);
    EXPECT_FALSE(a == prefix);
    std::hash<Text> h;
    EXPECT_EQ(h(a), h(b));
    EXPECT_NE(h(a), h(c));
    EXPECT_NE(h(a), h(prefix));
    // The count goes into the hash: an empty text and a single zero byte differ.
    EXPECT_NE(h(Text{}), h(Text{{0}}));
    std::unordered_set<Text> set{a, b, c, prefix};
    EXPECT_EQ(set.size(), 3u);
}

TEST(TextToString, EscapesAndLatin1Bytes)
{
    struct Case {
        ByteArray bytes;
        std::string expected;
    };
    const Case cases[] = {
        {{}, ""},
        {bytesof("Hallo"), "Hallo"},
        // ESC 0 0 E 4 GS is one character, U+00E4.
        {{27, '0', '0', 'E', '4', 29}, "\u00E4"},
        {{27, '0', '0', 'e', '4', 29}, "\u00E4"},
        {{27, '2', '0', '2', '6', 29, 'x'}, "\u2026x"},
        // An ESC without a GS five places on stays a character of its own.
        {{27, '0', '0', 'E', '4'}, std::string("\x1B") + "00E4"},
        {{27, '0', '0', 'E', 29}, std::string("\x1B") + "00E\x1D"},
        {{27}, "\x1B"},
        // Surrogates and sums made negative by non-digits become U+0000.
        {{27, 'D', '8', '0', '0', 29}, std::string(1, '\0')},
        {{27, 'g', '0', '0', '0', 29}, std::string(1, '\0')},
        // A non-digit counts as -1 and may still leave a valid code:
        // 1*4096 - 256 + 0 + 0 = U+0F00.
        {{27, '1', 'x', '0', '0', 29}, "\u0F00"},
        // Bytes 128..255 are Latin-1 characters.
        {{0xE4, 0xFF, 0x80}, "\u00E4\u00FF\u0080"},
        {{'a', 27, 27, '0', '0', '4', '1', 29},
         "a\x1B"
         "A"},
    };
    for (const auto& c : cases) EXPECT_EQ(texttostring(c.bytes), c.expected);
}

TEST(CompareText, FirstDifferingByteThenLength)
{
    struct Case {
        ByteArray a, b;
        int64_t expected;
    };
    const Case cases[] = {
        {{}, {}, 0},   {{1}, {1}, 0},       {{1}, {2}, -1},
        {{2}, {1}, 1}, {{1, 2}, {1}, 1},    {{1}, {1, 2}, -1},
        {{}, {0}, -1}, {{0x80}, {0x7F}, 1}, {{0xFF, 0}, {0xFF, 1}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(comparetext(c.a, c.b), c.expected);
}

TEST(SortTextsDescending, GreatestFirst)
{
    std::vector<ByteArray> list{{1}, {3, 1}, {}, {3}, {0xFF}, {1}, {2, 9}, {3, 0}};
    sorttextsdescending(list);
    std::vector<ByteArray> expected{{0xFF}, {3, 1}, {3, 0}, {3}, {2, 9}, {1}, {1}, {}};
    EXPECT_EQ(list, expected);

    std::vector<ByteArray> none;
    sorttextsdescending(none);
    EXPECT_TRUE(none.empty());
    std::vector<ByteArray> one{{7}};
    sorttextsdescending(one);
    EXPECT_EQ(one, std::vector<ByteArray>{{7}});
}

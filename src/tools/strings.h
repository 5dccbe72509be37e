#pragma once
// 1-based string functions in the manner of a home-computer BASIC.
//
// Strings are UTF-8; positions and lengths count Unicode scalars (see
// tools/utf8.h for how bytes that are not valid UTF-8 are counted: each is
// one character, kept byte for byte).

#include <cstdint>
#include <string>

// The character at pos; "" if pos < 1 or pos > length.
std::string characterat(const std::string& s, int64_t pos);
// s from pos to the end; all of s if pos < 2; "" if pos > length.
std::string stringfrom(const std::string& s, int64_t pos);
// len characters from start, cut at the end of s. A start below 2 counts
// from the first character; "" if len < 1 or start > length.
std::string midstring(const std::string& s, int64_t start, int64_t len);
// The 1-based position in s of the first occurrence of sub at or after
// character start, by exact character comparison; 0 if there is none. A
// start below 1 searches from the first character; an empty sub is never
// found.
int64_t positionof(const std::string& s, const std::string& sub, int64_t start);
// The scalar value of the first character; 0 for "".
int64_t firstcharactercode(const std::string& s);
// 0 if code < 0; otherwise the first scalar of the lower-case form of the
// character code (a code that is no scalar value counts as U+0000).
int64_t lowercasecharactercode(int64_t code);
// The text before the first CR; without a CR, before the first LF; s itself
// if it has neither.
std::string firstline(const std::string& s);
// s repeated n times; "" if n < 1, n > 32767 or s is "".
std::string repeatstring(const std::string& s, int64_t n);
// n blanks for 1 <= n <= 32767, else "".
std::string spaces(int64_t n);

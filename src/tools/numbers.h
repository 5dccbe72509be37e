#pragma once
// Numbers to text: decimal formatting with a decimal comma and "." as the
// thousands separator, and hexadecimal digits in upper case.

#include <cstdint>
#include <string>

#include "tools/bytes.h"

// The decimal digits of value, with "." between groups of three when
// grouping is set and a leading "-" for negative values, padded in front to
// width characters with the character padchar. A negative padchar pads with
// nothing, a padchar that is no scalar value pads with U+0000, and a pad of
// more than 32767 characters is left out.
std::string inttostring(int64_t value, int64_t padchar, int64_t width, bool grouping);

// A float with a decimal comma: the integer digits (grouped when grouping is
// set), padded in front to width characters (the width counts only the sign
// and the integer digits), then "," and |decimals| fraction digits. Digits
// beyond are dropped, not rounded; missing ones are filled with zeros. A
// negative decimals removes trailing zeros of the fraction; decimals 0 gives
// no fraction. Infinity and NaN give the texts of doubletostring.
std::string realtostring(int64_t padchar, int64_t width, int64_t decimals, bool grouping, double value);

// The shortest decimal text that reads back as the same value, with "," in
// place of "."; a trailing ",0" is removed (3.0 gives 3, 2.5 gives 2,5).
// Values from 0.0001 up to 2^54 are written in positional form, others as a
// mantissa, "e", a sign and at least two exponent digits (1e-05,
// 1,152921504606847e+18). Infinity and NaN give inf, -inf and nan.
std::string doubletostring(double value);

// The two hexadecimal digits of the low byte, high nibble first.
std::string bytetohex(int64_t value);
// The four ASCII hexadecimal digits of the low 16 bits, most significant first.
ByteArray uint16tohexbinary(int64_t value);
// The eight ASCII hexadecimal digits of the low 32 bits, most significant first.
ByteArray uint32tohexbinary(int64_t value);
// uint32tohexbinary as text.
std::string uint32tohex(int64_t value);

// A column ruler of length characters for the virtual printer: "....!...."
// and the last digit of each decade (all digits of decades above 9 when
// fullnumbers is set); with margins, "L" and "R" in the first and last
// column.
std::string rulerstring(int64_t length, bool fullnumbers, bool margins);

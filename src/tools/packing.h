#pragma once
// Bit packing of monochrome (one bit a pixel) and 16-colour (one nibble a
// pixel) rows. Every row starts on a byte boundary; the row width is an
// argument because packed data carry no width of their own.

#include <cstdint>

#include "tools/bytes.h"

ByteArray binarybooltopackedbool(const ByteArray& pixels, int64_t width);
ByteArray packedbooltobinarybool(const ByteArray& packed, int64_t width);
ByteArray binarynibbletopackednibble(const ByteArray& pixels, int64_t width);
ByteArray packednibbletobinarynibble(const ByteArray& packed, int64_t width);

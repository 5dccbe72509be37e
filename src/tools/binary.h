#pragma once
// Byte-array utilities: filling, splitting and joining, and reading 32-bit
// integers out of byte arrays.

#include <cstdint>
#include <vector>

#include "tools/bytes.h"

// count copies of value; empty if count < 1 or the memory cannot be had.
ByteArray filledbinary(uint8_t value, int64_t count);

// The runs between separators, in order. A leading separator gives an empty
// first piece, consecutive separators give empty pieces, a trailing
// separator adds nothing; empty input gives no pieces.
std::vector<ByteArray> splitbinary(const ByteArray& bytes, uint8_t separator);

// The pieces with one separator between neighbours, none at the end.
ByteArray joinbinary(const std::vector<ByteArray>& pieces, uint8_t separator);

// Bytes offset..offset+3, most significant first; 0 if they are not all
// inside the array (also for a negative offset).
uint32_t getuint32bigendian(const ByteArray& bytes, int64_t offset);
// The same, least significant first.
uint32_t getuint32littleendian(const ByteArray& bytes, int64_t offset);
// The four bytes little-endian; bits 0..30 are the magnitude, bit 31 the
// sign (set: negative). 0 if they are not all inside the array.
int64_t getint32signmagnitude(const ByteArray& bytes, int64_t offset);

#pragma once
// Run-length codecs for elements of 8, 16, 24 and 32 bits. The stream is a
// marker element followed by literals and marker-introduced run commands;
// it carries no length field and no flag, so callers record in their own
// format code whether a layer was applied.

#include "tools/bytes.h"

ByteArray binary8torle(const ByteArray& bytes);
ByteArray binary16torle(const ByteArray& bytes);
ByteArray binary24torle(const ByteArray& bytes);
ByteArray binary32torle(const ByteArray& bytes);

ByteArray rletobinary8(const ByteArray& bytes);
ByteArray rletobinary16(const ByteArray& bytes);
ByteArray rletobinary24(const ByteArray& bytes);
ByteArray rletobinary32(const ByteArray& bytes);

// Decoders with an output limit, for callers that know how many bytes the
// data can hold at most: decoding stops, and *overflow is set, as soon as
// the output would exceed limit bytes. Without a limit the plain decoders
// above are used.
ByteArray rletobinary8limited(const ByteArray& bytes, size_t limit, bool* overflow);
ByteArray rletobinary16limited(const ByteArray& bytes, size_t limit, bool* overflow);
ByteArray rletobinary24limited(const ByteArray& bytes, size_t limit, bool* overflow);
ByteArray rletobinary32limited(const ByteArray& bytes, size_t limit, bool* overflow);

#pragma once
// Run-length codecs for elements of 8, 16, 24 and 32 bits. The stream is a
// marker element followed by literals and marker-introduced run commands;
// it carries no length field and no flag, so callers record in their own
// format code whether a layer was applied.

#include <cstddef>

#include "tools/bytes.h"

// Short data and data passed through.
//
// An encoder encodes only input of at least four whole elements (8 bit: at
// least 4 bytes; 16 bit: at least 8 bytes and even; 24 bit: at least 12
// bytes and a multiple of 3; 32 bit: at least 16 bytes and a multiple of 4)
// and returns any other input unchanged, without a marker. Nothing in a
// stream tells the two cases apart, and the shortest encoder outputs are
// shorter than that threshold for the wider widths (a single run of 4 to
// 239 elements encodes to 3w + 1 bytes: 4, 7, 10 or 13), so the decoder of
// width w decides like this:
//
//   - input whose length the encoder would encode (the rule above) is
//     always decoded;
//   - input of any other length is decoded only when it is exactly what the
//     encoder writes for some input (a marker the encoder would choose for
//     the decoded data, every run written in its one canonical form, no
//     illegal, zero or cut-off command, and at least four elements); any
//     other such input is returned unchanged, silently.
//
// So decode(encode(x)) == x for every x the encoder encodes, and for every
// x it passes through except those that are themselves the encoder's
// output for some other input y (encode(y) == x: e.g. the 7 bytes 0, 1, 0,
// 1, 5, 0, 0 at 16 bits, which also encode five elements 0). No decoder can
// tell those apart. For 8 bits there are none (no output is shorter than 4
// bytes), so the 8-bit pair is reversible for every input; for the wider
// widths they are shorter than four elements or not a whole number of
// elements, so callers that apply the layer only to whole elements and to
// at least four of them never meet them. Every input of at most 3w bytes
// comes back unchanged.

ByteArray binary8torle(const ByteArray& bytes);
ByteArray binary16torle(const ByteArray& bytes);
ByteArray binary24torle(const ByteArray& bytes);
ByteArray binary32torle(const ByteArray& bytes);

ByteArray rletobinary8(const ByteArray& bytes);
ByteArray rletobinary16(const ByteArray& bytes);
ByteArray rletobinary24(const ByteArray& bytes);
ByteArray rletobinary32(const ByteArray& bytes);

// The plain decoders stop (and log "<decoder>: Output too large.") when the
// output would exceed this many bytes, so that a hostile count cannot make
// them allocate without bound.
constexpr size_t kRleDecodeLimit = size_t(1) << 30;

// Decoders with an output limit, for callers that know how many bytes the
// data can hold at most: decoding stops, and *overflow is set, as soon as
// the output would exceed limit bytes; the result is what was decoded up to
// that command (the command itself appends nothing). Without a limit the
// plain decoders above are used. overflow may be null; it is set to false
// otherwise. They write the same log lines as the plain decoders, but none
// for the overflow itself.
ByteArray rletobinary8limited(const ByteArray& bytes, size_t limit, bool* overflow);
ByteArray rletobinary16limited(const ByteArray& bytes, size_t limit, bool* overflow);
ByteArray rletobinary24limited(const ByteArray& bytes, size_t limit, bool* overflow);
ByteArray rletobinary32limited(const ByteArray& bytes, size_t limit, bool* overflow);

#pragma once
// Row expansion for drawing into 1-bit windows: a row of graphic pixels, one
// byte each with the pixel in bit 0, becomes the bit stream of a window row
// (most significant bit first, every pixel repeated pw times). g_Draw builds
// one such stream per graphic row and writes it to as many window rows as the
// vertical scale asks for, so this is the part whose speed counts.
//
// Two kernels compute the same bits: a portable one (8 pixels per step,
// through tables) and one for processors with AVX2 (16 or 32 pixels per
// step, through byte shuffles and movemask), chosen once at run time.

#include <cstdint>

namespace drawbits {

enum class Kernel { Portable, Avx2 };

// True when the kernel can run on this processor.
bool kernelavailable(Kernel kernel);

// Bytes that expandpixels writes for count pixels at pw (1 ... 4080):
// ceil(count * pw / 8). count * pw must stay below 2^62.
inline int64_t expandedbytes(int64_t count, int64_t pw) { return (count * pw + 7) / 8; }

// Writes count * pw bits to out, starting at bit 7 of out[0]: pixel c
// (bit 0 of pixels[c], inverted when invert) fills bits c*pw ... c*pw+pw-1.
// The bits after the last pixel in the last byte are zero. Exactly
// expandedbytes(count, pw) bytes are written and only count bytes of pixels
// are read.
void expandpixels(const uint8_t* pixels, int64_t count, int64_t pw, bool invert, uint8_t* out);

// The same with a chosen kernel (it must be available); for tests and
// benchmarks that compare the kernels.
void expandpixelswith(Kernel kernel, const uint8_t* pixels, int64_t count, int64_t pw, bool invert, uint8_t* out);

// Moves the bit stream in buf[0 ... n-1] lead bits (0 ... 7) towards the
// end: the first lead bits of buf[0] become zero and the bits pushed out of
// buf[n-1] land in the top of buf[n], which is overwritten (buf holds n + 1
// bytes).
void shiftright(uint8_t* buf, int64_t n, int lead);

}  // namespace drawbits

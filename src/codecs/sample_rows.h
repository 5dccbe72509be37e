#pragma once
// Rows of samples, the form in which the picture writers (PNG, TIFF, BMP)
// take a picture: one byte a sample, the pixels of a row left to right,
// each kind with its own samples:
//   Bilevel     1 sample:  0 black, 1 white
//   Indexed16   1 sample:  index 0..15 into Palette
//   Grey        1 sample:  grey level
//   GreyAlpha   2 samples: grey, alpha
//   Rgb         3 samples: red, green, blue
//   Rgba        4 samples: red, green, blue, alpha
// The colour of the alpha kinds is straight (not multiplied by the alpha)
// unless Premultiplied says otherwise. The writers ask for each distinct
// row once and write it Repeat times, one below the other, which is how a
// picture scaled up by whole factors is written without holding it whole.

#include <array>
#include <cstdint>
#include <functional>

enum class SampleKind { Bilevel, Indexed16, Grey, GreyAlpha, Rgb, Rgba };

struct SampleRows {
    SampleKind Kind = SampleKind::Rgba;
    int64_t Width = 0;                   // pixels a row
    int64_t Rows = 0;                    // distinct rows
    int64_t Repeat = 1;                  // times each row is written; the file has Rows x Repeat rows
    bool Premultiplied = false;          // colour of Rgba multiplied by its alpha already
    std::array<uint32_t, 16> Palette{};  // 0x00RRGGBB of each index of Indexed16
    // Writes the samples of distinct row y (0 <= y < Rows) to out, which
    // holds Width x samplecount(Kind) bytes.
    std::function<void(int64_t y, uint8_t* out)> Fill;
};

// Samples per pixel of a kind (table above).
int64_t samplecount(SampleKind kind);

// Whether the rows can be written: a Fill, a width and rows of at least
// one, a Repeat of 1 to 16, and at most 2^28 pixels in the file (the most
// the picture import reads back), so that every size below fits 32 bits.
bool samplerowswritable(const SampleRows& rows);

// Packs a row of one-byte samples (each below 2^bits) into bits 1 or 4 a
// sample, the leftmost sample in the highest bits of the first byte; the
// unused low bits of the last byte are 0. out holds ceil(count x bits / 8)
// bytes.
void packsamples(const uint8_t* in, int64_t count, int bits, uint8_t* out);

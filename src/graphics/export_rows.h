#pragma once
// The pixels of a graphic as the picture writers (PNG, TIFF, BMP, in the
// codecs) need them: the graphic
// brought to its base format, checked against its sizes, and handed out one
// output row at a time with every pixel repeated ScaleWidth times and every
// row ScaleHeight times, as the windows show it.
//
// A row holds one byte per sample, in the order the PNG and TIFF files keep
// them:
//   monochrome   1 sample:  0 black, 1 white (bit 0 of the pixel)
//   16 colours   1 sample:  palette index 0..15 (low four bits of the pixel)
//   grey         1 sample:  grey level
//   aGrey        2 samples: grey, alpha
//   RGB          3 samples: red, green, blue
//   aRGB         4 samples: red, green, blue, alpha
// The colour of the alpha formats is stored premultiplied in a graphic (the
// pixels of an imported picture are), while picture files keep it straight:
// each colour byte c of a pixel with alpha a becomes c * 255 / a, rounded to
// the nearest integer and at most 255 (0 where a is 0). Importing such a file
// multiplies by a / 255 again with rounding, which gives back c exactly for
// every c <= a; a colour byte above its alpha (which premultiplied pixels
// cannot have, but "Grün/Grau --> aGraustufen" makes) is written as 255.

#include <cstdint>
#include <optional>

#include "codecs/picture_decode.h"
#include "codecs/sample_rows.h"
#include "graphics/graphic.h"

namespace exportrows {

// The most pixels a written picture may have after scaling: 2^28, the most
// the picture import accepts, so that every file written can be read again.
inline constexpr int64_t kLargestPixels = kPlatformLargestPicturePixels;

struct Source {
    int64_t Base = 0;       // base format 0..5
    int64_t Width = 0;      // pixels per row of the graphic
    int64_t Height = 0;     // rows of the graphic
    int64_t ScaleX = 1;     // 1..16
    int64_t ScaleY = 1;     // 1..16
    int64_t OutWidth = 0;   // Width * ScaleX
    int64_t OutHeight = 0;  // Height * ScaleY
    ByteArray Data;         // pixels in the layout of Base
};

// Samples per pixel of a base format (table above); 0 for other codes.
int64_t samples(int64_t base);

// The graphic without its layers, ready to be written. Nothing (and one log
// line beginning with operation) for a graphic without pixels, of an unknown
// format, whose Data hold fewer than Width x Height pixels, or whose scaled
// picture would have more than kLargestPixels pixels.
std::optional<Source> prepare(const g_Graphic& graphic, const char* operation);

// Writes the samples of graphic row y (0 <= y < Height), scaled to OutWidth
// pixels, to out (OutWidth * samples(Base) bytes). The row stands for the
// output rows y * ScaleY ... y * ScaleY + ScaleY - 1.
void row(const Source& source, int64_t y, uint8_t* out);

// The rows as the picture writers of the codecs take them (sample_rows.h):
// the kind of the base format, OutWidth pixels a row, Height rows each
// written ScaleY times, the system palette for 16 colours. Fill reads
// source, which must outlive the rows.
SampleRows samplerows(const Source& source);

}  // namespace exportrows

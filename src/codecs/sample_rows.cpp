/*
 * Gives the picture writers the size of a pixel in samples, a check of the rows before writing,
 * and the packing of samples below a byte.
 */
#include "codecs/sample_rows.h"

#include "codecs/picture_decode.h"
#include "tools/checked.h"

int64_t samplecount(SampleKind kind)
{
    switch (kind) {
    case SampleKind::Bilevel:
    case SampleKind::Indexed16:
    case SampleKind::Grey: return 1;
    case SampleKind::GreyAlpha: return 2;
    case SampleKind::Rgb: return 3;
    case SampleKind::Rgba: return 4;
    }
    // Reached only by a value without a case above.
    return 0;
}

bool samplerowswritable(const SampleRows& rows)
{
    if (!rows.Fill || rows.Width < 1 || rows.Rows < 1 || rows.Repeat < 1 || rows.Repeat > 16) return false;
    return checkedsize({rows.Width, rows.Rows, rows.Repeat}, kPlatformLargestPicturePixels).has_value();
}

void packsamples(const uint8_t* in, int64_t count, int bits, uint8_t* out)
{
    const int perByte = 8 / bits;
    const int64_t bytes = (count * bits + 7) / 8;
    for (int64_t b = 0; b < bytes; ++b) {
        uint32_t v = 0;
        for (int k = 0; k < perByte; ++k) {
            const int64_t i = b * perByte + k;
            // Past the row's end zeros are shifted in: 4-bit samples 1, 2, 3 give 0x12, 0x30.
            v = (v << bits) | (i < count ? in[i] : 0u);
        }
        out[b] = static_cast<uint8_t>(v);
    }
}

// The BMP writer (see bmp.h).

#include <cstring>

#include "codecs/bmp_codec.h"
#include "tools/checked.h"

namespace {

void bmpPut16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void bmpPut32(uint8_t* p, uint32_t v)
{
    bmpPut16(p, v & 0xFFFF);
    bmpPut16(p + 2, v >> 16);
}

constexpr uint32_t kBmpFileHeader = 14;
constexpr uint32_t kBmpInfoHeader = 40;        // BITMAPINFOHEADER
constexpr uint32_t kBmpV4Header = 108;         // BITMAPV4HEADER, for the alpha mask
constexpr uint32_t kBmpBitFields = 3;          // biCompression: colours by masks
constexpr uint32_t kBmpPixelsPerMeter = 2835;  // 72 pixels per inch

struct BmpWriteLayout {
    uint32_t Bits = 8;
    uint32_t Colours = 0;  // colour table entries
    uint32_t Header = kBmpInfoHeader;
    uint64_t RowBytes = 0;
    uint32_t Offset = 0;  // of the pixels
    uint32_t ImageBytes = 0;
};

BmpWriteLayout bmpLayoutOf(SampleKind kind, int64_t width)
{
    BmpWriteLayout l;
    switch (kind) {
    case SampleKind::Bilevel: l.Bits = 1, l.Colours = 2; break;
    case SampleKind::Indexed16: l.Bits = 4, l.Colours = 16; break;
    case SampleKind::Grey: l.Bits = 8, l.Colours = 256; break;
    case SampleKind::Rgb: l.Bits = 24; break;
    case SampleKind::GreyAlpha:
    case SampleKind::Rgba: l.Bits = 32, l.Header = kBmpV4Header; break;
    }
    l.RowBytes = ((static_cast<uint64_t>(width) * l.Bits + 31) / 32) * 4;
    l.Offset = kBmpFileHeader + l.Header + l.Colours * 4;
    return l;
}

void bmpWriteHeaders(uint8_t* p, const SampleRows& s, const BmpWriteLayout& l)
{
    p[0] = 'B';
    p[1] = 'M';
    bmpPut32(p + 2, l.Offset + l.ImageBytes);
    bmpPut32(p + 10, l.Offset);
    uint8_t* h = p + kBmpFileHeader;
    bmpPut32(h, l.Header);
    bmpPut32(h + 4, static_cast<uint32_t>(s.Width));
    bmpPut32(h + 8, static_cast<uint32_t>(s.Rows * s.Repeat));  // positive: bottom-up rows
    bmpPut16(h + 12, 1);
    bmpPut16(h + 14, l.Bits);
    bmpPut32(h + 16, l.Header == kBmpV4Header ? kBmpBitFields : 0);
    bmpPut32(h + 20, l.ImageBytes);
    bmpPut32(h + 24, kBmpPixelsPerMeter);
    bmpPut32(h + 28, kBmpPixelsPerMeter);
    bmpPut32(h + 32, l.Colours);
    if (l.Header == kBmpV4Header) {
        bmpPut32(h + 40, 0x00FF0000u);  // red mask
        bmpPut32(h + 44, 0x0000FF00u);  // green mask
        bmpPut32(h + 48, 0x000000FFu);  // blue mask
        bmpPut32(h + 52, 0xFF000000u);  // alpha mask
        bmpPut32(h + 56, 0x73524742u);  // colour space "sRGB"
    }
    uint8_t* table = h + l.Header;
    for (uint32_t i = 0; i < l.Colours; ++i) {
        uint8_t* e = table + 4 * i;  // blue, green, red, reserved
        if (s.Kind == SampleKind::Bilevel) {
            const uint8_t v = i == 0 ? 255 : 0;  // bit 0 white, bit 1 black
            e[0] = e[1] = e[2] = v;
        } else if (s.Kind == SampleKind::Indexed16) {
            e[0] = static_cast<uint8_t>(s.Palette[i]);
            e[1] = static_cast<uint8_t>(s.Palette[i] >> 8);
            e[2] = static_cast<uint8_t>(s.Palette[i] >> 16);
        } else {
            e[0] = e[1] = e[2] = static_cast<uint8_t>(i);
        }
    }
}

// Turns a row of samples (which it may change) into the row of the file.
void bmpFileRow(SampleKind kind, int64_t width, uint8_t* samples, uint8_t* out)
{
    const uint8_t* in = samples;
    switch (kind) {
    case SampleKind::Bilevel:
        for (int64_t x = 0; x < width; ++x) samples[x] ^= 1;
        packsamples(in, width, 1, out);
        break;
    case SampleKind::Indexed16: packsamples(in, width, 4, out); break;
    case SampleKind::Grey: std::memcpy(out, in, static_cast<size_t>(width)); break;
    case SampleKind::Rgb:
        for (int64_t x = 0; x < width; ++x, in += 3) {
            out[3 * x] = in[2];
            out[3 * x + 1] = in[1];
            out[3 * x + 2] = in[0];
        }
        break;
    case SampleKind::GreyAlpha:
        for (int64_t x = 0; x < width; ++x, in += 2) {
            out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = in[0];
            out[4 * x + 3] = in[1];
        }
        break;
    case SampleKind::Rgba:
        for (int64_t x = 0; x < width; ++x, in += 4) {
            out[4 * x] = in[2];
            out[4 * x + 1] = in[1];
            out[4 * x + 2] = in[0];
            out[4 * x + 3] = in[3];
        }
        break;
    }
}

}  // namespace

ByteArray bmpencoderows(const SampleRows& s)
{
    if (!samplerowswritable(s) || s.Premultiplied) return {};
    BmpWriteLayout l = bmpLayoutOf(s.Kind, s.Width);
    const int64_t height = s.Rows * s.Repeat;
    // Rows of at most 2^28 pixels of 4 bytes, and at most 2^28 of them:
    // every size below fits 32 bits.
    const auto imageBytes = checkedsize({static_cast<int64_t>(l.RowBytes), height}, 0xFFFF0000u);
    if (!imageBytes) return {};
    l.ImageBytes = static_cast<uint32_t>(*imageBytes);
    ByteArray out(static_cast<size_t>(l.Offset) + l.ImageBytes, 0);
    uint8_t* p = out.data();
    bmpWriteHeaders(p, s, l);
    ByteArray samples(static_cast<size_t>(s.Width * samplecount(s.Kind)));
    for (int64_t y = 0; y < s.Rows; ++y) {
        s.Fill(y, samples.data());
        uint8_t* first = p + l.Offset + static_cast<uint64_t>(height - 1 - y * s.Repeat) * l.RowBytes;
        bmpFileRow(s.Kind, s.Width, samples.data(), first);
        // The same row for the other Repeat - 1 rows, which lie above it in
        // the file (rows run from the bottom up).
        for (int64_t k = 1; k < s.Repeat; ++k) std::memcpy(first - k * l.RowBytes, first, l.RowBytes);
    }
    return out;
}

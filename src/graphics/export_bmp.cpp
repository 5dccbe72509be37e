#include "graphics/export_bmp.h"

#include <cstring>

#include "graphics/export_rows.h"
#include "records/palette.h"
#include "tools/checked.h"
#include "tools/log.h"

namespace {

void put16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v)
{
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

constexpr uint32_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;        // BITMAPINFOHEADER
constexpr uint32_t kV4Header = 108;         // BITMAPV4HEADER, for the alpha mask
constexpr uint32_t kBitFields = 3;          // biCompression: colours by masks
constexpr uint32_t kPixelsPerMeter = 2835;  // 72 pixels per inch

}  // namespace

ByteArray g_GraphicToBMP(const g_Graphic& graphic)
{
    const std::optional<exportrows::Source> source = exportrows::prepare(graphic, "g_GraphicToBMP");
    if (!source) return {};
    const exportrows::Source& s = *source;

    uint32_t bits = 8, colours = 0, header = kInfoHeader;
    switch (s.Base) {
    case g_FormatMonochrome: bits = 1, colours = 2; break;
    case g_Format16Color: bits = 4, colours = 16; break;
    case g_FormatGrey: bits = 8, colours = 256; break;
    case g_FormatRGBColor: bits = 24; break;
    default: bits = 32, header = kV4Header; break;
    }
    // Rows of at most 2^28 pixels of 4 bytes, and at most 2^28 of them:
    // every size below fits 32 bits.
    const uint64_t rowBytes = ((static_cast<uint64_t>(s.OutWidth) * bits + 31) / 32) * 4;
    const auto imageBytes = checkedsize({static_cast<int64_t>(rowBytes), s.OutHeight}, 0xFFFF0000u);
    if (!imageBytes) {
        kplog("g_GraphicToBMP: Picture too large to export.");
        return {};
    }
    const uint32_t offset = kFileHeader + header + colours * 4;
    const uint32_t fileSize = offset + static_cast<uint32_t>(*imageBytes);

    ByteArray out(fileSize, 0);
    uint8_t* p = out.data();
    p[0] = 'B';
    p[1] = 'M';
    put32(p + 2, fileSize);
    put32(p + 10, offset);
    uint8_t* h = p + kFileHeader;
    put32(h, header);
    put32(h + 4, static_cast<uint32_t>(s.OutWidth));
    put32(h + 8, static_cast<uint32_t>(s.OutHeight));  // positive: bottom-up rows
    put16(h + 12, 1);
    put16(h + 14, bits);
    put32(h + 16, header == kV4Header ? kBitFields : 0);
    put32(h + 20, static_cast<uint32_t>(*imageBytes));
    put32(h + 24, kPixelsPerMeter);
    put32(h + 28, kPixelsPerMeter);
    put32(h + 32, colours);
    if (header == kV4Header) {
        put32(h + 40, 0x00FF0000u);  // red mask
        put32(h + 44, 0x0000FF00u);  // green mask
        put32(h + 48, 0x000000FFu);  // blue mask
        put32(h + 52, 0xFF000000u);  // alpha mask
        put32(h + 56, 0x73524742u);  // colour space "sRGB"
    }
    uint8_t* table = h + header;
    for (uint32_t i = 0; i < colours; ++i) {
        uint8_t* e = table + 4 * i;  // blue, green, red, reserved
        if (s.Base == g_FormatMonochrome) {
            const uint8_t v = i == 0 ? 255 : 0;  // bit 0 white, bit 1 black
            e[0] = e[1] = e[2] = v;
        } else if (s.Base == g_Format16Color) {
            e[0] = g_PaletteBlue[i];
            e[1] = g_PaletteGreen[i];
            e[2] = g_PaletteRed[i];
        } else {
            e[0] = e[1] = e[2] = static_cast<uint8_t>(i);
        }
    }

    const int64_t n = exportrows::samples(s.Base);
    ByteArray samples(static_cast<size_t>(s.OutWidth * n));
    for (int64_t y = 0; y < s.Height; ++y) {
        exportrows::row(s, y, samples.data());
        uint8_t* first = p + offset + static_cast<uint64_t>(s.OutHeight - 1 - y * s.ScaleY) * rowBytes;
        const uint8_t* in = samples.data();
        switch (s.Base) {
        case g_FormatMonochrome:
            for (int64_t x = 0; x < s.OutWidth; ++x) samples[static_cast<size_t>(x)] ^= 1;
            exportrows::pack(in, s.OutWidth, 1, first);
            break;
        case g_Format16Color: exportrows::pack(in, s.OutWidth, 4, first); break;
        case g_FormatGrey: std::memcpy(first, in, static_cast<size_t>(s.OutWidth)); break;
        case g_FormatRGBColor:
            for (int64_t x = 0; x < s.OutWidth; ++x, in += 3) {
                first[3 * x] = in[2];
                first[3 * x + 1] = in[1];
                first[3 * x + 2] = in[0];
            }
            break;
        case g_FormatAGrey:
            for (int64_t x = 0; x < s.OutWidth; ++x, in += 2) {
                first[4 * x] = first[4 * x + 1] = first[4 * x + 2] = in[0];
                first[4 * x + 3] = in[1];
            }
            break;
        case g_FormatARGBColor:
            for (int64_t x = 0; x < s.OutWidth; ++x, in += 4) {
                first[4 * x] = in[2];
                first[4 * x + 1] = in[1];
                first[4 * x + 2] = in[0];
                first[4 * x + 3] = in[3];
            }
            break;
        }
        // The same row for the other ScaleY - 1 output rows, which lie
        // above it in the file (rows run from the bottom up).
        for (int64_t k = 1; k < s.ScaleY; ++k) std::memcpy(first - k * rowBytes, first, rowBytes);
    }
    return out;
}

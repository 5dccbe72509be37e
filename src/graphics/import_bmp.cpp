#include "graphics/import_bmp.h"

#include <cstdint>
#include <string>

#include "tools/binary.h"

namespace {

// The 32-bit fields are read with the tool library's little-endian readers,
// which give 0 for a field that runs past the end of the file; the 16-bit
// fields of the header are read here under the same rule.
uint32_t uint16le(const ByteArray& b, size_t offset)
{
    if (b.size() < 2 || offset > b.size() - 2) return 0;
    return uint32_t{b[offset]} | (uint32_t{b[offset + 1]} << 8);
}

std::string hex2(uint32_t v)
{
    static const char digits[] = "0123456789ABCDEF";
    return std::string{digits[(v >> 4) & 15], digits[v & 15]};
}

void line(std::string& report, const char* label, int64_t value)
{
    report += label;
    report += std::to_string(value);
    report += '\n';
}

constexpr const char* kShort = "Datei ist keine BitMap Graphic (Länge ist kleiner 14 Bytes).";
constexpr const char* kNotBM = "Datei ist keine BitMap Graphic (Identifier ist nicht BM).";
constexpr const char* kNotIndexed = "BitMap Graphic hat keine indizierten Farben.";
constexpr const char* kNotOneOrFour = "BitMap Graphic hat nicht das Format indiziert s/w oder 16 Farben.";
constexpr const char* kWrongLength = "BitMap Graphic hat eine falsche Daten-Länge.";

}  // namespace

g_BMPResult g_BMPToGraphic(const ByteArray& bytes, bool report, bool dump)
{
    g_BMPResult result;
    result.Graphic = g_EmptyGraphic();
    auto refuse = [&](const char* message) {
        result.Message = message;
        return result;
    };
    if (bytes.empty()) return result;
    const size_t length = bytes.size();
    if (length < 15) return refuse(kShort);
    if (bytes[0] != 'B' || bytes[1] != 'M') return refuse(kNotBM);

    std::string& out = result.Report;
    const uint32_t bfSize = getuint32littleendian(bytes, 2);
    const uint32_t bfReserved = getuint32littleendian(bytes, 6);
    const uint32_t bfOffBits = getuint32littleendian(bytes, 10);
    const uint32_t biSize = getuint32littleendian(bytes, 14);
    const bool os2 = biSize < 13;
    if (report) {
        out += "BitMapFileHeader:\n";
        out += "bfType          = BM\n";
        line(out, "bfSize          = ", bfSize);
        line(out, "bfReserved      = ", bfReserved);
        line(out, "bfOffBits       = ", bfOffBits);
        out += os2 ? "\nBitMapInfoHeader (OS/2):\n" : "\nBitMapInfoHeader (Windows):\n";
    }

    int64_t biWidth = 0;
    int64_t biHeight = 0;
    uint32_t biPlanes = 0;
    uint32_t biBitCount = 0;
    if (os2) {
        if (length > 19) biWidth = uint16le(bytes, 18);
        if (length >= 22) biHeight = uint16le(bytes, 20);
        if (length >= 24) biPlanes = uint16le(bytes, 22);
        if (length >= 26) biBitCount = uint16le(bytes, 24);
        if (report) {
            line(out, "biSize          = ", biSize);
            line(out, "biWidth         = ", biWidth);
            line(out, "biHeight        = ", biHeight);
            line(out, "biPlanes        = ", biPlanes);
            line(out, "biBitCount      = ", biBitCount);
        }
    } else {
        biWidth = getint32signmagnitude(bytes, 18);
        biHeight = getint32signmagnitude(bytes, 22);
        if (length >= 28) biPlanes = uint16le(bytes, 26);
        if (length >= 30) biBitCount = uint16le(bytes, 28);
        if (report) {
            line(out, "biSize          = ", biSize);
            line(out, "biWidth         = ", biWidth);
            line(out, "biHeight        = ", biHeight);
            line(out, "biPlanes        = ", biPlanes);
            line(out, "biBitCount      = ", biBitCount);
            line(out, "biCompression   = ", getuint32littleendian(bytes, 30));
            line(out, "biSizeImage     = ", getuint32littleendian(bytes, 34));
            line(out, "biXPelsPerMeter = ", getuint32littleendian(bytes, 38));
            line(out, "biYPelsPerMeter = ", getuint32littleendian(bytes, 42));
            line(out, "biClrUsed       = ", getuint32littleendian(bytes, 46));
            line(out, "biClrImportant  = ", getuint32littleendian(bytes, 50));
        }
    }

    // The colour table has 2^biBitCount entries of 3 (OS/2) or 4 (Windows)
    // bytes. From 2^40 entries on no 32-bit offset can match any more, so
    // the table is only computed below that, where it fits in 64 bits.
    const uint64_t entrySize = os2 ? 3 : 4;
    const uint64_t entries = biBitCount >= 64 ? 0 : (biBitCount >= 40 ? UINT64_MAX : uint64_t{1} << biBitCount);
    const bool tableFits = entries != UINT64_MAX;
    const uint64_t tableBytes = tableFits ? entries * entrySize : 0;
    const uint64_t tableStart = 14 + uint64_t{biSize};
    if (!tableFits || uint64_t{bfOffBits} != tableStart + tableBytes) return refuse(kNotIndexed);
    // An info header or colour table running past the end of the file (a
    // biSize larger than the file, or a table cut short) cannot be read.
    if (bfOffBits > length) return refuse(kWrongLength);

    if (report) {
        out += "\nBitMapColorTable (" + std::to_string(entries) + " Elements):\n";
        for (uint64_t i = 0; i < entries; ++i) {
            const size_t e = static_cast<size_t>(tableStart + i * entrySize);
            out += "Color $" + hex2(static_cast<uint32_t>(i)) + " = B$" + hex2(bytes[e]) + " G$" + hex2(bytes[e + 1]) +
                   " R$" + hex2(bytes[e + 2]) + " ";
            if (!os2) out += "0$" + hex2(bytes[e + 3]);
            out += (i % 2 == 0) ? "          " : "\n";
        }
    }

    if (biBitCount != 1 && biBitCount != 4) return refuse(kNotOneOrFour);
    if (length != bfSize) return refuse(kWrongLength);
    // Rows stored top-down (negative height) and pictures without pixels are
    // not the bottom-up indexed pictures this reader takes.
    if (biWidth <= 0 || biHeight <= 0) return refuse(kNotOneOrFour);

    // Row length r in bytes and its 4-byte aligned file form s; biWidth is
    // below 2^31, so every product below stays far inside 64 bits.
    const uint64_t width = static_cast<uint64_t>(biWidth);
    const uint64_t height = static_cast<uint64_t>(biHeight);
    const uint64_t r = biBitCount == 1 ? (width + 7) / 8 : (width + 1) / 2;
    const uint64_t s = (r + 3) / 4 * 4;
    const uint64_t available = length - bfOffBits;
    if (report) {
        out += "\nBitMapData:\n";
        out += "Expected Size: " + std::to_string(available) + " Bytes (4-Byte-aligned Lines)\n";
        out += "Packed Size  : " + std::to_string(r * height) + " Bytes (Byte-aligned Lines)\n";
    }
    if (dump) {
        static const char digits[] = "0123456789ABCDEF";
        out.reserve(out.size() + available * 2 + available / s + 2);
        for (uint64_t i = 0; i < available; ++i) {
            if (i % s == 0) out += '\n';
            const uint8_t v = bytes[bfOffBits + i];
            out += digits[v >> 4];
            out += digits[v & 15];
        }
        out += '\n';
    }
    // Every row must be in the file: the last one needs its r bytes, the
    // others their padded s. This also bounds the picture by the file size.
    if ((height - 1) * s + r > available) return refuse(kWrongLength);

    // The rows run from the bottom up in the file; they are unpacked in
    // reverse order, which turns the picture upright. Monochrome pixels are
    // inverted on the way (1 - bit), so a 0 bit of the file is white.
    g_Graphic g = g_EmptyGraphic();
    g.Format = biBitCount == 1 ? g_FormatMonochrome : g_Format16Color;
    g.Width = biWidth;
    g.Height = biHeight;
    g.Size = biWidth * biHeight;
    g.ScaleWidth = 1;
    g.ScaleHeight = 1;
    g.Reserved = 0;
    g.Data.resize(static_cast<size_t>(width * height));
    uint8_t* dst = g.Data.data();
    for (uint64_t y = 0; y < height; ++y) {
        const uint8_t* row = bytes.data() + bfOffBits + (height - 1 - y) * s;
        if (biBitCount == 1) {
            for (uint64_t x = 0; x < width; ++x) *dst++ = static_cast<uint8_t>(1 - ((row[x >> 3] >> (7 - (x & 7))) & 1));
        } else {
            for (uint64_t x = 0; x < width; ++x) *dst++ = (x & 1) == 0 ? row[x >> 1] >> 4 : row[x >> 1] & 15;
        }
    }
    result.Graphic = std::move(g);
    return result;
}

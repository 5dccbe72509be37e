// The converter's reader of indexed BMP files (see bmp.h).

#include <cstdint>
#include <string>

#include "codecs/bmp_codec.h"
#include "tools/checked.h"

namespace {

std::string bmpHex2(uint32_t v)
{
    static const char digits[] = "0123456789ABCDEF";
    return std::string{digits[(v >> 4) & 15], digits[v & 15]};
}

void reportLine(std::string& report, const char* label, int64_t value)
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

// Windows keeps width and height as sign and magnitude: bit 31 is the sign.
// OS/2's 16-bit sizes have no sign.
int64_t signMagnitude(uint32_t word)
{
    const auto magnitude = static_cast<int64_t>(word & 0x7FFFFFFFu);
    return (word & 0x80000000u) != 0 ? -magnitude : magnitude;
}

int64_t storedWidth(const BmpHeaders& h) { return h.Os2 ? h.WidthWord : signMagnitude(h.WidthWord); }

int64_t storedHeight(const BmpHeaders& h) { return h.Os2 ? h.HeightWord : signMagnitude(h.HeightWord); }

// How far a file gets through the checks, and what they measured on the
// way. The report shows the parts of the file the checks got to.
struct BmpLayout {
    enum Stage { Headers, ColorTable, Rows, Picture };
    Stage reached = Headers;
    const char* refusal = nullptr;  // why the file went no further; none for a picture
    uint64_t entries = 0;           // colour table entries
    uint64_t entrySize = 0;         // bytes per entry
    uint64_t tableStart = 0;        // file offset of the table
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t rowBytes = 0;   // r: bytes of one row's pixels
    uint64_t rowStride = 0;  // s: r rounded up to 4 bytes, as rows are stored
    uint64_t available = 0;  // bytes from the pixel data offset to the end
};

BmpLayout layoutOf(const BmpHeaders& h, size_t length)
{
    BmpLayout l;
    auto refuse = [&](const char* message) {
        l.refusal = message;
        return l;
    };
    // The colour table has 2^biBitCount entries of 3 (OS/2) or 4 (Windows)
    // bytes. From 2^40 entries on no 32-bit offset can match any more, so
    // the table is only computed below that, where it fits in 64 bits.
    l.entrySize = h.Os2 ? 3 : 4;
    l.entries = h.BitCount >= 64 ? 0 : (h.BitCount >= 40 ? UINT64_MAX : uint64_t{1} << h.BitCount);
    const bool tableFits = l.entries != UINT64_MAX;
    const uint64_t tableBytes = tableFits ? l.entries * l.entrySize : 0;
    l.tableStart = 14 + uint64_t{h.InfoSize};
    if (!tableFits || uint64_t{h.DataOffset} != l.tableStart + tableBytes) return refuse(kNotIndexed);
    // An info header or colour table running past the end of the file (a
    // biSize larger than the file, or a table cut short) cannot be read.
    if (h.DataOffset > length) return refuse(kWrongLength);
    l.reached = BmpLayout::ColorTable;

    if (h.BitCount != 1 && h.BitCount != 4) return refuse(kNotOneOrFour);
    if (length != h.FileSize) return refuse(kWrongLength);
    // Rows stored top-down (negative height) and pictures without pixels are
    // not the bottom-up indexed pictures this reader takes.
    if (storedWidth(h) <= 0 || storedHeight(h) <= 0) return refuse(kNotOneOrFour);
    l.reached = BmpLayout::Rows;

    // biWidth is below 2^31, so every product below stays far inside 64
    // bits.
    l.width = static_cast<uint64_t>(storedWidth(h));
    l.height = static_cast<uint64_t>(storedHeight(h));
    l.rowBytes = h.BitCount == 1 ? (l.width + 7) / 8 : (l.width + 1) / 2;
    l.rowStride = (l.rowBytes + 3) / 4 * 4;
    l.available = length - h.DataOffset;
    // Every row must be in the file: the last one needs its r bytes, the
    // others their padded s. This also bounds the picture by the file size.
    if ((l.height - 1) * l.rowStride + l.rowBytes > l.available) return refuse(kWrongLength);
    l.reached = BmpLayout::Picture;
    return l;
}

void reportHeaders(std::string& out, const BmpHeaders& h)
{
    out += "BitMapFileHeader:\n";
    out += "bfType          = BM\n";
    reportLine(out, "bfSize          = ", h.FileSize);
    reportLine(out, "bfReserved      = ", h.Reserved);
    reportLine(out, "bfOffBits       = ", h.DataOffset);
    out += h.Os2 ? "\nBitMapInfoHeader (OS/2):\n" : "\nBitMapInfoHeader (Windows):\n";
    reportLine(out, "biSize          = ", h.InfoSize);
    reportLine(out, "biWidth         = ", storedWidth(h));
    reportLine(out, "biHeight        = ", storedHeight(h));
    reportLine(out, "biPlanes        = ", h.Planes);
    reportLine(out, "biBitCount      = ", h.BitCount);
    if (h.Os2) return;
    reportLine(out, "biCompression   = ", h.Compression);
    reportLine(out, "biSizeImage     = ", h.SizeImage);
    reportLine(out, "biXPelsPerMeter = ", h.XPelsPerMeter);
    reportLine(out, "biYPelsPerMeter = ", h.YPelsPerMeter);
    reportLine(out, "biClrUsed       = ", h.ClrUsed);
    reportLine(out, "biClrImportant  = ", h.ClrImportant);
}

// The colour table, two entries a line; it lies inside the file (checked
// before it is reported).
void reportColorTable(std::string& out, const ByteArray& bytes, const BmpHeaders& h, const BmpLayout& l)
{
    ByteReader in(bytes);
    out += "\nBitMapColorTable (" + std::to_string(l.entries) + " Elements):\n";
    for (uint64_t i = 0; i < l.entries; ++i) {
        const uint64_t e = l.tableStart + i * l.entrySize;
        out += "Color $" + bmpHex2(static_cast<uint32_t>(i)) + " = B$" + bmpHex2(in.u8At(e)) + " G$" +
               bmpHex2(in.u8At(e + 1)) + " R$" + bmpHex2(in.u8At(e + 2)) + " ";
        if (!h.Os2) out += "0$" + bmpHex2(in.u8At(e + 3));
        out += (i % 2 == 0) ? "          " : "\n";
    }
}

void reportRows(std::string& out, const BmpLayout& l)
{
    out += "\nBitMapData:\n";
    out += "Expected Size: " + std::to_string(l.available) + " Bytes (4-Byte-aligned Lines)\n";
    out += "Packed Size  : " + std::to_string(l.rowBytes * l.height) + " Bytes (Byte-aligned Lines)\n";
}

// Every byte from the pixel data offset to the end in hexadecimal, a line
// per stored row.
void dumpRows(std::string& out, const ByteArray& bytes, const BmpHeaders& h, const BmpLayout& l)
{
    static const char digits[] = "0123456789ABCDEF";
    ByteReader in(bytes);
    in.seek(h.DataOffset);
    const std::span<const uint8_t> data = in.bytes(l.available);
    out.reserve(out.size() + l.available * 2 + l.available / l.rowStride + 2);
    for (uint64_t i = 0; i < data.size(); ++i) {
        if (i % l.rowStride == 0) out += '\n';
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    out += '\n';
}

// The rows run from the bottom up in the file; they are unpacked in
// reverse order, which turns the picture upright. 1-bit pixels are
// inverted on the way (1 - bit), so a 0 bit of the file is white. Every row
// is inside the file (checked by layoutOf).
ByteArray unpackRows(const ByteArray& bytes, const BmpHeaders& h, const BmpLayout& l)
{
    ByteArray pixels(static_cast<size_t>(l.width * l.height));
    uint8_t* dst = pixels.data();
    for (uint64_t y = 0; y < l.height; ++y) {
        const uint8_t* row = bytes.data() + h.DataOffset + (l.height - 1 - y) * l.rowStride;
        if (h.BitCount == 1) {
            for (uint64_t x = 0; x < l.width; ++x)
                *dst++ = static_cast<uint8_t>(1 - ((row[x >> 3] >> (7 - (x & 7))) & 1));
        } else {
            for (uint64_t x = 0; x < l.width; ++x) *dst++ = (x & 1) == 0 ? row[x >> 1] >> 4 : row[x >> 1] & 15;
        }
    }
    return pixels;
}

}  // namespace

BmpIndexedPicture bmpreadindexed(const ByteArray& bytes, bool report, bool dump)
{
    BmpIndexedPicture result;
    if (bytes.empty()) return result;
    if (bytes.size() < 15) {
        result.Message = kShort;
        return result;
    }
    if (bytes[0] != 'B' || bytes[1] != 'M') {
        result.Message = kNotBM;
        return result;
    }
    const BmpHeaders h = bmpheaders(bytes);
    const BmpLayout l = layoutOf(h, bytes.size());
    if (report) reportHeaders(result.Report, h);
    if (report && l.reached >= BmpLayout::ColorTable) reportColorTable(result.Report, bytes, h, l);
    if (report && l.reached >= BmpLayout::Rows) reportRows(result.Report, l);
    if (dump && l.reached >= BmpLayout::Rows) dumpRows(result.Report, bytes, h, l);
    if (l.refusal != nullptr) {
        result.Message = l.refusal;
        return result;
    }
    result.Bits = h.BitCount;
    result.Width = storedWidth(h);
    result.Height = storedHeight(h);
    result.Pixels = unpackRows(bytes, h, l);
    return result;
}

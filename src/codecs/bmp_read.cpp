// The one parser of BMP headers, and the picture import's reader of BMP
// files of every kind Windows and OS/2 write, into premultiplied pixels.
// (The converter's own reader of 1 and 4-bit files, bmpreadindexed, takes
// the same headers with its own rules and messages.)
//
// Bit fields: each channel is the pixel's bits under its mask, shifted down
// to the mask's lowest bit, and scaled from 0..max (max the mask shifted
// alike) to 0..255 as v x 255 / max, rounded. Masks of any width up to 32
// bits, and masks with gaps, are read the same way; a channel without a
// mask is 0, a picture without an alpha mask opaque.

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "codecs/bmp_codec.h"
#include "codecs/picture_decode_colour.h"
#include "codecs/picture_decode_pixels.h"
#include "tools/checked.h"
#include "tools/pixels.h"

namespace {

constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;

struct BmpHeader {
    uint64_t offset = 0;
    uint32_t headersize = 0;
    int64_t width = 0, height = 0;
    bool topdown = false;
    uint32_t bits = 0, compression = kBiRgb, colours = 0;
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    std::vector<uint32_t> palette;     // 0x00RRGGBB
};

// One channel of a bit-field pixel scaled to 0..255.
struct Channel {
    uint32_t mask = 0, shift = 0;
    uint64_t max = 0;
    explicit Channel(uint32_t m) : mask(m)
    {
        if (m == 0) return;
        shift = static_cast<uint32_t>(std::countr_zero(m));
        max = m >> shift;
    }
    uint32_t operator()(uint32_t pixel) const
    {
        if (max == 0) return 0;
        const uint64_t v = (pixel & mask) >> shift;
        return static_cast<uint32_t>((v * 255 + max / 2) / max);
    }
};

// The picture's header from the parsed fields: an OS/2 header of 12
// bytes, or a Windows one of 16 bytes or more whose fields are in the
// file, with a signed height (negative for rows stored from the top).
bool readheader(const BmpHeaders& f, BmpHeader& h)
{
    h.offset = f.DataOffset;
    h.headersize = f.InfoSize;
    if (f.Length < 18) return false;
    if (h.headersize == 12) {  // OS/2 1.x: 16-bit sizes, 3-byte colour table entries
        if (f.Length < 26) return false;
        h.width = f.WidthWord;
        h.height = f.HeightWord;
        h.bits = f.BitCount;
    } else if (h.headersize >= 16) {
        // The fields the header's size covers must be in the file.
        const uint64_t needed = h.headersize >= 36 ? 50 : h.headersize >= 20 ? 34 : 30;
        if (f.Length < needed) return false;
        h.width = static_cast<int32_t>(f.WidthWord);
        const auto height = static_cast<int32_t>(f.HeightWord);
        h.bits = f.BitCount;
        if (h.headersize >= 20) h.compression = f.Compression;
        if (h.headersize >= 36) h.colours = f.ClrUsed;
        h.topdown = height < 0;
        h.height = height < 0 ? -int64_t{height} : height;
        // OS/2 2.x headers (16 or 64 bytes) use compression codes 3 and 4
        // for Huffman and 24-bit run-length coding, which are not read.
        if ((h.headersize == 16 || h.headersize == 64) && h.compression > kBiRle4) return false;
    } else {
        return false;
    }
    if (h.width <= 0 || h.height <= 0) return false;
    if (h.width > kPlatformLargestPicturePixels / h.height) return false;
    return true;
}

// The masks of a bit-field picture (after a 40-byte header, or inside a
// longer one), or the fixed layouts of 16 and 32-bit pictures without them.
bool readmasks(ByteReader& r, BmpHeader& h)
{
    if (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) {
        if (h.bits != 16 && h.bits != 32) return false;
        const unsigned count = h.compression == kBiAlphaBitfields || h.headersize >= 56 ? 4 : 3;
        r.seek(14 + 40);
        for (unsigned i = 0; i < count; ++i) h.masks[i] = r.u32le();
        return r.ok();
    }
    if (h.bits == 16) {
        h.masks[0] = 0x7C00;
        h.masks[1] = 0x03E0;
        h.masks[2] = 0x001F;
    } else if (h.bits == 32) {
        h.masks[0] = 0xFF0000;
        h.masks[1] = 0xFF00;
        h.masks[2] = 0xFF;
    }
    return true;
}

// The colour table follows the header (and the masks that follow a 40-byte
// header); entries past the file's end or past the pixel data are missing
// and read as black, as are indices past the table.
void readpalette(ByteReader& r, BmpHeader& h)
{
    if (h.bits > 8) return;
    const uint32_t most = 1u << h.bits;
    const uint32_t entries = h.colours == 0 || h.colours > most ? most : h.colours;
    const unsigned size = h.headersize == 12 ? 3 : 4;
    uint64_t at = 14 + uint64_t{h.headersize};
    if (h.headersize == 40 && h.compression == kBiBitfields) at += 12;
    if (h.headersize == 40 && h.compression == kBiAlphaBitfields) at += 16;
    h.palette.assign(most, 0);
    for (uint32_t i = 0; i < entries; ++i) {
        const uint64_t entry = at + uint64_t{i} * size;
        if (entry + 3 > h.offset || entry + 3 > r.size()) break;
        h.palette[i] = (uint32_t{r.u8At(entry + 2)} << 16) | (uint32_t{r.u8At(entry + 1)} << 8) | r.u8At(entry);
    }
}

// Decodes run-length rows into indices (one byte a pixel, rows in the
// order they are stored: from the bottom, or from the top in a top-down
// file). Pixels the runs skip keep index 0. The data may end early.
void unpackrle(std::span<const uint8_t> data, const BmpHeader& h, uint8_t* indices)
{
    const auto w = static_cast<uint64_t>(h.width), height = static_cast<uint64_t>(h.height);
    uint64_t x = 0, y = 0;
    size_t i = 0;
    const bool four = h.compression == kBiRle4;
    auto put = [&](uint32_t index) {
        if (x < w && y < height) indices[y * w + x] = static_cast<uint8_t>(index);
        ++x;
    };
    while (i + 1 < data.size() && y < height) {
        const uint32_t n = data[i], v = data[i + 1];
        i += 2;
        if (n > 0) {
            for (uint32_t k = 0; k < n; ++k) put(four ? ((k & 1) == 0 ? v >> 4 : v & 15) : v);
        } else if (v == 0) {
            x = 0;
            ++y;
        } else if (v == 1) {
            break;
        } else if (v == 2) {
            if (i + 1 >= data.size()) break;
            x += data[i];
            y += data[i + 1];
            i += 2;
        } else {
            const size_t bytes = four ? (v + 1) / 2 : v;
            if (bytes > data.size() - i) break;
            for (uint32_t k = 0; k < v; ++k) {
                const uint32_t b = data[i + (four ? k / 2 : k)];
                put(four ? ((k & 1) == 0 ? b >> 4 : b & 15) : b);
            }
            i += (bytes + 1) & ~size_t{1};  // absolute runs are padded to 16 bits
        }
    }
}

}  // namespace

BmpHeaders bmpheaders(std::span<const uint8_t> file)
{
    ByteReader in(file);
    BmpHeaders h;
    h.Length = file.size();
    h.FileSize = in.u32leAt(2);
    h.Reserved = in.u32leAt(6);
    h.DataOffset = in.u32leAt(10);
    h.InfoSize = in.u32leAt(14);
    h.Os2 = h.InfoSize < 13;
    if (h.Os2) {
        h.WidthWord = in.u16leAt(18);
        h.HeightWord = in.u16leAt(20);
        h.Planes = in.u16leAt(22);
        h.BitCount = in.u16leAt(24);
        return h;
    }
    h.WidthWord = in.u32leAt(18);
    h.HeightWord = in.u32leAt(22);
    h.Planes = in.u16leAt(26);
    h.BitCount = in.u16leAt(28);
    h.Compression = in.u32leAt(30);
    h.SizeImage = in.u32leAt(34);
    h.XPelsPerMeter = in.u32leAt(38);
    h.YPelsPerMeter = in.u32leAt(42);
    h.ClrUsed = in.u32leAt(46);
    h.ClrImportant = in.u32leAt(50);
    return h;
}

bool isbmpfile(const ByteArray& bytes) { return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }

std::optional<PlatformPicture> platformdecodebmp(const ByteArray& bytes)
{
    const std::span<const uint8_t> file(bytes);
    if (!isbmpfile(bytes)) return std::nullopt;
    ByteReader r(file);
    BmpHeader h;
    if (!readheader(bmpheaders(file), h) || !readmasks(r, h)) return std::nullopt;
    const bool rle = h.compression == kBiRle8 || h.compression == kBiRle4;
    // Run-length files are meant to be stored from the bottom up; one stored
    // from the top (a negative height) is read in that order all the same,
    // as other readers do, since its runs say exactly where each pixel goes.
    if (rle && h.bits != (h.compression == kBiRle8 ? 8u : 4u)) return std::nullopt;
    if (!rle && h.compression != kBiRgb && h.compression != kBiBitfields && h.compression != kBiAlphaBitfields) {
        return std::nullopt;  // embedded JPEG or PNG, OS/2 Huffman
    }
    switch (h.bits) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: return std::nullopt;
    }
    if (h.offset > file.size()) return std::nullopt;
    readpalette(r, h);
    const auto w = static_cast<size_t>(h.width), height = static_cast<size_t>(h.height);
    const std::span<const uint8_t> data = file.subspan(static_cast<size_t>(h.offset));
    // Rows are padded to 4 bytes; an uncompressed file must hold every row.
    const uint64_t rowbytes = (uint64_t{w} * h.bits + 31) / 32 * 4;
    if (!rle && data.size() / rowbytes < height) return std::nullopt;
    if (platformpicturesizerefused(w, height)) return std::nullopt;

    PlatformPicture picture;
    picture.Width = h.width;
    picture.Height = h.height;
    allocatepixels(picture);
    auto outrow = [&](size_t y) { return picture.Pixels.data() + (h.topdown ? y : height - 1 - y) * w; };

    if (rle) {
        ByteArray indices(w * height, 0);
        unpackrle(data, h, indices.data());
        for (size_t y = 0; y < height; ++y) {
            uint32_t* out = outrow(y);
            for (size_t x = 0; x < w; ++x) out[x] = 0xFF000000u | h.palette[indices[y * w + x]];
        }
        return picture;
    }
    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alpha(h.masks[3]);
    const bool hasalpha = h.masks[3] != 0 && h.compression != kBiRgb;
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* row = data.data() + y * rowbytes;
        uint32_t* out = outrow(y);
        switch (h.bits) {
        case 1:
        case 2:
        case 4: {
            const unsigned perbyte = 8 / h.bits, mask = (1u << h.bits) - 1;
            for (size_t x = 0; x < w; ++x) {
                const unsigned shift = 8 - h.bits * (1 + static_cast<unsigned>(x % perbyte));
                out[x] = 0xFF000000u | h.palette[(row[x / perbyte] >> shift) & mask];
            }
            break;
        }
        case 8:
            for (size_t x = 0; x < w; ++x) out[x] = 0xFF000000u | h.palette[row[x]];
            break;
        case 24:
            for (size_t x = 0; x < w; ++x) {
                const uint8_t* p = row + 3 * x;
                out[x] = 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
            }
            break;
        default: {
            const bool wide = h.bits == 32;
            for (size_t x = 0; x < w; ++x) {
                const uint8_t* p = row + (wide ? 4 : 2) * x;
                const uint32_t v = wide ? loadle32(p) : loadle16(p);
                out[x] = premultipliedword(red(v), green(v), blue(v), hasalpha ? alpha(v) : 255);
            }
        }
        }
    }
    return picture;
}

// Windows icon (ICO) and cursor (CUR) files: a directory of images, each a
// PNG file or a BMP without its file header whose height counts twice (the
// colour rows, then a 1-bit mask in which 1 is transparent).
//
// A reader of our own: Debian has no maintained library for icons, and the
// format is a directory around pictures the PNG reader and a few lines of
// BMP reading decode.

#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/picture_decode_classic.h"
#include "codecs/picture_decode_colour.h"
#include "codecs/picture_decode_pixels.h"
#include "codecs/picture_decode_readers.h"
#include "tools/checked.h"

namespace {

constexpr size_t kIcoHeader = 6, kIcoEntry = 16, kIcoBitmapHeader = 40;
const uint8_t kIcoPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// One image of the directory: where its bytes lie (cut at the file's end)
// and its true size and depth, read from the image itself, since the
// directory's byte for the width is 0 for 256 and more.
struct IcoImage {
    std::span<const uint8_t> data;
    bool png = false;
    uint64_t width = 0, height = 0, bits = 0;
};

bool icoimage(const ByteArray& bytes, size_t index, IcoImage& image)
{
    ByteReader r(bytes);
    const uint64_t entry = kIcoHeader + index * kIcoEntry;
    const uint64_t length = r.u32leAt(entry + 8), offset = r.u32leAt(entry + 12);
    if (!r.ok() || offset >= bytes.size() || offset < kIcoHeader) return false;
    image.data = std::span<const uint8_t>(bytes).subspan(static_cast<size_t>(offset));
    if (length < image.data.size()) image.data = image.data.first(static_cast<size_t>(length));
    ByteReader d(image.data);
    if (image.data.size() >= 24 && std::memcmp(image.data.data(), kIcoPngSignature, 8) == 0) {
        image.png = true;
        image.width = d.u32beAt(16);
        image.height = d.u32beAt(20);
        image.bits = 64;  // a PNG image is taken before a BMP image of its size
        return true;
    }
    if (d.u32leAt(0) < kIcoBitmapHeader) return false;
    const int32_t width = static_cast<int32_t>(d.u32leAt(4)), height = static_cast<int32_t>(d.u32leAt(8));
    image.bits = d.u16leAt(14);
    if (!d.ok() || width <= 0 || height <= 1) return false;
    image.width = static_cast<uint64_t>(width);
    image.height = static_cast<uint64_t>(height) / 2;
    return true;
}

// The colours of a BMP image of 1, 4 or 8 bits: the header's count, or
// all 2^bits when it says 0; false when the file ends inside them.
bool icopalette(ByteReader& d, uint64_t bits, std::vector<uint32_t>& palette)
{
    const uint32_t headersize = d.u32leAt(0), used = d.u32leAt(32);
    const uint64_t most = uint64_t{1} << bits;
    const uint64_t count = used == 0 || used > most ? most : used;
    palette.resize(count);
    for (uint64_t i = 0; i < count; ++i) palette[i] = 0xFF000000u | (d.u32leAt(headersize + 4 * i) & 0xFFFFFF);
    return d.ok();
}

// One stored colour pixel of a BMP image as a straight word; false for an
// index outside the colour table.
bool icopixel(const uint8_t* row, uint64_t x, uint64_t bits, const std::vector<uint32_t>& palette, uint32_t& out)
{
    if (bits <= 8) {
        const uint64_t perbyte = 8 / bits;
        const unsigned shift = static_cast<unsigned>(8 - bits * (x % perbyte + 1));
        const uint32_t index = (row[x / perbyte] >> shift) & ((1u << bits) - 1);
        if (index >= palette.size()) return false;
        out = palette[index];
    } else if (bits == 16) {
        const uint32_t v = uint32_t{row[2 * x]} | (uint32_t{row[2 * x + 1]} << 8);
        auto five = [](uint32_t c) { return (c << 3) | (c >> 2); };
        out = 0xFF000000u | (five((v >> 10) & 31) << 16) | (five((v >> 5) & 31) << 8) | five(v & 31);
    } else if (bits == 24) {
        out = 0xFF000000u | (uint32_t{row[3 * x + 2]} << 16) | (uint32_t{row[3 * x + 1]} << 8) | row[3 * x];
    } else {
        out = (uint32_t{row[4 * x + 3]} << 24) | (uint32_t{row[4 * x + 2]} << 16) | (uint32_t{row[4 * x + 1]} << 8) |
              row[4 * x];
    }
    return true;
}

// A BMP image: colour rows from the bottom, then the mask. A 32-bit image
// brings its own alpha and may leave out the mask; one whose alpha is 0
// everywhere takes the mask instead.
std::optional<PlatformPicture> icobitmap(const IcoImage& image)
{
    ByteReader d(image.data);
    const uint32_t headersize = d.u32leAt(0), compression = d.u32leAt(16);
    const uint64_t bits = image.bits, w = image.width, h = image.height;
    if (compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        return std::nullopt;
    }
    std::vector<uint32_t> palette;
    if (bits <= 8 && !icopalette(d, bits, palette)) return std::nullopt;
    const uint64_t colourrow = (w * bits + 31) / 32 * 4, maskrow = (w + 31) / 32 * 4;
    const uint64_t start = headersize + 4 * uint64_t{palette.size()};
    const auto colours = checkedsize({static_cast<int64_t>(colourrow), static_cast<int64_t>(h)});
    const auto masks = checkedsize({static_cast<int64_t>(maskrow), static_cast<int64_t>(h)});
    if (!colours || !masks || start > image.data.size() || *colours > image.data.size() - start) return std::nullopt;
    const bool hasmask = *masks <= image.data.size() - start - *colours;
    if (!hasmask && bits != 32) return std::nullopt;
    PlatformPicture picture;
    picture.Width = static_cast<int64_t>(w);
    picture.Height = static_cast<int64_t>(h);
    allocatepixels(picture);
    bool anyalpha = false;
    for (uint64_t y = 0; y < h; ++y) {
        const uint8_t* row = image.data.data() + start + (h - 1 - y) * colourrow;
        uint32_t* out = picture.Pixels.data() + y * w;
        for (uint64_t x = 0; x < w; ++x) {
            if (!icopixel(row, x, bits, palette, out[x])) return std::nullopt;
            anyalpha |= (out[x] >> 24) != 0;
        }
    }
    const bool usemask = bits != 32 || (!anyalpha && hasmask);
    for (uint64_t y = 0; y < h; ++y) {
        const uint8_t* mask = image.data.data() + start + *colours + (h - 1 - y) * maskrow;
        uint32_t* out = picture.Pixels.data() + y * w;
        for (uint64_t x = 0; x < w; ++x) {
            uint32_t p = out[x];
            if (usemask) p = ((mask[x / 8] >> (7 - x % 8)) & 1) != 0 ? 0 : (p | 0xFF000000u);
            out[x] = premultipliedword((p >> 16) & 255, (p >> 8) & 255, p & 255, p >> 24);
        }
    }
    return picture;
}

}  // namespace

bool isicofile(const ByteArray& bytes)
{
    ByteReader r(bytes);
    const uint32_t reserved = r.u16le(), type = r.u16le(), count = r.u16le();
    if (!r.ok() || reserved != 0 || (type != 1 && type != 2) || count == 0) return false;
    if (kIcoHeader + uint64_t{count} * kIcoEntry > bytes.size()) return false;
    IcoImage first;
    return icoimage(bytes, 0, first);
}

std::optional<PlatformPicture> platformdecodeico(const ByteArray& bytes)
{
    if (!isicofile(bytes)) return std::nullopt;
    const size_t count = ByteReader(bytes).u16leAt(4);
    IcoImage best;
    for (size_t i = 0; i < count; ++i) {
        IcoImage image;
        if (!icoimage(bytes, i, image)) continue;
        const auto area = checkedsize({static_cast<int64_t>(image.width), static_cast<int64_t>(image.height)});
        const uint64_t bestarea = best.width * best.height;
        if (area && (*area > bestarea || (*area == bestarea && image.bits > best.bits))) best = image;
    }
    if (platformpicturesizerefused(best.width, best.height)) return std::nullopt;
    if (best.png) {
        const ByteArray png(best.data.begin(), best.data.end());
        if (!ispngfile(png)) return std::nullopt;
        return platformdecodepng(png);
    }
    return icobitmap(best);
}

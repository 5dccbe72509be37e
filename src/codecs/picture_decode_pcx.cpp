// ZSoft PC Paintbrush (PCX) files: a 128-byte header with a 16-colour
// palette, run-length rows of one or more planes, and for 256-colour
// pictures a palette of 769 bytes (a byte 12, then 256 RGB triples) at the
// end of the file.
//
// A reader of our own: Debian has no maintained library for PCX (the image
// libraries that read it are whole toolkits), and the format is small
// enough to read here with the checked byte arithmetic of the other
// readers.

#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/picture_decode_classic.h"
#include "codecs/picture_decode_colour.h"
#include "codecs/picture_decode_pixels.h"
#include "tools/checked.h"

namespace {

constexpr size_t kPcxHeader = 128;
constexpr size_t kPcxVgaPalette = 769;

struct PcxHeader {
    uint32_t version = 0, encoding = 0, bits = 0, planes = 0, bytesperline = 0, paletteinfo = 0;
    int64_t width = 0, height = 0;
};

PcxHeader pcxheader(const ByteArray& bytes)
{
    ByteReader r(bytes);
    PcxHeader h;
    r.skip(1);
    h.version = r.u8();
    h.encoding = r.u8();
    h.bits = r.u8();
    const int64_t xmin = r.u16le(), ymin = r.u16le(), xmax = r.u16le(), ymax = r.u16le();
    h.width = xmax - xmin + 1;
    h.height = ymax - ymin + 1;
    r.seek(65);
    h.planes = r.u8();
    h.bytesperline = r.u16le();
    h.paletteinfo = r.u16le();
    return h;
}

// The layouts PC Paintbrush and the programs after it write: 1, 2, 4 or 8
// bits in one plane, one bit in 2 to 4 planes (EGA), 8 bits in 3 or 4
// planes (RGB and RGB with alpha).
bool pcxlayout(const PcxHeader& h)
{
    if (h.planes == 1) return h.bits == 1 || h.bits == 2 || h.bits == 4 || h.bits == 8;
    if (h.bits == 1) return h.planes <= 4;
    return h.bits == 8 && (h.planes == 3 || h.planes == 4);
}

// Run-length bytes: a byte with the two top bits set counts (its low six
// bits) copies of the next byte; any other byte stands for itself. Runs
// may go on into the next row, as many writers let them. False when the
// data ends before out is full.
bool pcxunrle(std::span<const uint8_t> in, uint8_t* out, uint64_t length)
{
    size_t at = 0;
    uint64_t o = 0;
    while (o < length) {
        if (at >= in.size()) return false;
        const uint8_t b = in[at++];
        if ((b & 0xC0) != 0xC0) {
            out[o++] = b;
            continue;
        }
        if (at >= in.size()) return false;
        const uint64_t count = std::min<uint64_t>(b & 0x3F, length - o);
        std::memset(out + o, in[at++], static_cast<size_t>(count));
        o += count;
    }
    return true;
}

// The colours of an indexed picture: the 256 at the end of the file for 8
// bits (a grey ramp when they are missing and the header says the picture
// is grey; empty, for a cut file, when it does not), else the header's 16.
std::vector<uint32_t> pcxpalette(const ByteArray& bytes, const PcxHeader& h)
{
    std::vector<uint32_t> palette(256, 0);
    if (h.bits == 8) {
        const bool present = bytes.size() >= kPcxHeader + kPcxVgaPalette && bytes[bytes.size() - kPcxVgaPalette] == 12;
        if (!present && h.paletteinfo != 2) return {};
        for (uint32_t i = 0; i < 256; ++i) {
            if (!present) {
                palette[i] = i * 0x010101u;
                continue;
            }
            const uint8_t* p = bytes.data() + bytes.size() - kPcxVgaPalette + 1 + 3 * i;
            palette[i] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        }
    } else if (h.bits == 1 && h.planes == 1) {
        palette[1] = 0xFFFFFF;  // black and white: the header's colours are not used
    } else {
        for (uint32_t i = 0; i < 16; ++i) {
            const uint8_t* p = bytes.data() + 16 + 3 * i;
            palette[i] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        }
    }
    return palette;
}

// One row of an indexed picture: packed pixels of one plane, or one bit of
// each pixel's index from each plane (plane 0 the lowest bit).
void pcxindexedrow(const uint8_t* row, const PcxHeader& h, const std::vector<uint32_t>& palette, uint32_t* out)
{
    const auto width = static_cast<size_t>(h.width);
    for (size_t x = 0; x < width; ++x) {
        uint32_t index = 0;
        if (h.planes == 1) {
            const size_t perbyte = 8 / h.bits;
            const unsigned shift = 8 - h.bits * static_cast<unsigned>(x % perbyte + 1);
            index = (row[x / perbyte] >> shift) & ((1u << h.bits) - 1);
        } else {
            for (uint32_t p = 0; p < h.planes; ++p)
                index |= ((row[p * h.bytesperline + x / 8] >> (7 - x % 8)) & 1u) << p;
        }
        out[x] = 0xFF000000u | palette[index];
    }
}

}  // namespace

bool ispcxfile(const ByteArray& bytes)
{
    if (bytes.size() < kPcxHeader || bytes[0] != 0x0A) return false;
    const PcxHeader h = pcxheader(bytes);
    const bool version = h.version == 0 || h.version == 2 || h.version == 3 || h.version == 4 || h.version == 5;
    return version && h.encoding <= 1 && pcxlayout(h) && h.width > 0 && h.height > 0 &&
           uint64_t{h.bytesperline} * 8 >= static_cast<uint64_t>(h.width) * h.bits;
}

std::optional<PlatformPicture> platformdecodepcx(const ByteArray& bytes)
{
    if (!ispcxfile(bytes)) return std::nullopt;
    const PcxHeader h = pcxheader(bytes);
    if (platformpicturesizerefused(static_cast<uint64_t>(h.width), static_cast<uint64_t>(h.height)))
        return std::nullopt;
    const uint64_t rowbytes = uint64_t{h.bytesperline} * h.planes;
    const std::span<const uint8_t> data = std::span<const uint8_t>(bytes).subspan(kPcxHeader);
    // A run of two bytes gives at most 63, a plain byte one.
    const uint64_t most = h.encoding == 1 ? uint64_t{data.size()} * 32 : data.size();
    const auto total = checkedsize({static_cast<int64_t>(rowbytes), h.height}, most);
    if (!total) return std::nullopt;
    ByteArray stored(static_cast<size_t>(*total));
    if (h.encoding == 1) {
        if (!pcxunrle(data, stored.data(), *total)) return std::nullopt;
    } else {
        std::memcpy(stored.data(), data.data(), stored.size());
    }
    PlatformPicture picture;
    picture.Width = h.width;
    picture.Height = h.height;
    allocatepixels(picture);
    const auto width = static_cast<size_t>(h.width);
    const bool rgb = h.bits == 8 && h.planes >= 3;
    const std::vector<uint32_t> palette = rgb ? std::vector<uint32_t>{} : pcxpalette(bytes, h);
    if (!rgb && palette.empty()) return std::nullopt;
    for (size_t y = 0; y < static_cast<size_t>(h.height); ++y) {
        const uint8_t* row = stored.data() + y * rowbytes;
        uint32_t* out = picture.Pixels.data() + y * width;
        if (!rgb) {
            pcxindexedrow(row, h, palette, out);
            continue;
        }
        const uint8_t* alpha = h.planes == 4 ? row + 3 * h.bytesperline : nullptr;
        for (size_t x = 0; x < width; ++x) {
            out[x] = premultipliedword(row[x], row[h.bytesperline + x], row[2 * h.bytesperline + x],
                                       alpha != nullptr ? alpha[x] : 255);
        }
    }
    return picture;
}

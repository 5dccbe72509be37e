// Sun raster files: a 32-byte big-endian header (magic 0x59A66A95, size,
// depth, data length, type, colour map type and length), the colour map
// (all reds, then all greens, then all blues), then rows padded to 16 bits,
// plain or run-length.
//
// A reader of our own: Debian has no maintained library for Sun raster
// files, and the format is small enough to read here with the checked
// byte arithmetic of the other readers.

#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/picture_decode_classic.h"
#include "codecs/picture_decode_colour.h"
#include "codecs/picture_decode_pixels.h"
#include "tools/checked.h"

namespace {

constexpr uint32_t kSunOld = 0, kSunStandard = 1, kSunEncoded = 2, kSunRgb = 3;

struct SunHeader {
    uint32_t width = 0, height = 0, depth = 0, length = 0, type = 0, maptype = 0, maplength = 0;
};

// Run-length bytes: 0x80 followed by 0 is one 0x80; 0x80, n, v is n + 1
// copies of v; any other byte stands for itself. False when the data ends
// before out is full.
bool sununrle(std::span<const uint8_t> in, uint8_t* out, uint64_t length)
{
    size_t at = 0;
    uint64_t o = 0;
    while (o < length) {
        if (at >= in.size()) return false;
        const uint8_t b = in[at++];
        if (b != 0x80) {
            out[o++] = b;
            continue;
        }
        if (at >= in.size()) return false;
        const uint32_t n = in[at++];
        if (n == 0) {
            out[o++] = 0x80;
            continue;
        }
        if (at >= in.size()) return false;
        const uint64_t count = std::min<uint64_t>(n + 1, length - o);
        std::memset(out + o, in[at++], static_cast<size_t>(count));
        o += count;
    }
    return true;
}

// The colour map of up to 256 entries. Without a map, 1-bit pictures are
// black ink on white (1 black) and 8-bit ones grey.
std::vector<uint32_t> sunpalette(std::span<const uint8_t> map, uint32_t depth)
{
    const size_t count = std::min<size_t>(map.size() / 3, 256);
    if (count == 0) {
        std::vector<uint32_t> palette(256, 0);
        for (uint32_t i = 0; i < 256; ++i) palette[i] = depth == 1 ? (i == 0 ? 0xFFFFFFu : 0) : i * 0x010101u;
        return palette;
    }
    std::vector<uint32_t> palette(count);
    const size_t planes = map.size() / 3;
    for (size_t i = 0; i < count; ++i) {
        palette[i] = (uint32_t{map[i]} << 16) | (uint32_t{map[planes + i]} << 8) | map[2 * planes + i];
    }
    return palette;
}

// One row; false for an index past the colour map.
bool sunrow(const uint8_t* row, const SunHeader& h, const std::vector<uint32_t>& palette, bool alpha, uint32_t* out)
{
    const bool rgb = h.type == kSunRgb;
    for (uint32_t x = 0; x < h.width; ++x) {
        switch (h.depth) {
        case 1:
        case 8: {
            const uint32_t index = h.depth == 1 ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x];
            if (index >= palette.size()) return false;
            out[x] = 0xFF000000u | palette[index];
            break;
        }
        case 24: {
            const uint8_t* p = row + 3 * x;
            out[x] = rgb ? premultipliedword(p[0], p[1], p[2], 255) : premultipliedword(p[2], p[1], p[0], 255);
            break;
        }
        default: {  // 32 bits: alpha first, then blue, green, red (red first in RGB files)
            const uint8_t* p = row + 4 * x;
            const uint32_t a = alpha ? p[0] : 255;
            out[x] = rgb ? premultipliedword(p[1], p[2], p[3], a) : premultipliedword(p[3], p[2], p[1], a);
        }
        }
    }
    return true;
}

}  // namespace

bool issunfile(const ByteArray& bytes)
{
    return bytes.size() >= 4 && bytes[0] == 0x59 && bytes[1] == 0xA6 && bytes[2] == 0x6A && bytes[3] == 0x95;
}

std::optional<PlatformPicture> platformdecodesun(const ByteArray& bytes)
{
    ByteReader r(bytes);
    r.skip(4);
    SunHeader h;
    h.width = r.u32be();
    h.height = r.u32be();
    h.depth = r.u32be();
    h.length = r.u32be();
    h.type = r.u32be();
    h.maptype = r.u32be();
    h.maplength = r.u32be();
    if (!r.ok() || !issunfile(bytes) || h.maptype > 2) return std::nullopt;
    if (h.type != kSunOld && h.type != kSunStandard && h.type != kSunEncoded && h.type != kSunRgb) return std::nullopt;
    if (h.depth != 1 && h.depth != 8 && h.depth != 24 && h.depth != 32) return std::nullopt;
    if (platformpicturesizerefused(h.width, h.height)) return std::nullopt;
    const std::span<const uint8_t> map = r.bytes(h.maplength);
    if (!r.ok()) return std::nullopt;
    const std::span<const uint8_t> data = std::span<const uint8_t>(bytes).subspan(r.position());
    const uint64_t rowbytes = (uint64_t{h.width} * h.depth + 15) / 16 * 2;
    // Three bytes of a run give at most 256.
    const uint64_t most = h.type == kSunEncoded ? uint64_t{data.size()} * 86 : data.size();
    const auto total = checkedsize({static_cast<int64_t>(rowbytes), h.height}, most);
    if (!total) return std::nullopt;
    ByteArray unpacked;
    const uint8_t* rows = data.data();
    if (h.type == kSunEncoded) {
        unpacked.resize(static_cast<size_t>(*total));
        if (!sununrle(data, unpacked.data(), *total)) return std::nullopt;
        rows = unpacked.data();
    }
    const std::vector<uint32_t> palette = sunpalette(h.maptype == 1 ? map : std::span<const uint8_t>{}, h.depth);
    PlatformPicture picture;
    picture.Width = h.width;
    picture.Height = h.height;
    allocatepixels(picture);
    // The first byte of a 32-bit pixel was a pad byte once and is alpha
    // in the files of today's programs; where it is 0 everywhere it is
    // the pad byte, and the picture opaque.
    bool alpha = false;
    for (uint64_t y = 0; y < h.height && h.depth == 32 && !alpha; ++y) {
        for (uint64_t x = 0; x < h.width && !alpha; ++x) alpha = rows[y * rowbytes + 4 * x] != 0;
    }
    for (uint64_t y = 0; y < h.height; ++y) {
        if (!sunrow(rows + y * rowbytes, h, palette, alpha, picture.Pixels.data() + y * h.width)) return std::nullopt;
    }
    return picture;
}

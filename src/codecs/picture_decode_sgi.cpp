// Silicon Graphics image files: a 512-byte big-endian header (magic 474,
// storage, bytes a sample, dimension, width, height, channels), then each
// channel's rows from the bottom, verbatim or run-length through a table
// of each row's offset and length.
//
// A reader of our own: Debian has no maintained library for SGI images,
// and the format is small enough to read here with the checked byte
// arithmetic of the other readers.

#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/picture_decode_classic.h"
#include "codecs/picture_decode_colour.h"
#include "codecs/picture_decode_pixels.h"
#include "tools/checked.h"
#include "tools/pixels.h"

namespace {

constexpr size_t kSgiHeader = 512;

struct SgiHeader {
    uint32_t storage = 0, bpc = 0, dimension = 0, width = 0, height = 0, channels = 0, colourmap = 0;
};

// One run-length row of 8 or 16-bit units: a unit n, then (n & 127) units
// as they are (n >= 128) or one unit repeated n & 127 times; 0 ends the
// row. False when the row runs past its data or comes out short.
bool sgiunrle(std::span<const uint8_t> in, uint32_t bpc, uint16_t* out, uint32_t width)
{
    size_t at = 0;
    uint32_t o = 0;
    auto unit = [&]() {
        const uint32_t v = bpc == 1 ? in[at] : (uint32_t{in[at]} << 8) | in[at + 1];
        at += bpc;
        return static_cast<uint16_t>(v);
    };
    while (o < width) {
        if (bpc > in.size() - at) return false;
        const uint32_t n = unit(), count = n & 127;
        if (count == 0) return false;
        if (count > width - o) return false;
        if ((n & 128) != 0) {
            if (uint64_t{count} * bpc > in.size() - at) return false;
            for (uint32_t k = 0; k < count; ++k) out[o++] = unit();
        } else {
            if (bpc > in.size() - at) return false;
            const uint16_t v = unit();
            for (uint32_t k = 0; k < count; ++k) out[o++] = v;
        }
    }
    return true;
}

// One row of one channel as 16-bit values (8-bit samples as they are).
bool sgirow(const ByteArray& bytes, const SgiHeader& h, uint64_t y, uint64_t c, uint16_t* out)
{
    ByteReader r(bytes);
    const uint64_t rowbytes = uint64_t{h.width} * h.bpc;
    if (h.storage == 0) {
        const uint64_t at = kSgiHeader + (c * h.height + y) * rowbytes;
        if (at > bytes.size() || rowbytes > bytes.size() - at) return false;
        const uint8_t* p = bytes.data() + at;
        for (uint32_t x = 0; x < h.width; ++x) out[x] = h.bpc == 1 ? p[x] : static_cast<uint16_t>(loadbe16(p + 2 * x));
        return true;
    }
    const uint64_t entry = c * h.height + y, rows = uint64_t{h.height} * h.channels;
    const uint64_t offset = r.u32beAt(kSgiHeader + 4 * entry), length = r.u32beAt(kSgiHeader + 4 * (rows + entry));
    if (!r.ok() || offset > bytes.size() || length > bytes.size() - offset) return false;
    return sgiunrle(std::span<const uint8_t>(bytes).subspan(static_cast<size_t>(offset), static_cast<size_t>(length)),
                    h.bpc, out, h.width);
}

}  // namespace

bool issgifile(const ByteArray& bytes) { return bytes.size() >= 2 && bytes[0] == 0x01 && bytes[1] == 0xDA; }

std::optional<PlatformPicture> platformdecodesgi(const ByteArray& bytes)
{
    ByteReader r(bytes);
    r.skip(2);
    SgiHeader h;
    h.storage = r.u8();
    h.bpc = r.u8();
    h.dimension = r.u16be();
    h.width = r.u16be();
    h.height = r.u16be();
    h.channels = r.u16be();
    h.colourmap = r.u32beAt(104);
    if (!r.ok() || !issgifile(bytes) || bytes.size() < kSgiHeader || h.storage > 1) return std::nullopt;
    if ((h.bpc != 1 && h.bpc != 2) || h.dimension < 1 || h.dimension > 3 || h.colourmap != 0) return std::nullopt;
    if (h.dimension == 1) h.height = 1;
    if (h.dimension < 3) h.channels = 1;
    if (h.channels == 0 || platformpicturesizerefused(h.width, h.height)) return std::nullopt;
    // Verbatim rows must all be in the file; run-length rows take at least
    // two bytes for every 127 samples of each of the first four channels.
    const uint64_t used = std::min<uint32_t>(h.channels, 4);
    const uint64_t samples = uint64_t{h.width} * h.height * used;
    const uint64_t data = bytes.size() - kSgiHeader;
    if (h.storage == 0 ? samples * h.bpc > data : samples > data / 2 * 127 + 127) return std::nullopt;
    PlatformPicture picture;
    picture.Width = h.width;
    picture.Height = h.height;
    allocatepixels(picture);
    std::vector<uint16_t> rows(static_cast<size_t>(used * h.width));
    for (uint64_t y = 0; y < h.height; ++y) {
        for (uint64_t c = 0; c < used; ++c) {
            if (!sgirow(bytes, h, y, c, rows.data() + c * h.width)) return std::nullopt;
        }
        uint32_t* out = picture.Pixels.data() + (h.height - 1 - y) * h.width;
        for (uint64_t x = 0; x < h.width; ++x) {
            uint32_t v[4];
            for (uint64_t c = 0; c < used; ++c)
                v[c] = h.bpc == 1 ? rows[c * h.width + x] : narrow16(rows[c * h.width + x]);
            switch (used) {
            case 1: out[x] = 0xFF000000u | (v[0] * 0x010101u); break;
            case 2: out[x] = premultipliedword(v[0], v[0], v[0], v[1]); break;
            case 3: out[x] = premultipliedword(v[0], v[1], v[2], 255); break;
            default: out[x] = premultipliedword(v[0], v[1], v[2], v[3]);
            }
        }
    }
    return picture;
}

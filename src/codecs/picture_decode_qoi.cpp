// The Quite OK Image format: a 14-byte header ("qoif", width, height,
// channels, colour space), a stream of one to five-byte operations, and
// an end of seven 0 bytes and a 1.
//
// A reader of our own: Debian 12 has no library for QOI, and its decoder
// is a page of code.

#include <algorithm>
#include <cstring>

#include "codecs/picture_decode_classic.h"
#include "codecs/picture_decode_colour.h"
#include "codecs/picture_decode_pixels.h"
#include "tools/checked.h"

namespace {

constexpr size_t kQoiHeader = 14;

// A pixel of the stream, in straight colour.
struct QoiPixel {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    unsigned hash() const { return (r * 3u + g * 5u + b * 7u + a * 11u) % 64u; }
};

// Decodes the operations into count pixels; false when the stream ends
// before the picture is full.
bool qoidecode(std::span<const uint8_t> in, uint32_t* out, uint64_t count)
{
    QoiPixel seen[64];
    QoiPixel p;
    size_t at = 0;
    uint64_t done = 0;
    auto need = [&](size_t n) { return n <= in.size() - at; };
    while (done < count) {
        if (!need(1)) return false;
        const uint8_t op = in[at++];
        uint64_t run = 1;
        if (op == 0xFE || op == 0xFF) {  // RGB, RGBA
            const size_t n = op == 0xFE ? 3 : 4;
            if (!need(n)) return false;
            p.r = in[at];
            p.g = in[at + 1];
            p.b = in[at + 2];
            if (n == 4) p.a = in[at + 3];
            at += n;
        } else if ((op & 0xC0) == 0x00) {  // index into the colours seen
            p = seen[op & 63];
        } else if ((op & 0xC0) == 0x40) {  // small differences, -2..1 each
            p.r = static_cast<uint8_t>(p.r + ((op >> 4) & 3) - 2);
            p.g = static_cast<uint8_t>(p.g + ((op >> 2) & 3) - 2);
            p.b = static_cast<uint8_t>(p.b + (op & 3) - 2);
        } else if ((op & 0xC0) == 0x80) {  // luma: green -32..31, red and blue relative to it -8..7
            if (!need(1)) return false;
            const int dg = (op & 63) - 32, next = in[at++];
            p.r = static_cast<uint8_t>(p.r + dg - 8 + (next >> 4));
            p.g = static_cast<uint8_t>(p.g + dg);
            p.b = static_cast<uint8_t>(p.b + dg - 8 + (next & 15));
        } else {  // the same pixel 1 to 62 times
            run = std::min<uint64_t>((op & 63) + 1, count - done);
        }
        seen[p.hash()] = p;
        const uint32_t word = premultipliedword(p.r, p.g, p.b, p.a);
        for (uint64_t k = 0; k < run; ++k) out[done + k] = word;
        done += run;
    }
    return true;
}

}  // namespace

bool isqoifile(const ByteArray& bytes) { return bytes.size() >= 4 && std::memcmp(bytes.data(), "qoif", 4) == 0; }

std::optional<PlatformPicture> platformdecodeqoi(const ByteArray& bytes)
{
    ByteReader r(bytes);
    r.skip(4);
    const uint32_t width = r.u32be(), height = r.u32be(), channels = r.u8(), colourspace = r.u8();
    if (!r.ok() || !isqoifile(bytes) || (channels != 3 && channels != 4) || colourspace > 1) return std::nullopt;
    if (platformpicturesizerefused(width, height)) return std::nullopt;
    // One byte of the stream gives at most 62 pixels.
    const std::span<const uint8_t> stream = std::span<const uint8_t>(bytes).subspan(kQoiHeader);
    if (uint64_t{width} * height > uint64_t{stream.size()} * 62) return std::nullopt;
    PlatformPicture picture;
    picture.Width = width;
    picture.Height = height;
    allocatepixels(picture);
    if (!qoidecode(stream, picture.Pixels.data(), picture.Pixels.size())) return std::nullopt;
    return picture;
}

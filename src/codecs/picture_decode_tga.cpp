// Truevision Targa files: an 18-byte header, an identification text, a
// colour map, then the pixels, uncompressed or run-length, and (in version
// 2 files) a footer ending in "TRUEVISION-XFILE.".
//
// A reader of our own: Debian has no maintained library for Targa (the
// image libraries that read it are whole toolkits), and the format is
// small enough to read here with the checked byte arithmetic of the other
// readers.

#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/picture_decode_classic.h"
#include "codecs/picture_decode_colour.h"
#include "codecs/picture_decode_pixels.h"
#include "tools/checked.h"

namespace {

constexpr size_t kTgaHeader = 18;
constexpr size_t kTgaFooter = 26;

struct TgaHeader {
    uint32_t idlength = 0, maptype = 0, type = 0;
    uint32_t mapfirst = 0, maplength = 0, mapbits = 0;
    uint32_t width = 0, height = 0, bits = 0, descriptor = 0;
    bool rle() const { return type >= 9; }
    uint32_t kind() const { return type & 7; }  // 1 colour-mapped, 2 true colour, 3 grey
    uint32_t alphabits() const { return descriptor & 15; }
    uint64_t mapbytes() const { return uint64_t{maplength} * ((mapbits + 7) / 8); }
    uint64_t datastart() const { return kTgaHeader + idlength + (maptype == 1 ? mapbytes() : 0); }
};

TgaHeader tgaheader(const ByteArray& bytes)
{
    ByteReader r(bytes);
    TgaHeader h;
    h.idlength = r.u8();
    h.maptype = r.u8();
    h.type = r.u8();
    h.mapfirst = r.u16le();
    h.maplength = r.u16le();
    h.mapbits = r.u8();
    r.skip(4);  // the picture's origin on the screen
    h.width = r.u16le();
    h.height = r.u16le();
    h.bits = r.u8();
    h.descriptor = r.u8();
    return h;
}

bool tgafooter(const ByteArray& bytes)
{
    return bytes.size() >= kTgaHeader + kTgaFooter &&
           std::memcmp(bytes.data() + bytes.size() - 18, "TRUEVISION-XFILE.", 18) == 0;
}

// Whether the header's fields make sense together: a known image type, a
// colour map exactly when the type needs one (a true-colour file may carry
// one it does not use), depths the type allows, no interleaving.
bool tgaheaderplausible(const TgaHeader& h)
{
    if (h.type != 1 && h.type != 2 && h.type != 3 && h.type != 9 && h.type != 10 && h.type != 11) return false;
    if (h.maptype > 1 || (h.kind() == 1 && h.maptype != 1)) return false;
    if (h.maptype == 1) {
        if (h.mapbits != 15 && h.mapbits != 16 && h.mapbits != 24 && h.mapbits != 32) return false;
        if (h.maplength == 0 || h.mapfirst + h.maplength > 65536) return false;
    }
    if ((h.descriptor & 0xC0) != 0 || h.alphabits() > 8) return false;
    switch (h.kind()) {
    case 1: return h.bits == 8 || h.bits == 16;
    case 2: return h.bits == 15 || h.bits == 16 || h.bits == 24 || h.bits == 32;
    default: return h.bits == 8 || h.bits == 16;  // grey, grey and alpha
    }
}

// A colour map entry or a true-colour pixel of 15, 16, 24 or 32 bits
// (little-endian: blue first) as a straight 0xAARRGGBB word; alpha is taken
// from the 16 and 32-bit forms only when alpha is used.
uint32_t tgacolour(const uint8_t* p, uint32_t bits, bool alpha)
{
    if (bits == 15 || bits == 16) {
        const uint32_t v = uint32_t{p[0]} | (uint32_t{p[1]} << 8);
        auto five = [](uint32_t c) { return (c << 3) | (c >> 2); };
        const uint32_t a = alpha && bits == 16 ? ((v & 0x8000) != 0 ? 255 : 0) : 255;
        return (a << 24) | (five((v >> 10) & 31) << 16) | (five((v >> 5) & 31) << 8) | five(v & 31);
    }
    const uint32_t a = alpha && bits == 32 ? p[3] : 255;
    return (a << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

// The colour map as straight words, or nothing when the file ends inside it.
bool tgamap(const ByteArray& bytes, const TgaHeader& h, std::vector<uint32_t>& map)
{
    if (h.maptype != 1 || h.kind() != 1) return true;
    const uint64_t at = kTgaHeader + h.idlength;
    const uint32_t size = (h.mapbits + 7) / 8;
    if (at + h.mapbytes() > bytes.size()) return false;
    map.resize(h.maplength);
    // 32-bit entries carry alpha; a map whose alphas are all 0 is opaque.
    bool anyalpha = false;
    for (uint32_t i = 0; i < h.maplength; ++i) anyalpha |= h.mapbits == 32 && bytes[at + i * size + 3] != 0;
    for (uint32_t i = 0; i < h.maplength; ++i) map[i] = tgacolour(bytes.data() + at + i * size, h.mapbits, anyalpha);
    return true;
}

// Unpacks run-length packets into count pixels of size bytes: a packet
// byte n, then one pixel repeated (n & 127) + 1 times (n >= 128) or
// (n & 127) + 1 pixels as they are. Packets may run on into the next row.
// False when the data ends before the picture is full.
bool tgaunrle(std::span<const uint8_t> in, uint8_t* out, uint64_t count, uint32_t size)
{
    size_t at = 0;
    uint64_t done = 0;
    while (done < count) {
        if (at >= in.size()) return false;
        const uint32_t n = in[at++];
        const uint64_t pixels = std::min<uint64_t>((n & 127) + 1, count - done);
        if ((n & 128) != 0) {
            if (size > in.size() - at) return false;
            for (uint64_t k = 0; k < pixels; ++k) std::memcpy(out + (done + k) * size, in.data() + at, size);
            at += size;
        } else {
            if (pixels * size > in.size() - at) return false;
            std::memcpy(out + done * size, in.data() + at, pixels * size);
            at += ((n & 127) + 1) * size;
            if (at > in.size()) at = in.size();
        }
        done += pixels;
    }
    return true;
}

// One stored pixel as a straight word; false for an index outside the map.
bool tgapixel(const TgaHeader& h, const std::vector<uint32_t>& map, const uint8_t* p, bool alpha, uint32_t& out)
{
    switch (h.kind()) {
    case 1: {
        const uint32_t index = h.bits == 8 ? p[0] : uint32_t{p[0]} | (uint32_t{p[1]} << 8);
        if (index < h.mapfirst || index - h.mapfirst >= map.size()) return false;
        out = map[index - h.mapfirst];
        return true;
    }
    case 2: out = tgacolour(p, h.bits, alpha); return true;
    default: {
        const uint32_t a = h.bits == 16 && alpha ? p[1] : 255;
        out = (a << 24) | (uint32_t{p[0]} * 0x010101u);
        return true;
    }
    }
}

}  // namespace

bool istgafile(const ByteArray& bytes)
{
    if (bytes.size() < kTgaHeader) return false;
    const TgaHeader h = tgaheader(bytes);
    if (!tgaheaderplausible(h) || h.width == 0 || h.height == 0) return false;
    if (h.datastart() > bytes.size()) return false;
    // Uncompressed pixels must all be in the file; a version 2 footer
    // vouches for a run-length file, which without one must at least hold
    // a packet for every 128 pixels.
    const uint64_t pixels = uint64_t{h.width} * h.height;
    const uint64_t size = (h.bits + 7) / 8;
    const uint64_t data = bytes.size() - h.datastart();
    if (!h.rle()) return pixels * size <= data;
    return tgafooter(bytes) || data >= (pixels + 127) / 128 * (1 + size);
}

std::optional<PlatformPicture> platformdecodetga(const ByteArray& bytes)
{
    if (!istgafile(bytes)) return std::nullopt;
    const TgaHeader h = tgaheader(bytes);
    if (platformpicturesizerefused(h.width, h.height)) return std::nullopt;  // 65535 x 65535 is above the limit
    std::vector<uint32_t> map;
    if (!tgamap(bytes, h, map)) return std::nullopt;
    const uint32_t size = (h.bits + 7) / 8;
    const uint64_t count = uint64_t{h.width} * h.height;
    const std::span<const uint8_t> data = std::span<const uint8_t>(bytes).subspan(static_cast<size_t>(h.datastart()));
    ByteArray stored;
    const uint8_t* pixels = data.data();
    if (h.rle()) {
        // A packet of 1 + size bytes gives at most 128 pixels.
        if (count > uint64_t{data.size()} / (1 + size) * 128 + 128) return std::nullopt;
        stored.resize(static_cast<size_t>(count * size));
        if (!tgaunrle(data, stored.data(), count, size)) return std::nullopt;
        pixels = stored.data();
    }
    // The fourth byte of 32-bit pixels is alpha, also where the descriptor
    // names no alpha bits (netpbm writes its alpha so); 16-bit pixels have
    // an alpha bit, and grey ones an alpha byte, only when the descriptor
    // names it. A picture whose alpha is 0 everywhere was written with
    // the byte unused, and is opaque.
    bool alpha = h.bits == 32 || (h.bits == 16 && h.alphabits() > 0);
    if (alpha) {
        bool any = false;
        for (uint64_t i = 0; i < count && !any; ++i) {
            const uint8_t* p = pixels + i * size;
            any = h.kind() == 3 ? p[1] != 0 : h.bits == 32 ? p[3] != 0 : (p[1] & 0x80) != 0;
        }
        alpha = any;
    }
    if (h.kind() == 1) alpha = false;  // the map carries the alpha of colour-mapped pictures
    PlatformPicture picture;
    picture.Width = h.width;
    picture.Height = h.height;
    allocatepixels(picture);
    const bool fromtop = (h.descriptor & 0x20) != 0, fromright = (h.descriptor & 0x10) != 0;
    for (uint64_t y = 0; y < h.height; ++y) {
        uint32_t* out = picture.Pixels.data() + (fromtop ? y : h.height - 1 - y) * h.width;
        const uint8_t* row = pixels + y * h.width * size;
        for (uint64_t x = 0; x < h.width; ++x) {
            uint32_t word = 0;
            if (!tgapixel(h, map, row + x * size, alpha, word)) return std::nullopt;
            out[fromright ? h.width - 1 - x : x] =
                premultipliedword((word >> 16) & 255, (word >> 8) & 255, word & 255, word >> 24);
        }
    }
    return picture;
}

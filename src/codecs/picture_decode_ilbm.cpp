// Amiga IFF pictures: a FORM of chunks (four-letter name, big-endian
// length, data padded to an even length). ILBM stores each row as bit
// planes, PBM as one byte a pixel. BMHD gives the size, the number of
// planes, the mask and the compression (none or ByteRun1, which is
// PackBits); CMAP the colours; CAMG the Amiga display mode, whose
// Hold-And-Modify and Extra Half-Brite bits change what the planes mean;
// BODY the rows.
//
// A reader of our own: Debian has no maintained library for IFF pictures
// (netpbm's converter is a program, not a library), and the format is
// small enough to read here with the checked byte arithmetic of the other
// readers.

#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/packbits.h"
#include "codecs/picture_decode_classic.h"
#include "codecs/picture_decode_colour.h"
#include "codecs/picture_decode_pixels.h"
#include "tools/checked.h"

namespace {

constexpr uint32_t kIlbmHam = 0x800, kIlbmHalfBrite = 0x80;
constexpr uint32_t kIlbmMaskPlane = 1;

struct IlbmPicture {
    bool chunky = false;  // PBM: one byte a pixel
    uint32_t width = 0, height = 0, planes = 0, masking = 0, compression = 0, camg = 0;
    uint32_t xaspect = 0, yaspect = 0;
    bool header = false;
    std::span<const uint8_t> cmap, body;
};

// Walks the chunks of the FORM (cut at the file's end) and keeps the ones
// the picture needs. False without a header or a body.
bool ilbmchunks(const ByteArray& bytes, IlbmPicture& p)
{
    ByteReader r(bytes);
    const uint64_t formend = std::min<uint64_t>(uint64_t{r.u32beAt(4)} + 8, bytes.size());
    p.chunky = std::memcmp(bytes.data() + 8, "PBM ", 4) == 0;
    uint64_t at = 12;
    while (at + 8 <= formend) {
        const uint8_t* id = bytes.data() + at;
        const uint64_t length = r.u32beAt(at + 4), start = at + 8;
        const uint64_t kept = std::min(length, formend - start);
        const std::span<const uint8_t> data =
            std::span<const uint8_t>(bytes).subspan(static_cast<size_t>(start), static_cast<size_t>(kept));
        if (std::memcmp(id, "BMHD", 4) == 0 && kept >= 20) {
            ByteReader h(data);
            p.width = h.u16be();
            p.height = h.u16be();
            h.skip(4);
            p.planes = h.u8();
            p.masking = h.u8();
            p.compression = h.u8();
            h.skip(3);  // a pad byte, the transparent colour
            p.xaspect = h.u8();
            p.yaspect = h.u8();
            p.header = true;
        } else if (std::memcmp(id, "CMAP", 4) == 0) {
            p.cmap = data;
        } else if (std::memcmp(id, "CAMG", 4) == 0 && kept >= 4) {
            p.camg = ByteReader(data).u32be();
        } else if (std::memcmp(id, "BODY", 4) == 0) {
            p.body = data;
            break;
        }
        at = start + length + (length & 1);
    }
    return p.header && !p.body.empty();
}

// The colour map, up to 256 entries. Maps of old programs hold 4 bits a
// colour in the high nibble (0xF0 for full): when every low nibble is 0
// they are widened to 8 bits. Extra Half-Brite adds 32 entries at half
// the brightness of the first 32. Without a map, the indices are greys.
std::vector<uint32_t> ilbmpalette(const IlbmPicture& p, bool halfbrite)
{
    const size_t count = std::min<size_t>(p.cmap.size() / 3, 256);
    std::vector<uint32_t> palette(256, 0);
    if (count == 0) {
        const uint32_t top = p.planes >= 8 ? 255 : (1u << p.planes) - 1;
        for (uint32_t i = 0; i <= top && i < 256; ++i) palette[i] = (i * 255 / std::max(top, 1u)) * 0x010101u;
        return palette;
    }
    bool fournibble = true;
    for (size_t i = 0; i < count * 3; ++i) fournibble &= (p.cmap[i] & 15) == 0;
    for (size_t i = 0; i < count; ++i) {
        uint32_t c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = fournibble ? p.cmap[3 * i + k] | (p.cmap[3 * i + k] >> 4) : p.cmap[3 * i + k];
        palette[i] = (c[0] << 16) | (c[1] << 8) | c[2];
    }
    if (halfbrite) {
        for (size_t i = 0; i < 32; ++i) palette[32 + i] = (palette[i] >> 1) & 0x7F7F7F;
    }
    return palette;
}

// Hold-And-Modify: the top two bits of each value choose between a map
// entry (00) and the previous pixel with its blue (01), red (10) or green
// (11) changed by the low bits. Each row starts from the map's first
// entry. The low bits (4 in HAM6, 6 in HAM8) replace the upper bits of
// the component and keep its lower ones, as the AGA chips do (and netpbm
// reads it); with the 12-bit colours of the older machines, whose two
// nibbles are equal, a HAM6 step lands within 15 of the older display.
void ilbmham(const uint32_t* values, uint32_t width, uint32_t planes, const std::vector<uint32_t>& palette,
             uint32_t* out)
{
    const uint32_t low = planes - 2, mask = (1u << low) - 1;
    auto modify = [low](uint32_t component, uint32_t v) {
        return (v << (8 - low)) | (component & ((1u << (8 - low)) - 1));
    };
    uint32_t colour = palette[0];
    for (uint32_t x = 0; x < width; ++x) {
        const uint32_t v = values[x] & ((1u << planes) - 1), data = v & mask;
        const uint32_t r = (colour >> 16) & 255, g = (colour >> 8) & 255, b = colour & 255;
        switch (v >> low) {
        case 0: colour = palette[data]; break;
        case 1: colour = (colour & 0xFFFF00) | modify(b, data); break;
        case 2: colour = (colour & 0x00FFFF) | (modify(r, data) << 16); break;
        default: colour = (colour & 0xFF00FF) | (modify(g, data) << 8);
        }
        out[x] = 0xFF000000u | colour;
    }
}

// The values of one row: for ILBM one bit a plane (plane 0 the lowest
// bit), for PBM the bytes themselves. Returns the mask plane's row, or
// null without one.
const uint8_t* ilbmvalues(const IlbmPicture& p, const uint8_t* row, uint64_t planebytes, uint32_t* values)
{
    if (p.chunky) {
        for (uint32_t x = 0; x < p.width; ++x) values[x] = row[x];
        return nullptr;
    }
    std::fill(values, values + p.width, 0u);
    for (uint32_t plane = 0; plane < p.planes; ++plane) {
        const uint8_t* bits = row + plane * planebytes;
        for (uint32_t x = 0; x < p.width; ++x) values[x] |= ((bits[x / 8] >> (7 - x % 8)) & 1u) << plane;
    }
    return p.masking == kIlbmMaskPlane ? row + p.planes * planebytes : nullptr;
}

void ilbmrow(const IlbmPicture& p, const uint32_t* values, const std::vector<uint32_t>& palette, uint32_t* out)
{
    if (p.planes == 24 || p.planes == 32) {
        for (uint32_t x = 0; x < p.width; ++x) {
            const uint32_t v = values[x];
            out[x] = (p.planes == 32 ? v & 0xFF000000u : 0xFF000000u) | ((v & 0xFF) << 16) | (v & 0xFF00) |
                     ((v >> 16) & 0xFF);
        }
    } else if ((p.camg & kIlbmHam) != 0 && (p.planes == 6 || p.planes == 8)) {
        ilbmham(values, p.width, p.planes, palette, out);
    } else {
        for (uint32_t x = 0; x < p.width; ++x) out[x] = 0xFF000000u | palette[values[x] & 255];
    }
}

}  // namespace

bool isilbmfile(const ByteArray& bytes)
{
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "FORM", 4) == 0 &&
           (std::memcmp(bytes.data() + 8, "ILBM", 4) == 0 || std::memcmp(bytes.data() + 8, "PBM ", 4) == 0);
}

std::optional<PlatformPicture> platformdecodeilbm(const ByteArray& bytes)
{
    IlbmPicture p;
    if (!isilbmfile(bytes) || !ilbmchunks(bytes, p) || p.compression > 1) return std::nullopt;
    const bool planesok =
        p.chunky ? p.planes == 8 : (p.planes >= 1 && p.planes <= 8) || p.planes == 24 || p.planes == 32;
    if (!planesok || platformpicturesizerefused(p.width, p.height)) return std::nullopt;
    // ILBM rows hold each plane padded to 16 bits, and the mask plane
    // after them; PBM rows one byte a pixel, padded to an even length.
    const uint64_t planebytes = p.chunky ? (uint64_t{p.width} + 1) / 2 * 2 : (uint64_t{p.width} + 15) / 16 * 2;
    const uint64_t rowplanes = p.chunky ? 1 : p.planes + (p.masking == kIlbmMaskPlane ? 1 : 0);
    // A ByteRun1 run of two bytes gives at most 128.
    const uint64_t most = p.compression == 1 ? uint64_t{p.body.size()} * 64 : p.body.size();
    const auto total = checkedsize({static_cast<int64_t>(planebytes * rowplanes), p.height}, most);
    if (!total) return std::nullopt;
    ByteArray rows(static_cast<size_t>(*total));
    if (p.compression == 1) {
        size_t at = 0;
        if (!unpackbitsrow(p.body, at, rows.data(), rows.size(), true)) return std::nullopt;
    } else {
        std::memcpy(rows.data(), p.body.data(), rows.size());
    }
    const bool halfbrite = !p.chunky && p.planes == 6 && (p.camg & kIlbmHam) == 0 &&
                           ((p.camg & kIlbmHalfBrite) != 0 || p.cmap.size() / 3 == 32);
    const std::vector<uint32_t> palette = ilbmpalette(p, halfbrite);
    PlatformPicture picture;
    picture.Width = p.width;
    picture.Height = p.height;
    allocatepixels(picture);
    std::vector<uint32_t> values(p.width);
    for (uint64_t y = 0; y < p.height; ++y) {
        uint32_t* out = picture.Pixels.data() + y * p.width;
        const uint8_t* mask = ilbmvalues(p, rows.data() + y * planebytes * rowplanes, planebytes, values.data());
        ilbmrow(p, values.data(), palette, out);
        for (uint32_t x = 0; x < p.width; ++x) {
            const uint32_t word = mask != nullptr && ((mask[x / 8] >> (7 - x % 8)) & 1) == 0 ? 0 : out[x];
            out[x] = premultipliedword((word >> 16) & 255, (word >> 8) & 255, word & 255, word >> 24);
        }
    }
    return picture;
}

IlbmZoom ilbmzoom(const ByteArray& bytes)
{
    IlbmPicture p;
    if (!isilbmfile(bytes) || !ilbmchunks(bytes, p) || p.xaspect == 0 || p.yaspect == 0) return {};
    const double wanted = static_cast<double>(p.xaspect) / p.yaspect;
    IlbmZoom closest;
    double closestError = 1e9;
    for (int64_t largest = 1; largest <= 6; ++largest) {
        IlbmZoom best;
        double bestError = 1e9;
        for (int64_t w = 1; w <= largest; ++w) {
            for (int64_t h = 1; h <= largest; ++h) {
                if (std::max(w, h) != largest) continue;
                const double ratio = static_cast<double>(w) / static_cast<double>(h) / wanted;
                const double error = std::max(ratio, 1 / ratio) - 1;
                if (error < bestError) {
                    bestError = error;
                    best = IlbmZoom{w, h};
                }
            }
        }
        if (bestError <= 0.1 + 1e-9) return best;
        if (bestError < closestError) {
            closestError = bestError;
            closest = best;
        }
    }
    return closest;
}

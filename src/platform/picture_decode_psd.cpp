// The composite picture of PSD and PSB files.
//
// A small reader of our own rather than a library: the composite is a
// plain planar picture (a header, three sections skipped by their lengths,
// then raw or run-length rows of each channel), Debian has no maintained
// library that reads it in every mode and depth (stb_image reads 8 and
// 16-bit RGB only), and ImageMagick's reader comes with the whole of
// ImageMagick. The layers are not read; Photoshop stores the composite of
// all of them after them.
//
// Photoshop stores the composite of a transparent picture blended over
// white; the blend is undone, so the colours come out premultiplied by the
// transparency: stored colour + alpha - full scale, at least 0.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/picture_decode_colour.h"
#include "platform/picture_decode_pixels.h"
#include "platform/picture_decode_readers.h"
#include "tools/checked.h"

namespace {

enum PsdMode : uint32_t {
    kBitmap = 0,
    kGrey = 1,
    kIndexed = 2,
    kRgb = 3,
    kCmyk = 4,
    kMultichannel = 7,
    kDuotone = 8,
    kLab = 9,
};

struct PsdHeader {
    bool big = false;  // PSB: larger sizes, 8-byte section lengths, 4-byte row lengths
    uint32_t channels = 0, height = 0, width = 0, depth = 0, mode = 0;
    ByteArray palette;              // indexed: 256 reds, 256 greens, 256 blues
    std::span<const uint8_t> icc;   // resource 1039
    int transparentindex = -1;      // indexed: resource 1047
    bool hascomposite = true;       // resource 1057 says whether the composite is real
};

// Reads the image resources this reader uses: the ICC profile, the
// transparent index of an indexed picture and the version information,
// whose flag tells a real composite from the blank one Photoshop writes
// when compatibility is turned off.
void readresources(std::span<const uint8_t> section, PsdHeader& h)
{
    ByteReader r(section);
    while (r.ok() && r.remaining() >= 12) {
        const uint32_t signature = r.u32be();
        const uint32_t id = r.u16be();
        const uint32_t namelength = r.u8();
        r.skip(namelength | 1);  // the name and its length byte are padded to an even length
        const uint32_t size = r.u32be();
        const std::span<const uint8_t> data = r.bytes(size);
        r.skip(size & 1);
        if (!r.ok() && data.empty()) break;
        if (signature != 0x3842494Du) continue;  // "8BIM"
        ByteReader d(data);
        if (id == 1039) h.icc = data;
        if (id == 1047) {
            const uint32_t index = d.u16be();
            if (d.ok()) h.transparentindex = static_cast<int>(index);
        }
        if (id == 1057) {
            d.skip(4);
            const uint32_t real = d.u8();
            if (d.ok()) h.hascomposite = real != 0;
        }
    }
}

// The number of channels holding the colours of each mode.
uint32_t colourchannels(const PsdHeader& h)
{
    switch (h.mode) {
    case kRgb:
    case kLab: return 3;
    case kCmyk: return 4;
    case kMultichannel: return std::min<uint32_t>(h.channels, 4);
    default: return 1;
    }
}

// Unpacks a run-length (PackBits) row: a count byte n, then n + 1 bytes as
// they are (n 0 to 127), or one byte repeated 1 - n times (n -1 to -127);
// -128 is skipped. False unless the row comes out exactly full.
bool unpackbits(std::span<const uint8_t> in, uint8_t* out, size_t length)
{
    size_t i = 0, o = 0;
    while (i < in.size() && o < length) {
        const auto n = static_cast<int8_t>(in[i++]);
        if (n >= 0) {
            const size_t count = static_cast<size_t>(n) + 1;
            if (count > in.size() - i || count > length - o) return false;
            std::memcpy(out + o, in.data() + i, count);
            i += count;
            o += count;
        } else if (n != -128) {
            const size_t count = static_cast<size_t>(1 - n);
            if (i >= in.size() || count > length - o) return false;
            std::memset(out + o, in[i++], count);
            o += count;
        }
    }
    return o == length;
}

// Samples of one row brought to 8 bits: big-endian 16-bit integers and
// 32-bit floats (0 to 1) scaled to 0..255; 1-bit rows as 0 (white) and 255
// (black ink), as bitmap mode stores them.
void narrowrow(const uint8_t* row, uint32_t depth, uint32_t width, uint8_t* out)
{
    switch (depth) {
    case 1:
        for (uint32_t x = 0; x < width; ++x) out[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0 ? 255 : 0;
        break;
    case 8: std::memcpy(out, row, width); break;
    case 16:
        for (uint32_t x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(narrow16(big16(row + 2 * x)));
        break;
    default:
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + 4 * x;
            const uint32_t bits = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
            float f;
            std::memcpy(&f, &bits, 4);
            out[x] = !(f > 0) ? 0 : f >= 1 ? 255 : static_cast<uint8_t>(f * 255 + 0.5f);
        }
    }
}

// Reads the header and the three sections before the picture data; leaves
// the reader at the compression code.
bool readheader(ByteReader& r, PsdHeader& h)
{
    if (r.u32be() != 0x38425053u) return false;  // "8BPS"
    const uint32_t version = r.u16be();
    if (version != 1 && version != 2) return false;
    h.big = version == 2;
    r.skip(6);
    h.channels = r.u16be();
    h.height = r.u32be();
    h.width = r.u32be();
    h.depth = r.u16be();
    h.mode = r.u16be();
    if (!r.ok()) return false;
    const uint32_t largest = h.big ? 300000 : 30000;
    if (h.channels < 1 || h.channels > 56 || h.width > largest || h.height > largest) return false;
    if (h.depth != 1 && h.depth != 8 && h.depth != 16 && h.depth != 32) return false;
    if ((h.depth == 1) != (h.mode == kBitmap)) return false;
    switch (h.mode) {
    case kBitmap: case kGrey: case kIndexed: case kRgb: case kCmyk: case kMultichannel: case kDuotone: case kLab:
        break;
    default: return false;
    }
    if (h.channels < colourchannels(h)) return false;
    const std::span<const uint8_t> colourdata = r.bytes(r.u32be());
    if (h.mode == kIndexed) {
        if (colourdata.size() < 768) return false;
        h.palette.assign(colourdata.begin(), colourdata.begin() + 768);
    }
    readresources(r.bytes(r.u32be()), h);
    r.skip(h.big ? r.u64be() : r.u32be());  // layers and masks
    return r.ok();
}

// The rows of every channel, found in the file and checked against its end
// before anything is allocated.
struct PsdRows {
    uint32_t compression = 0;
    uint64_t rowbytes = 0;
    uint64_t datastart = 0;
    std::vector<uint64_t> rleoffsets;  // run-length: where each row of the channels read begins
    std::vector<uint32_t> rlelengths;
};

bool locaterows(ByteReader& r, const PsdHeader& h, uint32_t readchannels, PsdRows& rows)
{
    rows.compression = r.u16be();
    rows.rowbytes = (uint64_t{h.width} * h.depth + 7) / 8;
    if (!r.ok()) return false;
    const uint64_t planerows = uint64_t{readchannels} * h.height;
    if (rows.compression == 0) {
        rows.datastart = r.position();
        // Every row of the channels read must be there.
        const auto needed = checkedsize({static_cast<int64_t>(rows.rowbytes), static_cast<int64_t>(planerows)});
        return needed && *needed <= r.remaining();
    }
    if (rows.compression != 1) return false;  // deflate is used only in layers
    // A table of the compressed length of every row of every channel.
    const unsigned entry = h.big ? 4 : 2;
    const uint64_t allrows = uint64_t{h.channels} * h.height;
    if (!r.has(allrows * entry)) return false;
    uint64_t at = r.position() + allrows * entry;
    rows.rleoffsets.resize(static_cast<size_t>(planerows));
    rows.rlelengths.resize(static_cast<size_t>(planerows));
    for (uint64_t i = 0; i < planerows; ++i) {
        const uint32_t length = h.big ? r.u32be() : r.u16be();
        rows.rleoffsets[i] = at;
        rows.rlelengths[i] = length;
        at += length;
    }
    // A run of at most 128 bytes costs at least 2 bytes, so a row needs at
    // least 2 bytes per 128 bytes of it; the file must hold every row.
    return r.ok() && at <= r.size();
}

// Reads channel c into the byte plane out (width x height, 8 bits).
bool readchannel(std::span<const uint8_t> file, const PsdHeader& h, const PsdRows& rows, uint32_t c, uint8_t* out,
                 ByteArray& scratch)
{
    scratch.resize(static_cast<size_t>(rows.rowbytes));
    for (uint32_t y = 0; y < h.height; ++y) {
        const uint64_t index = uint64_t{c} * h.height + y;
        const uint8_t* row = nullptr;
        if (rows.compression == 0) {
            row = file.data() + rows.datastart + index * rows.rowbytes;
        } else {
            const auto packed = file.subspan(static_cast<size_t>(rows.rleoffsets[index]), rows.rlelengths[index]);
            if (!unpackbits(packed, scratch.data(), scratch.size())) return false;
            row = scratch.data();
        }
        narrowrow(row, h.depth, h.width, out + static_cast<size_t>(y) * h.width);
    }
    return true;
}

// Combines the channel planes into premultiplied pixels.
bool combine(const PsdHeader& h, const std::vector<ByteArray>& planes, bool alpha, PlatformPicture& picture)
{
    const size_t count = picture.Pixels.size();
    uint32_t* px = picture.Pixels.data();
    const uint8_t* a = alpha ? planes.back().data() : nullptr;
    const uint32_t colours = colourchannels(h);
    switch (h.mode) {
    case kBitmap:
        for (size_t i = 0; i < count; ++i) px[i] = planes[0][i] != 0 ? 0xFF000000u : 0xFFFFFFFFu;
        break;
    case kGrey:
    case kDuotone:
        for (size_t i = 0; i < count; ++i) px[i] = planes[0][i] * 0x010101u;
        break;
    case kIndexed:
        for (size_t i = 0; i < count; ++i) {
            const uint32_t k = planes[0][i];
            px[i] = (uint32_t{h.palette[k]} << 16) | (uint32_t{h.palette[256 + k]} << 8) | h.palette[512 + k];
        }
        break;
    case kRgb:
        for (size_t i = 0; i < count; ++i) {
            px[i] = (uint32_t{planes[0][i]} << 16) | (uint32_t{planes[1][i]} << 8) | planes[2][i];
        }
        break;
    case kLab: {
        // Bytes L, a, b, then one left alone, in memory order.
        for (size_t i = 0; i < count; ++i) {
            px[i] = planes[0][i] | (uint32_t{planes[1][i]} << 8) | (uint32_t{planes[2][i]} << 16);
        }
        const auto lab = ColourToSrgb::fromlab();
        if (!lab->usable()) return false;
        lab->convert(px, px, count);
        for (size_t i = 0; i < count; ++i) {
            const uint32_t w = px[i];
            px[i] = ((w & 255) << 16) | (w & 0xFF00u) | ((w >> 16) & 255);
        }
        break;
    }
    case kCmyk:
    case kMultichannel: {
        // Channels hold ink as 255 - amount (255 is no ink); multichannel
        // pictures of fewer than four inks lack the rest.
        auto ink = [&](uint32_t c, size_t i) -> uint32_t { return c < colours ? 255u - planes[c][i] : 0u; };
        if (h.mode == kMultichannel && colours == 1) {
            for (size_t i = 0; i < count; ++i) px[i] = planes[0][i] * 0x010101u;
            break;
        }
        const ColourToSrgb profile(h.mode == kCmyk ? h.icc : std::span<const uint8_t>{}, ColourLayout::Cmyk);
        for (size_t i = 0; i < count; ++i) {
            px[i] = ink(0, i) | (ink(1, i) << 8) | (ink(2, i) << 16) | (ink(3, i) << 24);
        }
        if (profile.usable()) {
            profile.convert(px, px, count);
            for (size_t i = 0; i < count; ++i) {
                const uint32_t w = px[i];
                px[i] = ((w & 255) << 16) | (w & 0xFF00u) | ((w >> 16) & 255);
            }
        } else {
            for (size_t i = 0; i < count; ++i) {
                const uint32_t w = px[i];
                px[i] = cmyktorgbword(w & 255, (w >> 8) & 255, (w >> 16) & 255, w >> 24);
            }
        }
        break;
    }
    default: return false;
    }
    // An embedded profile of a grey or RGB picture brings it to sRGB.
    if ((h.mode == kRgb || h.mode == kGrey) && !h.icc.empty()) {
        const ColourToSrgb profile(h.icc, h.mode == kRgb ? ColourLayout::Rgbx : ColourLayout::Greyx);
        if (profile.usable()) {
            // Little CMS reads bytes red, green, blue: the words' byte order.
            for (size_t i = 0; i < count; ++i) {
                const uint32_t w = px[i];
                px[i] = ((w >> 16) & 255) | (w & 0xFF00u) | ((w & 255) << 16);
            }
            profile.convert(px, px, count);
            for (size_t i = 0; i < count; ++i) {
                const uint32_t w = px[i];
                px[i] = ((w & 255) << 16) | (w & 0xFF00u) | ((w >> 16) & 255);
            }
        }
    }
    for (size_t i = 0; i < count; ++i) {
        uint32_t w = px[i] & 0xFFFFFFu;
        uint32_t alphavalue = 255;
        if (h.mode == kIndexed && h.transparentindex >= 0 && planes[0][i] == h.transparentindex) alphavalue = 0;
        if (a != nullptr) {
            alphavalue = a[i];
            // Undo the blend over white: colour x alpha = stored - (255 - alpha).
            const uint32_t lift = 255 - alphavalue;
            auto unblend = [lift](uint32_t v) { return v > lift ? v - lift : 0u; };
            w = (unblend((w >> 16) & 255) << 16) | (unblend((w >> 8) & 255) << 8) | unblend(w & 255);
            px[i] = clampedtoalpha((alphavalue << 24) | w);
        } else if (alphavalue == 0) {
            px[i] = 0;
        } else {
            px[i] = 0xFF000000u | w;
        }
    }
    return true;
}

}  // namespace

bool ispsdfile(const ByteArray& bytes) { return bytes.size() >= 4 && std::memcmp(bytes.data(), "8BPS", 4) == 0; }

std::optional<PlatformPicture> platformdecodepsd(const ByteArray& bytes)
{
    const std::span<const uint8_t> file(bytes);
    ByteReader r(file);
    PsdHeader h;
    if (!readheader(r, h) || platformpicturesizerefused(h.width, h.height) || !h.hascomposite) return std::nullopt;
    const uint32_t colours = colourchannels(h);
    // The first channel past the colours is the picture's transparency
    // (bitmap and multichannel pictures have none).
    const bool alpha = h.channels > colours && h.mode != kBitmap && h.mode != kMultichannel;
    const uint32_t readchannels = colours + (alpha ? 1 : 0);
    PsdRows rows;
    if (!locaterows(r, h, readchannels, rows)) return std::nullopt;
    std::vector<ByteArray> planes(readchannels);
    ByteArray scratch;
    const size_t planesize = static_cast<size_t>(h.width) * h.height;
    for (uint32_t c = 0; c < readchannels; ++c) {
        planes[c].resize(planesize);
        if (!readchannel(file, h, rows, c, planes[c].data(), scratch)) return std::nullopt;
    }
    PlatformPicture picture;
    picture.Width = h.width;
    picture.Height = h.height;
    allocatepixels(picture);
    if (!combine(h, planes, alpha, picture)) return std::nullopt;
    return picture;
}

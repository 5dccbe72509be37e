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
#include <memory>
#include <vector>

#include "codecs/picture_decode_colour.h"
#include "codecs/picture_decode_pixels.h"
#include "codecs/picture_decode_readers.h"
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
    ByteArray palette;             // indexed: 256 reds, 256 greens, 256 blues
    std::span<const uint8_t> icc;  // resource 1039
    int transparentindex = -1;     // indexed: resource 1047
    bool hascomposite = true;      // resource 1057 says whether the composite is real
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
    case kBitmap:
    case kGrey:
    case kIndexed:
    case kRgb:
    case kCmyk:
    case kMultichannel:
    case kDuotone:
    case kLab: break;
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

// Turns rows of 8-bit channel samples into premultiplied pixels. The
// colour conversions a mode needs are made once, before the first row.
class PsdRowCombiner {
public:
    PsdRowCombiner(const PsdHeader& h, bool alpha) : h_(h), alpha_(alpha), colours_(colourchannels(h))
    {
        if (h.mode == kLab) lab_ = ColourToSrgb::fromlab();
        if (h.mode == kCmyk || (h.mode == kMultichannel && colours_ > 1)) {
            cmyk_ = std::make_unique<ColourToSrgb>(h.mode == kCmyk ? h.icc : std::span<const uint8_t>{},
                                                   ColourLayout::Cmyk);
        }
        // An embedded profile of a grey or RGB picture brings it to sRGB.
        if ((h.mode == kRgb || h.mode == kGrey) && !h.icc.empty()) {
            icc_ = std::make_unique<ColourToSrgb>(h.icc, h.mode == kRgb ? ColourLayout::Rgbx : ColourLayout::Greyx);
            if (!icc_->usable()) icc_.reset();
        }
    }

    // Lab pictures need their conversion; every other mode can be shown.
    bool usable() const { return h_.mode != kLab || (lab_ && lab_->usable()); }

    // ch holds a row of each channel read (colours, then alpha when there
    // is one), count samples each; px receives count pixels.
    void combine(const uint8_t* const* ch, uint32_t* px, size_t count) const
    {
        switch (h_.mode) {
        case kBitmap:
            for (size_t i = 0; i < count; ++i) px[i] = ch[0][i] != 0 ? 0xFF000000u : 0xFFFFFFFFu;
            break;
        case kGrey:
        case kDuotone:
            for (size_t i = 0; i < count; ++i) px[i] = ch[0][i] * 0x010101u;
            break;
        case kIndexed:
            for (size_t i = 0; i < count; ++i) {
                const uint32_t k = ch[0][i];
                px[i] = (uint32_t{h_.palette[k]} << 16) | (uint32_t{h_.palette[256 + k]} << 8) | h_.palette[512 + k];
            }
            break;
        case kRgb:
            for (size_t i = 0; i < count; ++i)
                px[i] = (uint32_t{ch[0][i]} << 16) | (uint32_t{ch[1][i]} << 8) | ch[2][i];
            break;
        case kLab:
            // Bytes L, a, b, then one left alone, in memory order.
            for (size_t i = 0; i < count; ++i)
                px[i] = ch[0][i] | (uint32_t{ch[1][i]} << 8) | (uint32_t{ch[2][i]} << 16);
            lab_->convert(px, px, count);
            swapredblue(px, count);
            break;
        default: combineinks(ch, px, count);
        }
        if (icc_) {
            // Little CMS reads bytes red, green, blue: the words' byte order.
            swapredblue(px, count);
            icc_->convert(px, px, count);
            swapredblue(px, count);
        }
        addalpha(ch, px, count);
    }

private:
    static void swapredblue(uint32_t* px, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            const uint32_t w = px[i];
            px[i] = ((w & 255) << 16) | (w & 0xFF00u) | ((w >> 16) & 255);
        }
    }

    // CMYK and multichannel pictures. Channels hold ink as 255 - amount
    // (255 is no ink); multichannel pictures of fewer than four inks lack
    // the rest, and those of one ink are grey.
    void combineinks(const uint8_t* const* ch, uint32_t* px, size_t count) const
    {
        if (!cmyk_) {
            for (size_t i = 0; i < count; ++i) px[i] = ch[0][i] * 0x010101u;
            return;
        }
        for (size_t i = 0; i < count; ++i) {
            uint32_t w = 0;
            for (uint32_t c = 0; c < colours_; ++c) w |= (255u - ch[c][i]) << (8 * c);
            px[i] = w;
        }
        if (cmyk_->usable()) {
            cmyk_->convert(px, px, count);
            swapredblue(px, count);
        } else {
            for (size_t i = 0; i < count; ++i) {
                const uint32_t w = px[i];
                px[i] = cmyktorgbword(w & 255, (w >> 8) & 255, (w >> 16) & 255, w >> 24);
            }
        }
    }

    // Sets the alpha of each pixel: from the alpha channel, whose blend
    // over white is undone (colour x alpha = stored - (255 - alpha)), from
    // the transparent index of an indexed picture, or opaque.
    void addalpha(const uint8_t* const* ch, uint32_t* px, size_t count) const
    {
        if (alpha_) {
            const uint8_t* a = ch[colours_];
            for (size_t i = 0; i < count; ++i) {
                const uint32_t w = px[i], alphavalue = a[i];
                const uint32_t lift = 255 - alphavalue;
                auto unblend = [lift](uint32_t v) { return v > lift ? v - lift : 0u; };
                px[i] = clampedtoalpha((alphavalue << 24) | (unblend((w >> 16) & 255) << 16) |
                                       (unblend((w >> 8) & 255) << 8) | unblend(w & 255));
            }
            return;
        }
        const bool keyed = h_.mode == kIndexed && h_.transparentindex >= 0;
        for (size_t i = 0; i < count; ++i) {
            px[i] = keyed && ch[0][i] == h_.transparentindex ? 0u : 0xFF000000u | (px[i] & 0xFFFFFFu);
        }
    }

    const PsdHeader& h_;
    bool alpha_;
    uint32_t colours_;
    std::unique_ptr<ColourToSrgb> lab_, cmyk_, icc_;
};

// Reads the composite row by row: each channel's row is unpacked (8-bit
// run-length rows straight into the row buffer, 8-bit raw rows read where
// they lie in the file) and the rows of all channels are combined into the
// picture's row at once, so no channel is held as a whole picture.
bool readcomposite(std::span<const uint8_t> file, const PsdHeader& h, const PsdRows& rows, uint32_t readchannels,
                   const PsdRowCombiner& combiner, PlatformPicture& picture)
{
    const size_t width = h.width;
    const auto rowbytes = static_cast<size_t>(rows.rowbytes);
    std::vector<ByteArray> narrowed(readchannels, ByteArray(width));
    ByteArray unpacked(h.depth == 8 ? 0 : rowbytes);
    std::vector<const uint8_t*> ch(readchannels);
    for (uint32_t y = 0; y < h.height; ++y) {
        for (uint32_t c = 0; c < readchannels; ++c) {
            const uint64_t index = uint64_t{c} * h.height + y;
            const uint8_t* stored = nullptr;
            if (rows.compression == 0) {
                stored = file.data() + rows.datastart + index * rowbytes;
            } else {
                uint8_t* target = h.depth == 8 ? narrowed[c].data() : unpacked.data();
                const auto packed = file.subspan(static_cast<size_t>(rows.rleoffsets[index]), rows.rlelengths[index]);
                if (!unpackbits(packed, target, rowbytes)) return false;
                stored = target;
            }
            if (h.depth == 8) {
                ch[c] = stored;
            } else {
                narrowrow(stored, h.depth, h.width, narrowed[c].data());
                ch[c] = narrowed[c].data();
            }
        }
        combiner.combine(ch.data(), picture.Pixels.data() + y * width, width);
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
    const PsdRowCombiner combiner(h, alpha);
    if (!combiner.usable()) return std::nullopt;
    PlatformPicture picture;
    picture.Width = h.width;
    picture.Height = h.height;
    allocatepixels(picture);
    if (!readcomposite(file, h, rows, readchannels, combiner, picture)) return std::nullopt;
    return picture;
}

// Netpbm's PAM files (P7): a text header of named fields, then the samples
// of every pixel, one or two bytes each (big-endian), row after row.
//
// A reader of our own: libnetpbm, Debian's library of the format, ends the
// process on a damaged file and reads from a FILE stream, and Qt's reader
// knows only the older P1 to P6 formats. The format is small enough to
// read here with the checked byte arithmetic of the other readers.

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "codecs/picture_decode_colour.h"
#include "codecs/picture_decode_pixels.h"
#include "codecs/picture_decode_readers.h"
#include "tools/checked.h"

namespace {

// The header's fields. A header longer than this is no PAM file a program
// writes (netpbm writes about 70 bytes; comments add lines).
constexpr size_t kPamLargestHeader = 64 * 1024;

struct PamHeader {
    uint64_t width = 0, height = 0, depth = 0, maxval = 0;
    std::string tupltype;
    size_t datastart = 0;
};

bool pamspace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// A decimal field value of 1 to 9 digits (larger values are refused by the
// limits anyway).
bool pamnumber(std::string_view text, uint64_t& value)
{
    if (text.empty() || text.size() > 9) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

// Reads the header line by line up to ENDHDR: WIDTH, HEIGHT, DEPTH and
// MAXVAL with a number each, TUPLTYPE with a word (several TUPLTYPE lines
// are joined with blanks, as netpbm does), comment lines starting with #.
bool readpamheader(const ByteArray& bytes, PamHeader& h)
{
    const size_t end = std::min(bytes.size(), kPamLargestHeader);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), end);
    size_t at = 3;  // past "P7" and its line end
    bool width = false, height = false, depth = false, maxval = false;
    while (at < text.size()) {
        const size_t newline = text.find('\n', at);
        if (newline == std::string_view::npos) return false;
        std::string_view line = text.substr(at, newline - at);
        at = newline + 1;
        while (!line.empty() && pamspace(static_cast<uint8_t>(line.front()))) line.remove_prefix(1);
        while (!line.empty() && pamspace(static_cast<uint8_t>(line.back()))) line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        size_t split = 0;
        while (split < line.size() && !pamspace(static_cast<uint8_t>(line[split]))) ++split;
        const std::string_view name = line.substr(0, split);
        std::string_view value = line.substr(split);
        while (!value.empty() && pamspace(static_cast<uint8_t>(value.front()))) value.remove_prefix(1);
        if (name == "ENDHDR") {
            h.datastart = at;
            return width && height && depth && maxval;
        }
        if (name == "TUPLTYPE") {
            if (!h.tupltype.empty()) h.tupltype += ' ';
            h.tupltype += value;
            continue;
        }
        uint64_t number = 0;
        if (!pamnumber(value, number) || number == 0) return false;
        if (name == "WIDTH") {
            h.width = number;
            width = true;
        } else if (name == "HEIGHT") {
            h.height = number;
            height = true;
        } else if (name == "DEPTH") {
            h.depth = number;
            depth = true;
        } else if (name == "MAXVAL" && number <= 65535) {
            h.maxval = number;
            maxval = true;
        } else {
            return false;  // no other field exists, and MAXVAL is at most 65535
        }
    }
    return false;
}

}  // namespace

bool ispamfile(const ByteArray& bytes)
{
    return bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] == '7' && pamspace(bytes[2]);
}

// The tuple type names the channels: GRAYSCALE, BLACKANDWHITE and RGB, each
// with _ALPHA for a straight alpha channel after the colours. A file of
// another or no type is read by its depth (1 grey, 2 grey and alpha, 3 RGB,
// 4 or more RGB and alpha, the rest ignored), as netpbm's
// converters read it. Samples are scaled from 0..MAXVAL to 0..255, rounded;
// a sample above MAXVAL counts as MAXVAL. Of a file holding several
// pictures the first is read.
std::optional<PlatformPicture> platformdecodepam(const ByteArray& bytes)
{
    PamHeader h;
    if (!ispamfile(bytes) || !readpamheader(bytes, h)) return std::nullopt;
    if (h.width > INT32_MAX || h.height > INT32_MAX) return std::nullopt;
    if (platformpicturesizerefused(static_cast<int64_t>(h.width), static_cast<int64_t>(h.height))) {
        return std::nullopt;
    }
    const std::string& t = h.tupltype;
    const bool named = t == "GRAYSCALE" || t == "BLACKANDWHITE" || t == "RGB" || t == "GRAYSCALE_ALPHA" ||
                       t == "BLACKANDWHITE_ALPHA" || t == "RGB_ALPHA";
    const bool colour = named ? t.rfind("RGB", 0) == 0 : h.depth >= 3;
    const bool alpha = named ? t.size() > 6 && t.compare(t.size() - 6, 6, "_ALPHA") == 0 : h.depth == 2 || h.depth >= 4;
    const uint64_t needed = (colour ? 3 : 1) + (alpha ? 1 : 0);
    if (h.depth < needed) return std::nullopt;
    const uint64_t samplebytes = h.maxval > 255 ? 2 : 1;
    const auto datasize = checkedsize({static_cast<int64_t>(h.width), static_cast<int64_t>(h.height),
                                       static_cast<int64_t>(h.depth), static_cast<int64_t>(samplebytes)});
    // A file that holds fewer samples than its header announces is refused.
    if (!datasize || *datasize > bytes.size() - h.datastart) return std::nullopt;

    // Scales every possible sample value at once: 0..MAXVAL to 0..255.
    const auto maxval = static_cast<uint32_t>(h.maxval);
    ByteArray scale(samplebytes == 2 ? 65536 : 256);
    for (uint32_t v = 0; v < scale.size(); ++v) {
        const uint32_t s = v < maxval ? v : maxval;
        scale[v] = static_cast<uint8_t>((s * 255 + maxval / 2) / maxval);
    }
    PlatformPicture picture;
    picture.Width = static_cast<int64_t>(h.width);
    picture.Height = static_cast<int64_t>(h.height);
    allocatepixels(picture);
    const uint8_t* in = bytes.data() + h.datastart;
    const auto depth = static_cast<size_t>(h.depth);
    const size_t stride = depth * samplebytes;
    auto sample = [&](const uint8_t* pixel, size_t k) -> uint32_t {
        const uint8_t* p = pixel + k * samplebytes;
        return scale[samplebytes == 2 ? (uint32_t{p[0]} << 8) | p[1] : p[0]];
    };
    const size_t count = picture.Pixels.size();
    uint32_t* out = picture.Pixels.data();
    for (size_t i = 0; i < count; ++i, in += stride) {
        const uint32_t r = sample(in, 0);
        const uint32_t g = colour ? sample(in, 1) : r;
        const uint32_t b = colour ? sample(in, 2) : r;
        const uint32_t a = alpha ? sample(in, colour ? 3 : 1) : 255;
        out[i] = premultipliedword(r, g, b, a);
    }
    return picture;
}

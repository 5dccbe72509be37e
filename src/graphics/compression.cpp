#include "graphics/compression.h"

#include <optional>
#include <string>

#include "tools/checked.h"
#include "tools/log.h"
#include "tools/lzw.h"
#include "tools/numbers.h"
#include "tools/packing.h"
#include "tools/rle.h"

// Hostile and corrupt data.
//
// A run-length count or an LZW stream of a few bytes can claim gigabytes, and
// Size, Width and Height of a graphic that came from a file are untrusted.
// The one thing a graphic record does say is how many bytes its layout holds
// (layoutBytes below): Size pixels of the base format, the packed rows from
// Width and Height, or the transparency byte and Size pixels without alpha.
// Removing a layer never produces, and never allocates, more than the layout
// of the code that is left after it (for the LZW layer over the run-length
// layer: the longest run-length stream such a layout can give, rleBound).
// When the data claim more, the removal returns the graphic with the layer's
// code removed and empty Data, after one line in its own name; callers test
// for empty Data as after every other failure. The sizes themselves are
// computed with overflow checks, and a layout above kMaxLayoutBytes counts as
// invalid, which bounds every allocation here even for a header that claims
// 65535 x 65535 pixels of four bytes.
//
// Applying a layer.
//
// Every layer that is applied and then removed gives back exactly the graphic
// it was given. Two cases need care:
//
// - The run-length encoders pass input of fewer than four whole elements
//   through unchanged and without a marker, and the layer still adds 20 to
//   the code. The decoders return input of such a length unchanged unless it
//   is exactly what the encoder writes for some input (see the run-length
//   codec). For data that the system itself makes this never collides:
//   payloads of a whole number of elements and fewer than four of them are
//   shorter than the shortest encoder output (3 elements + 1 byte). For the
//   rare payload that does collide (a length that is not a whole number of
//   elements, or an aGrey payload whose grey bytes happen to read as a 24-bit
//   stream) g_CompressRLE tries the removal first and, if it would not give
//   the same bytes back, leaves the graphic as it is and says so. No flag
//   byte is added, so the files stay what they always were.
// - Data longer than the graphic's layout could not be given back by a
//   removal that stops at the layout, so g_CompressRLE and g_CompressLZW
//   refuse them (graphic unchanged, one line). Only records whose Data
//   disagree with their own size fields can meet this.

namespace {

// The largest layout, in bytes, that a removal will produce: 1 GiB, e.g.
// 16384 x 16384 aRGB pixels. Far above anything the windows can show (the
// emulated memory has 16 MiB) and above any picture the importers make.
constexpr int64_t kMaxLayoutBytes = int64_t{1} << 30;

bool isBase(int64_t code) { return code >= 0 && code <= 5; }

bool isPacked(int64_t code) { return code == 10 || code == 11 || code == 14 || code == 15; }

// Codes without the LZW layer that the run-length layer can be applied to.
bool acceptsRLE(int64_t code) { return isBase(code) || isPacked(code); }

// Codes that carry the run-length layer as their outermost layer.
bool hasRLE(int64_t code) { return (code >= 20 && code <= 25) || code == 30 || code == 31 || code == 34 || code == 35; }

bool acceptsLZW(int64_t code) { return acceptsRLE(code) || hasRLE(code); }

bool hasLZW(int64_t code) { return code >= 100 && acceptsLZW(code - 100); }

// The number of bytes the layout of `code` (a base or packed code) holds for
// this graphic's Size, Width and Height; nothing when a field is negative,
// the product overflows or the layout exceeds kMaxLayoutBytes.
std::optional<int64_t> layoutBytes(const g_Graphic& graphic, int64_t code)
{
    if (graphic.Size < 0 || graphic.Width < 0 || graphic.Height < 0) {
        return std::nullopt;
    }
    std::optional<uint64_t> bytes;
    if (isBase(code)) {
        bytes = checkedsize({graphic.Size, g_BytesPerPixel(code)}, kMaxLayoutBytes);
    } else if (code == g_FormatPackedMonochrome) {
        bytes = checkedsize({graphic.Width / 8 + (graphic.Width % 8 != 0 ? 1 : 0), graphic.Height}, kMaxLayoutBytes);
    } else if (code == g_FormatPacked16Color) {
        bytes = checkedsize({graphic.Width / 2 + graphic.Width % 2, graphic.Height}, kMaxLayoutBytes);
    } else if (code == g_FormatPackedAGrey || code == g_FormatPackedARGBColor) {
        // The pixels' bytes and the one alpha byte in front.
        const auto pixels = checkedsize({graphic.Size, code == g_FormatPackedAGrey ? 1 : 3}, kMaxLayoutBytes);
        if (pixels) bytes = checkedsum(static_cast<int64_t>(*pixels), 1, kMaxLayoutBytes);
    }
    if (!bytes) {
        return std::nullopt;
    }
    return static_cast<int64_t>(*bytes);
}

// The longest stream the run-length encoders write for a layout of `bytes`
// bytes. Runs never grow; only the marker element itself grows, by one byte
// for every run of it, and the marker is the least frequent of at least 256
// candidates, so it occurs at most once in 256 bytes. Plus the marker in
// front and the transparency byte.
int64_t rleBound(int64_t bytes) { return bytes + bytes / 256 + 8; }

// The most bytes the data of `code` can hold for this graphic: the layout for
// base and packed codes, rleBound of the layout under the run-length layer.
std::optional<int64_t> dataBound(const g_Graphic& graphic, int64_t code)
{
    if (hasRLE(code)) {
        const std::optional<int64_t> inner = layoutBytes(graphic, code - 20);
        if (!inner) {
            return std::nullopt;
        }
        return rleBound(*inner);
    }
    return layoutBytes(graphic, code);
}

// The element width, in bytes, of the run-length codec serving `code` (a
// code the layer accepts). The aGrey payload of code 14 goes through the
// 24-bit codec, as for code 15: that is how existing files of code 34 were
// written, so they stay readable.
int rleWidth(int64_t code)
{
    switch (code) {
    case g_FormatRGBColor:
    case g_FormatPackedAGrey:
    case g_FormatPackedARGBColor: return 3;
    case g_FormatAGrey: return 2;
    case g_FormatARGBColor: return 4;
    default: return 1;
    }
}

ByteArray rleEncode(const ByteArray& bytes, int width)
{
    switch (width) {
    case 2: return binary16torle(bytes);
    case 3: return binary24torle(bytes);
    case 4: return binary32torle(bytes);
    default: return binary8torle(bytes);
    }
}

ByteArray rleDecode(const ByteArray& bytes, int width, int64_t limit, bool* overflow)
{
    const auto max = static_cast<size_t>(limit);
    switch (width) {
    case 2: return rletobinary16limited(bytes, max, overflow);
    case 3: return rletobinary24limited(bytes, max, overflow);
    case 4: return rletobinary32limited(bytes, max, overflow);
    default: return rletobinary8limited(bytes, max, overflow);
    }
}

// Whether the encoder of `width` encodes data of this length at all.
bool rleEncodes(size_t length, int width)
{
    return length >= static_cast<size_t>(4 * width) && length % static_cast<size_t>(width) == 0;
}

// The layer's payload: everything after the transparency byte of codes 14
// and 15 (and of 34 and 35), all of Data otherwise.
bool hasTransparencyByte(int64_t code)
{
    return code == g_FormatPackedAGrey || code == g_FormatPackedARGBColor || code == g_FormatRLEPackedAGrey ||
           code == g_FormatRLEPackedARGBColor;
}

std::string constantName(int64_t code)
{
    switch (code) {
    case g_FormatRGBColor: return "g_FormatRGBColor";
    case g_FormatAGrey: return "g_FormatAGrey";
    case g_FormatARGBColor: return "g_FormatARGBColor";
    case g_FormatPackedAGrey: return "g_FormatPackedAGrey";
    case g_FormatPackedARGBColor: return "g_FormatPackedARGBColor";
    case g_FormatRLERGBColor: return "g_FormatRLERGBColor";
    case g_FormatRLEAGrey: return "g_FormatRLEAGrey";
    case g_FormatRLEARGBColor: return "g_FormatRLEARGBColor";
    case g_FormatRLEPackedAGrey: return "g_FormatRLEPackedAGrey";
    case g_FormatRLEPackedARGBColor: return "g_FormatRLEPackedARGBColor";
    default: return std::to_string(code);
    }
}

// Every field of the graphic but Data, which stay empty, and another code:
// the start of a result whose data are made anew (without a copy of the old
// data), and the result of a removal that failed.
g_Graphic withoutData(const g_Graphic& graphic, int64_t code)
{
    g_Graphic result;
    result.HeaderSize = graphic.HeaderSize;
    result.Identifier = graphic.Identifier;
    result.Format = code;
    result.Size = graphic.Size;
    result.Width = graphic.Width;
    result.Height = graphic.Height;
    result.ScaleWidth = graphic.ScaleWidth;
    result.ScaleHeight = graphic.ScaleHeight;
    result.Reserved = graphic.Reserved;
    return result;
}

g_Graphic failed(const g_Graphic& graphic, int64_t code) { return withoutData(graphic, code); }

}  // namespace

int64_t g_BytesPerPixel(int64_t baseFormat)
{
    switch (baseFormat) {
    case g_FormatMonochrome:
    case g_Format16Color:
    case g_FormatGrey: return 1;
    case g_FormatRGBColor: return 3;
    case g_FormatAGrey: return 2;
    case g_FormatARGBColor: return 4;
    default: return 0;
    }
}

g_Graphic g_Pack(const g_Graphic& graphic)
{
    const int64_t code = graphic.Format;
    if (code == g_FormatMonochrome || code == g_Format16Color) {
        g_Graphic result = withoutData(graphic, code + 10);
        if (graphic.Data.empty()) {
            return result;
        }
        // Rows of no pixels cannot hold the data; the packers need a width
        // of at least 1.
        if (graphic.Width < 1) {
            kplog("g_Pack: Invalid width.");
            return graphic;
        }
        result.Data = code == g_FormatMonochrome ? binarybooltopackedbool(graphic.Data, graphic.Width)
                                                 : binarynibbletopackednibble(graphic.Data, graphic.Width);
        return result;
    }
    if (code != g_FormatAGrey && code != g_FormatARGBColor) {
        return graphic;
    }
    if (graphic.Size < 1) {
        return withoutData(graphic, g_FormatMonochrome);
    }
    // Every alpha byte is compared and every pixel copied, so Data must hold
    // exactly Size pixels: fewer would be read past their end, more would be
    // lost by the packing.
    const int64_t bytesPerPixel = g_BytesPerPixel(code);
    const auto expected = checkedsize({graphic.Size, bytesPerPixel});
    if (!expected || *expected != graphic.Data.size()) {
        kplog("g_Pack: Data length does not match the graphic's size.");
        return graphic;
    }
    const ByteArray& data = graphic.Data;
    const uint8_t alpha = data[0];
    const auto step = static_cast<size_t>(bytesPerPixel);
    for (size_t i = step; i < data.size(); i += step) {
        if (data[i] != alpha) {
            return graphic;
        }
    }
    kplog("g_Pack: Transparency = " + bytetohex(alpha));
    g_Graphic result = withoutData(graphic, code + 10);
    result.Data.reserve(data.size() / step * (step - 1) + 1);
    result.Data.push_back(alpha);
    for (size_t i = 0; i < data.size(); i += step) {
        result.Data.insert(result.Data.end(), data.begin() + static_cast<std::ptrdiff_t>(i + 1),
                           data.begin() + static_cast<std::ptrdiff_t>(i + step));
    }
    return result;
}

g_Graphic g_UnPack(const g_Graphic& graphic)
{
    const int64_t code = graphic.Format;
    if (!isPacked(code)) {
        return graphic;
    }
    const int64_t base = code - 10;
    if (graphic.Data.empty()) {
        // Empty Data already mark a graphic that could not be produced.
        return failed(graphic, base);
    }
    if (code == g_FormatPackedMonochrome || code == g_FormatPacked16Color) {
        if (graphic.Width < 1) {
            kplog("g_UnPack: Invalid width.");
            return failed(graphic, base);
        }
        // The unpackers make at most eight (or two) pixels of every byte, so
        // their output is bounded by the data themselves.
        g_Graphic result = withoutData(graphic, base);
        result.Data = code == g_FormatPackedMonochrome ? packedbooltobinarybool(graphic.Data, graphic.Width)
                                                       : packednibbletobinarynibble(graphic.Data, graphic.Width);
        return result;
    }
    // Codes 14 and 15: the transparency byte and Size pixels without alpha.
    // Shorter data are refused rather than read past their end; the result
    // is then the base code with empty Data.
    const std::optional<int64_t> needed = layoutBytes(graphic, code);
    if (!needed) {
        kplog("g_UnPack: Invalid graphic size.");
        return failed(graphic, base);
    }
    if (static_cast<int64_t>(graphic.Data.size()) < *needed) {
        kplog("g_UnPack: Data shorter than the graphic's size.");
        return failed(graphic, base);
    }
    const uint8_t alpha = graphic.Data[0];
    kplog("g_UnPack: Transparency = " + bytetohex(alpha));
    const size_t colourBytes = code == g_FormatPackedAGrey ? 1 : 3;
    const auto pixels = static_cast<size_t>(graphic.Size);
    g_Graphic result = withoutData(graphic, base);
    result.Data.assign(pixels * (colourBytes + 1), 0);
    const uint8_t* in = graphic.Data.data() + 1;
    uint8_t* out = result.Data.data();
    for (size_t i = 0; i < pixels; ++i) {
        *out++ = alpha;
        for (size_t k = 0; k < colourBytes; ++k) {
            *out++ = *in++;
        }
    }
    return result;
}

g_Graphic g_CompressRLE(const g_Graphic& graphic)
{
    const int64_t code = graphic.Format;
    if (!acceptsRLE(code)) {
        return graphic;
    }
    const bool transparency = hasTransparencyByte(code);
    if (transparency && graphic.Data.empty()) {
        return withoutData(graphic, g_FormatMonochrome);
    }
    const std::optional<int64_t> layout = layoutBytes(graphic, code);
    if (!layout) {
        kplog("g_CompressRLE: Invalid graphic size.");
        return graphic;
    }
    if (static_cast<int64_t>(graphic.Data.size()) > *layout) {
        kplog("g_CompressRLE: Data longer than the graphic's size.");
        return graphic;
    }
    const int width = rleWidth(code);
    // Only codes 14 and 15 need a copy of the rest after their transparency
    // byte; otherwise the payload is Data itself.
    ByteArray rest;
    if (transparency) {
        rest.assign(graphic.Data.begin() + 1, graphic.Data.end());
    }
    const ByteArray& payload = transparency ? rest : graphic.Data;
    if (!rleEncodes(payload.size(), width)) {
        // The encoder will pass these bytes through unchanged. The decoder
        // gives them back unchanged too unless they happen to read as an
        // encoder output; then the layer cannot be told from them and is
        // not applied.
        bool overflow = false;
        if (rleDecode(payload, width, static_cast<int64_t>(payload.size()), &overflow) != payload || overflow) {
            kplog("g_CompressRLE: Data cannot be told from run-length data; layer not applied.");
            return graphic;
        }
    }
    if (transparency) {
        kplog("g_CompressRLE: Transparency = " + bytetohex(graphic.Data[0]));
    }
    g_Graphic result = withoutData(graphic, code + 20);
    if (transparency) {
        result.Data.push_back(graphic.Data[0]);
    }
    const ByteArray encoded = rleEncode(payload, width);
    result.Data.insert(result.Data.end(), encoded.begin(), encoded.end());
    if (code == g_FormatRGBColor || code == g_FormatAGrey || code == g_FormatARGBColor || transparency) {
        kplog("g_CompressRLE: " + constantName(code) + " --> " + constantName(code + 20));
    }
    return result;
}

g_Graphic g_DecompressRLE(const g_Graphic& graphic)
{
    const int64_t code = graphic.Format;
    if (!hasRLE(code)) {
        return graphic;
    }
    const int64_t inner = code - 20;
    const bool transparency = hasTransparencyByte(code);
    if (graphic.Data.empty()) {
        return failed(graphic, transparency ? g_FormatMonochrome : inner);
    }
    const std::optional<int64_t> layout = layoutBytes(graphic, inner);
    if (!layout) {
        kplog("g_DecompressRLE: Invalid graphic size.");
        return failed(graphic, inner);
    }
    const size_t skip = transparency ? 1 : 0;
    // The transparency byte of codes 34 and 35 is part of the layout (which
    // is then at least 1 byte).
    const int64_t limit = *layout - static_cast<int64_t>(skip);
    ByteArray rest;
    if (transparency) {
        rest.assign(graphic.Data.begin() + 1, graphic.Data.end());
    }
    const ByteArray& payload = transparency ? rest : graphic.Data;
    bool overflow = false;
    const ByteArray decoded = rleDecode(payload, rleWidth(inner), limit, &overflow);
    if (overflow) {
        kplog("g_DecompressRLE: Data exceed the graphic's size.");
        return failed(graphic, inner);
    }
    g_Graphic result = withoutData(graphic, inner);
    result.Data.reserve(skip + decoded.size());
    if (transparency) {
        result.Data.push_back(graphic.Data[0]);
    }
    result.Data.insert(result.Data.end(), decoded.begin(), decoded.end());
    return result;
}

g_Graphic g_CompressLZW(const g_Graphic& graphic)
{
    const int64_t code = graphic.Format;
    if (!acceptsLZW(code)) {
        return graphic;
    }
    g_Graphic result = withoutData(graphic, code + 100);
    if (graphic.Data.empty()) {
        return result;
    }
    const std::optional<int64_t> bound = dataBound(graphic, code);
    if (!bound) {
        kplog("g_CompressLZW: Invalid graphic size.");
        return graphic;
    }
    if (static_cast<int64_t>(graphic.Data.size()) > *bound) {
        kplog("g_CompressLZW: Data longer than the graphic's size.");
        return graphic;
    }
    // The stored stream: one byte with the code width, then the codes.
    result.Data = lzwcompress(graphic.Data);
    return result;
}

g_Graphic g_DecompressLZW(const g_Graphic& graphic)
{
    const int64_t code = graphic.Format;
    if (!hasLZW(code)) {
        return graphic;
    }
    const int64_t inner = code - 100;
    if (graphic.Data.empty()) {
        return failed(graphic, inner);
    }
    const std::optional<int64_t> bound = dataBound(graphic, inner);
    if (!bound) {
        kplog("g_DecompressLZW: Invalid graphic size.");
        return failed(graphic, inner);
    }
    // The compressor writes widths of 8 bits and more; a code can hold at
    // most 64 bits. Anything else is not a stream of this system, and width
    // 0 would make the unpacker produce codes without end.
    const int64_t width = graphic.Data[0];
    if (width < 8 || width > 64) {
        kplog("g_DecompressLZW: Invalid code width " + std::to_string(width) + ".");
        return failed(graphic, inner);
    }
    // The decoder reads the codes straight from the packed bytes and gives
    // up as soon as the output would pass the bound, so neither a code array
    // nor an oversized output is ever built. A stream that is valid but
    // holds no code gives nothing; the compressor never writes one for the
    // non-empty data it is given.
    bool valid = false;
    ByteArray text = lzwdecompress(graphic.Data, static_cast<size_t>(*bound), &valid);
    if (!valid || text.empty()) {
        kplog("g_DecompressLZW: Invalid LZW data or data beyond the graphic's size.");
        return failed(graphic, inner);
    }
    g_Graphic result = withoutData(graphic, inner);
    result.Data = std::move(text);
    return result;
}

g_Graphic g_RemoveCompressions(const g_Graphic& graphic)
{
    // The same as g_UnPack(g_DecompressRLE(g_DecompressLZW(graphic))), but a
    // layer that is absent is skipped here instead of being passed over by
    // a copy of the whole graphic: a base graphic is copied once.
    g_Graphic result = hasLZW(graphic.Format) ? g_DecompressLZW(graphic) : graphic;
    if (hasRLE(result.Format)) {
        result = g_DecompressRLE(result);
    }
    if (isPacked(result.Format)) {
        result = g_UnPack(result);
    }
    return result;
}

// MacPaint documents: a 512-byte header (a version number, 38 fill
// patterns, room to spare), then 720 rows of 576 pixels, each row of 72
// bytes packed on its own with PackBits; a set bit is black. Files that
// travelled through modems and online services carry a 128-byte MacBinary
// header in front, which names the Macintosh file type PNTG and the length
// of the document.
//
// A reader of our own: Debian has no library for MacPaint, and the format
// is PackBits over a fixed size.

#include <cstring>

#include "codecs/packbits.h"
#include "codecs/picture_decode_classic.h"
#include "codecs/picture_decode_pixels.h"
#include "tools/checked.h"

namespace {

constexpr size_t kMacBinaryHeader = 128, kMacPaintHeader = 512;
constexpr uint32_t kMacPaintWidth = 576, kMacPaintHeight = 720, kMacPaintRowBytes = kMacPaintWidth / 8;
// After the last row a document holds at most the rest of its last
// 512-byte disk block; more than that and the bytes are no MacPaint file.
constexpr size_t kMacPaintMostAfter = 1024;

// The MacBinary header of a MacPaint document: version 0, a name of 1 to
// 63 bytes, file type PNTG, the zero bytes at 74 and 82.
bool macbinarypaint(const ByteArray& bytes)
{
    return bytes.size() >= kMacBinaryHeader && bytes[0] == 0 && bytes[1] >= 1 && bytes[1] <= 63 &&
           std::memcmp(bytes.data() + 65, "PNTG", 4) == 0 && bytes[74] == 0 && bytes[82] == 0;
}

// The document's bytes: after a MacBinary header, as long as its data fork
// (cut at the file's end); else the whole file.
std::span<const uint8_t> macpaintdocument(const ByteArray& bytes)
{
    const std::span<const uint8_t> all(bytes);
    if (!macbinarypaint(bytes)) return all;
    const uint64_t length = ByteReader(bytes).u32beAt(83);
    const std::span<const uint8_t> rest = all.subspan(kMacBinaryHeader);
    return length < rest.size() ? rest.first(static_cast<size_t>(length)) : rest;
}

bool macpaintversion(std::span<const uint8_t> document)
{
    return document.size() >= kMacPaintHeader && document[0] == 0 && document[1] == 0 && document[2] == 0 &&
           document[3] <= 3;
}

// Unpacks the rows into bits (72 bytes a row). Strict: every row must be
// packed on its own and the document must end soon after the last one, as
// MacPaint writes it (the only proof of a document without MacBinary
// header). Lenient: a run may reach into the next row, and rows the file
// does not hold stay white. Returns whether the rows came out.
bool macpaintrows(std::span<const uint8_t> document, uint8_t* bits, bool strict)
{
    size_t at = kMacPaintHeader;
    for (uint32_t y = 0; y < kMacPaintHeight; ++y) {
        uint8_t* row = bits + y * kMacPaintRowBytes;
        if (unpackbitsrow(document, at, row, kMacPaintRowBytes, !strict)) continue;
        if (strict) return false;
        return y > 0;
    }
    return !strict || document.size() - at <= kMacPaintMostAfter;
}

}  // namespace

bool ismacpaintfile(const ByteArray& bytes)
{
    if (macbinarypaint(bytes)) return true;
    if (!macpaintversion(bytes)) return false;
    ByteArray bits(kMacPaintRowBytes * kMacPaintHeight);
    return macpaintrows(bytes, bits.data(), true);
}

std::optional<PlatformPicture> platformdecodemacpaint(const ByteArray& bytes)
{
    const bool wrapped = macbinarypaint(bytes);
    const std::span<const uint8_t> document = macpaintdocument(bytes);
    if (!macpaintversion(document) || platformpicturesizerefused(kMacPaintWidth, kMacPaintHeight)) return std::nullopt;
    ByteArray bits(kMacPaintRowBytes * kMacPaintHeight, 0);
    if (!macpaintrows(document, bits.data(), !wrapped)) return std::nullopt;
    PlatformPicture picture;
    picture.Width = kMacPaintWidth;
    picture.Height = kMacPaintHeight;
    allocatepixels(picture);
    for (size_t i = 0; i < picture.Pixels.size(); ++i) {
        picture.Pixels[i] = ((bits[i / 8] >> (7 - i % 8)) & 1) != 0 ? 0xFF000000u : 0xFFFFFFFFu;
    }
    return picture;
}

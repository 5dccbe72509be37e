/*
 * Finds the orientation number a photo carries and rearranges its pixels to match. A JPEG is
 * walked segment by segment to its Exif block, whose contents are a TIFF structure and go to the
 * same directory search that serves TIFF data directly. Both searches answer 1 for input they
 * cannot use, and the pixel step leaves a picture with that value untouched.
 */
#include "codecs/picture_orientation.h"

#include <cstring>
#include <vector>

#include "tools/checked.h"

namespace {

constexpr uint32_t kOrientationTag = 274;
constexpr uint32_t kShortType = 3;

// Where display pixel (x, y) of a picture shown upright comes from in the
// stored picture of width w and height h.
size_t storedIndex(int orientation, size_t x, size_t y, size_t w, size_t h)
{
    // For 5 to 8, x runs below h and y below w, so no subtraction wraps. With orientation 6, w = 3
    // and h = 2, display pixel (0, 0) comes from index (2 - 1 - 0) * 3 + 0 = 3, the start of the
    // bottom stored row.
    switch (orientation) {
    case 2: return y * w + (w - 1 - x);
    case 3: return (h - 1 - y) * w + (w - 1 - x);
    case 4: return (h - 1 - y) * w + x;
    case 5: return x * w + y;
    case 6: return (h - 1 - x) * w + y;
    case 7: return (h - 1 - x) * w + (w - 1 - y);
    case 8: return x * w + (w - 1 - y);
    default: return y * w + x;
    }
}

}  // namespace

int tifforientation(std::span<const uint8_t> tiff)
{
    if (tiff.size() < 8) return 1;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
    ByteReader r(tiff);
    auto u16 = [&](uint64_t at) { return little ? r.u16leAt(at) : r.u16beAt(at); };
    auto u32 = [&](uint64_t at) { return little ? r.u32leAt(at) : r.u32beAt(at); };
    if (u16(2) != 42) return 1;
    const uint64_t directory = u32(4);
    const uint32_t count = u16(directory);
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        // Entries of 12 bytes follow the 2-byte count: with the directory at 8, entry 1 starts at
        // 22. The 64-bit sum cannot wrap for any 32-bit directory offset.
        const uint64_t entry = directory + 2 + uint64_t{12} * i;
        if (u16(entry) != kOrientationTag) continue;
        // A single short sits in the first two bytes of the value field in either byte order.
        const uint32_t value = u16(entry + 8);
        const bool usable = r.ok() && u16(entry + 2) == kShortType && u32(entry + 4) == 1 && value >= 1 && value <= 8;
        return usable ? static_cast<int>(value) : 1;
    }
    return 1;
}

int jpegorientation(std::span<const uint8_t> jpeg)
{
    static const uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return 1;
    ByteReader r(jpeg);
    uint64_t at = 2;
    // Each segment: 0xFF, its marker (after any number of 0xFF fill
    // bytes), a big-endian length that counts itself and the data.
    while (r.ok()) {
        if (r.u8At(at) != 0xFF) return 1;
        const uint8_t marker = r.u8At(at + 1);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9 || !r.ok()) return 1;  // the scan or the end
        const uint32_t length = r.u16beAt(at + 2);
        // A length below 2 would wrap the data size, length - 2.
        if (!r.ok() || length < 2 || length > jpeg.size() - (at + 2)) return 1;
        const std::span<const uint8_t> data = jpeg.subspan(static_cast<size_t>(at + 4), length - 2);
        if (marker == 0xE1 && data.size() >= sizeof kExif && std::memcmp(data.data(), kExif, sizeof kExif) == 0) {
            // TIFF offsets count from the byte order mark, so the six Exif bytes are cut off
            // first.
            return tifforientation(data.subspan(sizeof kExif));
        }
        at += 2 + uint64_t{length};
    }
    return 1;
}

void orientpicture(PlatformPicture& picture, int orientation)
{
    if (orientation < 2 || orientation > 8) return;
    const auto w = static_cast<size_t>(picture.Width), h = static_cast<size_t>(picture.Height);
    if (picture.Pixels.size() != w * h) return;
    const bool swapped = orientation >= 5;
    const size_t outw = swapped ? h : w, outh = swapped ? w : h;
    // A second buffer is needed because writing in place would overwrite pixels still to be read.
    std::vector<uint32_t> out(picture.Pixels.size());
    for (size_t y = 0; y < outh; ++y) {
        for (size_t x = 0; x < outw; ++x) out[y * outw + x] = picture.Pixels[storedIndex(orientation, x, y, w, h)];
    }
    picture.Pixels = std::move(out);
    picture.Width = static_cast<int64_t>(outw);
    picture.Height = static_cast<int64_t>(outh);
}

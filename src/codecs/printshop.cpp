/*
 * Recognises Print Shop clip art from catalog data and turns its bit planes into opaque pixels.
 * printshopkind yields the kind that printshoppicture takes to set the number of planes. The
 * decoder checks the length again itself, so it does not depend on the catalog's size.
 */
#include "codecs/printshop.h"

namespace {

constexpr uint8_t kProdosBinary = 0x06, kDosBinary = 0x04, kPrintShopGs = 0xF8;

// The colours of a colour picture by its yellow, magenta and cyan bits
// (yellow the highest), as the program showed them.
constexpr uint32_t kColours[8] = {0xFFFFFFFF, 0xFF0000FF, 0xFFFF0000, 0xFFCC00CC,
                                  0xFFFFFF00, 0xFF00FF00, 0xFFFF6600, 0xFF000000};

bool bit(std::span<const uint8_t> plane, int64_t x, int64_t y)
{
    // Needs x and y inside the picture, as nothing is checked here. For x = 10, y = 2 it reads
    // byte 22 + 1 = 23, shifted right by 5.
    return ((plane[static_cast<size_t>(y * kPrintShopWidth / 8 + x / 8)] >> (7 - x % 8)) & 1) != 0;
}

}  // namespace

PrintShopKind printshopkind(bool prodos, uint8_t fileType, uint32_t aux, uint64_t size)
{
    const bool loadsAtClipArt = aux == 0x4800 || aux == 0x5800 || aux == 0x6800 || aux == 0x7800;
    if (fileType == (prodos ? kProdosBinary : kDosBinary) && loadsAtClipArt && (size == 572 || size == 576)) {
        return PrintShopKind::Monochrome;
    }
    if (!prodos || fileType != kPrintShopGs) return PrintShopKind::None;
    if (aux == 0xC313 && size >= kPrintShopPlane) return PrintShopKind::Monochrome;
    if (aux == 0xC323 && size >= 3 * kPrintShopPlane) return PrintShopKind::Colour;
    return PrintShopKind::None;
}

std::optional<PlatformPicture> printshoppicture(std::span<const uint8_t> bytes, PrintShopKind kind)
{
    const size_t planes = kind == PrintShopKind::Colour ? 3 : kind == PrintShopKind::Monochrome ? 1 : 0;
    // This check keeps every plane read below within bytes.
    if (planes == 0 || bytes.size() < planes * kPrintShopPlane) return std::nullopt;
    PlatformPicture picture;
    picture.Width = kPrintShopWidth;
    picture.Height = kPrintShopHeight;
    picture.Pixels.resize(static_cast<size_t>(kPrintShopWidth * kPrintShopHeight));
    for (int64_t y = 0; y < kPrintShopHeight; ++y) {
        for (int64_t x = 0; x < kPrintShopWidth; ++x) {
            unsigned index = 0;
            // The first plane ends up highest: bits 1, 0, 1 give index 5, 0xFF00FF00.
            for (size_t p = 0; p < planes; ++p)
                index = index << 1 | (bit(bytes.subspan(p * kPrintShopPlane), x, y) ? 1 : 0);
            // One plane bypasses kColours, where index 1 would give 0xFFFF0000 instead of black.
            picture.Pixels[static_cast<size_t>(y * kPrintShopWidth + x)] =
                planes == 1 ? (index != 0 ? 0xFF000000u : 0xFFFFFFFFu) : kColours[index];
        }
    }
    return picture;
}

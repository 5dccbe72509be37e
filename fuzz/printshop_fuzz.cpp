// Print Shop clip art: whatever the bytes and whichever kind the catalog
// claims, a picture read is 88 x 52 opaque pixels of the kind's colours.
#include <cstdint>
#include <cstdlib>

#include "codecs/printshop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    for (const PrintShopKind kind : {PrintShopKind::None, PrintShopKind::Monochrome, PrintShopKind::Colour}) {
        const auto picture = printshoppicture(bytes, kind);
        if (!picture) continue;
        if (kind == PrintShopKind::None || picture->Width != kPrintShopWidth || picture->Height != kPrintShopHeight ||
            picture->Pixels.size() != static_cast<size_t>(kPrintShopWidth * kPrintShopHeight))
            std::abort();
        for (const uint32_t pixel : picture->Pixels)
            if ((pixel >> 24) != 0xFF) std::abort();
    }
    if (size >= 4) {
        const PrintShopKind kind = printshopkind((data[0] & 1) != 0, data[1], data[2] << 8 | data[3], size);
        if (kind != PrintShopKind::None && !printshoppicture(bytes, kind)) std::abort();
    }
    return 0;
}

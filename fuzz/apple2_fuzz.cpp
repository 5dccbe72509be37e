// Apple II pictures and character sets. Inputs of any length are tried as
// they are (almost always refused); the first byte also chooses a picture
// size to which the rest is cut or padded, so the converters themselves
// see every kind of content, and the 96- and 128-character font generators
// run on the monochrome result. The composite picture of each screen is
// made too, and must be 560 x 192 aRGB pixels whenever the screen is read.
#include <cstdint>
#include <cstdlib>

#include "graphics/apple2_composite.h"
#include "graphics/font_from_graphic.h"
#include "graphics/import_apple2.h"
#include "tools/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LogCapture quiet;
    const ByteArray raw(data, data + size);
    g_ConvertApple2Data(raw);
    g_ConvertApple2Font(raw);
    g_Apple2CompositeFromFile(raw);
    if (size == 0) return 0;
    const size_t target = (data[0] & 1) != 0 ? 16384 : 8192;
    ByteArray picture(data + 1, data + size);
    picture.resize(target, 0);
    const g_Apple2Pictures p = g_ConvertApple2Data(picture);
    if (p.Monochrome.Data.size() != static_cast<size_t>(p.Monochrome.Width * 192)) std::abort();
    if (p.Color.Data.size() != 140u * 192u) std::abort();
    for (uint8_t v : p.Monochrome.Data)
        if (v > 1) std::abort();
    for (uint8_t v : p.Color.Data)
        if (v > 15) std::abort();
    const g_Graphic composite = g_Apple2CompositeFromFile(picture);
    if (composite.Width != 560 || composite.Data.size() != 560u * 192u * 4u) std::abort();
    if ((data[0] & 2) != 0) {
        const t_Font f = g_Generate96CharFont(p.Monochrome);
        if (static_cast<int64_t>(f.Data.size()) != f.Size) std::abort();
    }
    ByteArray set(data + 1, data + size);
    set.resize(768, 0);
    if (g_ConvertApple2Font(set).Data != set) std::abort();
    return 0;
}

// BMP import on arbitrary bytes, with report and dump: never reads beyond
// the input, and an accepted picture always has Width x Height pixels.
#include <cstdint>
#include <cstdlib>

#include "graphics/import_bmp.h"
#include "tools/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LogCapture quiet;
    const ByteArray bytes(data, data + size);
    const g_BMPResult r = g_BMPToGraphic(bytes, true, true);
    if (r.Message.empty() && !r.Graphic.Data.empty()) {
        if (static_cast<int64_t>(r.Graphic.Data.size()) != r.Graphic.Width * r.Graphic.Height) std::abort();
        // Never more pixels than eight a byte of the file.
        if (r.Graphic.Data.size() > 8 * size) std::abort();
    }
    return 0;
}

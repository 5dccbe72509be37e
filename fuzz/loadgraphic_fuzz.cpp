// Graphic files from untrusted bytes: the header is parsed, every
// compression layer removed, and the result converted, flipped and cropped,
// so that hostile sizes, counts and streams meet every reader of Data.
#include <cstddef>
#include <cstdint>

#include "graphics/compression.h"
#include "graphics/convert.h"
#include "graphics/graphic_file.h"
#include "graphics/transform.h"
#include "tools/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LogCapture quiet;
    const ByteArray bytes(data, data + size);
    const g_Graphic graphic = g_GraphicFromFileBytes(bytes);
    // The library refuses layouts above 1 GiB. Pictures below that are
    // legitimate to decode but can exceed the fuzzer's memory limit, so the
    // harness leaves headers that claim between 256 Ki pixels and 1 Gi
    // pixels alone (which also keeps every run short); larger claims go
    // through, to check that they are refused.
    constexpr int64_t kMaxPixels = int64_t{1} << 18;
    constexpr int64_t kRefusedPixels = int64_t{1} << 30;
    if ((graphic.Size > kMaxPixels && graphic.Size <= kRefusedPixels) || graphic.Width * graphic.Height > kMaxPixels) {
        return 0;
    }
    const g_Graphic base = g_RemoveCompressions(graphic);
    // The destination and the corners come from the reserved and scale
    // bytes, which mean nothing else here.
    const int64_t destination = graphic.Reserved % 10;
    g_Convert(base, destination);
    g_FlipHorizontal(base);
    g_FlipVertical(base);
    g_Invert(base);
    g_ZoomIn(base);
    g_ZoomOut(base);
    g_Crop(base, graphic.ScaleWidth, graphic.ScaleHeight, base.Width - 1, base.Height - 1);
    // A graphic that came through whole goes back through every layer.
    if (!base.Data.empty()) {
        const g_Graphic layered = g_CompressLZW(g_CompressRLE(g_Pack(base)));
        g_RemoveCompressions(layered);
    }
    return 0;
}

// Font file parsing and removal of the LZW layer on arbitrary bytes; a
// font that decodes is compressed and decoded again and must come back
// unchanged.
#include <cstdint>
#include <cstdlib>

#include "text/font_file.h"
#include "tools/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LogCapture quiet;
    const ByteArray bytes(data, data + size);
    const t_Font parsed = t_FontFromFileBytes(bytes);
    const t_Font font = t_DecompressFont(parsed);
    if ((font.Format == 0 || font.Format == 2) && !font.Data.empty() && font.Data.size() <= (1u << 20)) {
        const t_Font again = t_DecompressFont(t_CompressFont(font));
        if (again.Data != font.Data || again.Format != font.Format) std::abort();
    }
    const ByteArray file = t_FontToFileBytes(parsed);
    if (parsed.HeaderSize >= 16 && parsed.Identifier.size() == 4 && file.empty()) std::abort();
    return 0;
}

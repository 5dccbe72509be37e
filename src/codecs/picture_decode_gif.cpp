// GIF files through giflib: the first picture of the file, placed on the
// logical screen (the canvas) at its offset, as the first frame of an
// animation is shown. The canvas outside the picture is transparent; a
// palette index the colour map does not hold is opaque black. The
// transparent index of the graphic control extension before the picture
// is honoured; interlaced rows are put back in their order. A file cut in
// the middle of the picture gives the rows that are there, the rest
// transparent.

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "codecs/picture_decode_pixels.h"
#include "codecs/picture_decode_readers.h"

namespace {

struct GifSource {
    const ByteArray* bytes;
    size_t at;
};

int gifread(GifFileType* gif, GifByteType* out, int length)
{
    auto* source = static_cast<GifSource*>(gif->UserData);
    if (length <= 0) return 0;
    const size_t left = source->bytes->size() - source->at;
    const size_t n = std::min(left, static_cast<size_t>(length));
    std::memcpy(out, source->bytes->data() + source->at, n);
    source->at += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// Skips the records before the first picture, taking the transparent
// index from a graphic control extension (-1 when none). False when the
// file ends or breaks before a picture.
bool gifseekpicture(GifFileType* gif, int& transparent)
{
    transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return false;
        if (type == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif) == GIF_OK;
        if (type != EXTENSION_RECORD_TYPE) return false;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
            GraphicsControlBlock control{};
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparent = control.TransparentColor;
        }
        while (block != nullptr) {
            if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
        }
    }
}

// The canvas row of each of the picture's rows in file order: interlaced
// pictures store every 8th row from 0, every 8th from 4, every 4th from
// 2, then every 2nd from 1.
std::vector<int> giforder(int height, bool interlaced)
{
    std::vector<int> order;
    order.reserve(static_cast<size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) order.push_back(y);
        return order;
    }
    const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = starts[pass]; y < height; y += steps[pass]) order.push_back(y);
    }
    return order;
}

// Reads the picture's rows onto the canvas, each clipped to it. Stops at
// the first row giflib cannot read (a cut file).
void gifrows(GifFileType* gif, int transparent, PlatformPicture& canvas)
{
    const GifImageDesc& d = gif->Image;
    const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        const bool known = map != nullptr && i < map->ColorCount;
        const GifColorType c = known ? map->Colors[i] : GifColorType{0, 0, 0};
        colours[i] = i == transparent ? 0u : 0xFF000000u | (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
    }
    std::vector<GifPixelType> row(static_cast<size_t>(d.Width));
    for (const int y : giforder(d.Height, d.Interlace)) {
        if (DGifGetLine(gif, row.data(), d.Width) != GIF_OK) return;
        const int64_t cy = int64_t{d.Top} + y;
        if (cy >= canvas.Height) continue;
        uint32_t* out = canvas.Pixels.data() + static_cast<size_t>(cy) * static_cast<size_t>(canvas.Width);
        for (int x = 0; x < d.Width && d.Left + x < canvas.Width; ++x)
            out[d.Left + x] = colours[row[static_cast<size_t>(x)]];
    }
}

}  // namespace

bool isgiffile(const ByteArray& bytes)
{
    return bytes.size() >= 6 &&
           (std::memcmp(bytes.data(), "GIF87a", 6) == 0 || std::memcmp(bytes.data(), "GIF89a", 6) == 0);
}

std::optional<PlatformPicture> platformdecodegif(const ByteArray& bytes)
{
    if (!isgiffile(bytes)) return std::nullopt;
    GifSource source{&bytes, 0};
    int error = 0;
    const GifHandle gif(DGifOpen(&source, gifread, &error));
    if (!gif) return std::nullopt;
    int transparent = -1;
    if (!gifseekpicture(gif.get(), transparent)) return std::nullopt;
    const GifImageDesc& d = gif->Image;
    if (d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0) return std::nullopt;
    // The logical screen is the canvas; a screen of no size (some writers
    // leave it 0) takes the picture's extent.
    PlatformPicture canvas;
    canvas.Width = gif->SWidth > 0 ? gif->SWidth : int64_t{d.Left} + d.Width;
    canvas.Height = gif->SHeight > 0 ? gif->SHeight : int64_t{d.Top} + d.Height;
    if (platformpicturesizerefused(static_cast<uint64_t>(canvas.Width), static_cast<uint64_t>(canvas.Height))) {
        return std::nullopt;
    }
    allocatepixels(canvas);
    gifrows(gif.get(), transparent, canvas);
    return canvas;
}

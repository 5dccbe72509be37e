#include "graphics/import_apple2.h"

#include "tools/log.h"

namespace {

constexpr size_t kHiresBytes = 8192;
constexpr int64_t kRows = 192;

// Offset of row y (0..191) in the picture data: the screen interleaves
// groups of eight rows in 1 KiB steps, eight groups in 128-byte steps and
// the three thirds of the screen in 40-byte steps.
size_t rowoffset(int64_t y)
{
    return static_cast<size_t>((y % 8) * 0x400 + ((y / 8) % 8) * 0x80 + (y / 64) * 0x28);
}

// Hi-res colour of a pixel pair, index = 4 x palette bit + 2 x left + right.
constexpr uint8_t kHiresColor[8] = {0, 12, 3, 15, 0, 9, 6, 15};
// Double hi-res colour of four pixels, index = 8 p0 + 4 p1 + 2 p2 + p3.
constexpr uint8_t kDoubleHiresColor[16] = {0, 1, 8, 9, 4, 5, 12, 13, 2, 3, 10, 11, 6, 7, 14, 15};

g_Graphic makegraphic(int64_t format, int64_t width, int64_t scaleWidth)
{
    g_Graphic g = g_EmptyGraphic();
    g.Format = format;
    g.Width = width;
    g.Height = kRows;
    g.Size = width * kRows;
    g.ScaleWidth = scaleWidth;
    g.ScaleHeight = 2;
    g.Reserved = 0;
    g.Data.assign(static_cast<size_t>(width * kRows), 0);
    return g;
}

g_Apple2Pictures hires(const ByteArray& data)
{
    g_Apple2Pictures out;
    out.Monochrome = makegraphic(g_FormatMonochrome, 280, 2);
    out.Color = makegraphic(g_Format16Color, 140, 4);
    uint8_t* mono = out.Monochrome.Data.data();
    uint8_t* color = out.Color.Data.data();
    for (int64_t y = 0; y < kRows; ++y) {
        const uint8_t* row = data.data() + rowoffset(y);
        uint8_t* m = mono + y * 280;
        // 1 for a set pixel, 3 for a set pixel whose byte has the palette bit.
        for (int64_t x = 0; x < 280; ++x) {
            const uint8_t b = row[x / 7];
            if ((b >> (x % 7)) & 1) m[x] = (b & 0x80) != 0 ? 3 : 1;
        }
        uint8_t* c = color + y * 140;
        for (int64_t i = 0; i < 140; ++i) {
            const uint8_t left = m[2 * i];
            const uint8_t right = m[2 * i + 1];
            const int palette = (left == 3 || right == 3) ? 4 : 0;
            c[i] = kHiresColor[palette + 2 * (left != 0) + (right != 0)];
            if (left == 3) m[2 * i] = 1;
            if (right == 3) m[2 * i + 1] = 1;
        }
    }
    return out;
}

g_Apple2Pictures doublehires(const ByteArray& data)
{
    g_Apple2Pictures out;
    out.Monochrome = makegraphic(g_FormatMonochrome, 560, 1);
    out.Color = makegraphic(g_Format16Color, 140, 4);
    uint8_t* mono = out.Monochrome.Data.data();
    uint8_t* color = out.Color.Data.data();
    for (int64_t y = 0; y < kRows; ++y) {
        const size_t offset = rowoffset(y);
        const uint8_t* first = data.data() + offset;
        const uint8_t* second = data.data() + kHiresBytes + offset;
        uint8_t* m = mono + y * 560;
        // Each 14-pixel group shows seven bits of the second bank's byte,
        // then seven of the first bank's; bit 7 takes no part.
        for (int64_t x = 0; x < 560; ++x) {
            const int64_t k = x % 14;
            const uint8_t b = k < 7 ? second[x / 14] : first[x / 14];
            m[x] = (b >> (k < 7 ? k : k - 7)) & 1;
        }
        uint8_t* c = color + y * 140;
        for (int64_t i = 0; i < 140; ++i) {
            const uint8_t* p = m + 4 * i;
            c[i] = kDoubleHiresColor[8 * p[0] + 4 * p[1] + 2 * p[2] + p[3]];
        }
    }
    return out;
}

}  // namespace

g_Apple2Pictures g_ConvertApple2Data(const ByteArray& data)
{
    // Only the two raw screen sizes are pictures. Files of 8184 or 8188
    // bytes (saved without the last screen hole) and files with a 4-byte
    // DOS header are refused as well; the command reports that to the user.
    if (data.size() == kHiresBytes) return hires(data);
    if (data.size() == 2 * kHiresBytes) return doublehires(data);
    kplog("g_ConvertApple2Data: Illegal hires data size");
    return {g_EmptyGraphic(), g_EmptyGraphic()};
}

t_Font g_ConvertApple2Font(const ByteArray& data)
{
    t_Font font = t_EmptyFont();
    if (data.size() != 768) return font;
    font.Format = 0;
    font.Size = 768;
    font.Start = 32;
    font.End = 127;
    font.Width = 7;
    font.Height = 8;
    font.Reserved = 0;
    font.Data = data;
    return font;
}

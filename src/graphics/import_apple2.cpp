#include "graphics/import_apple2.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>

#include "codecs/superhires.h"
#include "graphics/apple2_composite.h"
#include "records/palette.h"
#include "tools/checked.h"
#include "tools/log.h"

namespace {

constexpr size_t kHiresBytes = 8192;
constexpr int64_t kRows = 192;

size_t rowoffset(int64_t y) { return g_Apple2RowOffset(y); }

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

g_Apple2Pictures doublehires(const ByteArray& data, bool auxFirst)
{
    g_Apple2Pictures out;
    out.Monochrome = makegraphic(g_FormatMonochrome, 560, 1);
    out.Color = makegraphic(g_Format16Color, 140, 4);
    uint8_t* mono = out.Monochrome.Data.data();
    uint8_t* color = out.Color.Data.data();
    const uint8_t* aux = data.data() + (auxFirst ? 0 : kHiresBytes);
    const uint8_t* main = data.data() + (auxFirst ? kHiresBytes : 0);
    for (int64_t y = 0; y < kRows; ++y) {
        const size_t offset = rowoffset(y);
        uint8_t* m = mono + y * 560;
        // Each 14-pixel group shows seven bits of the auxiliary byte, then
        // seven of the main byte; bit 7 takes no part.
        for (int64_t x = 0; x < 560; ++x) {
            const int64_t k = x % 14;
            const uint8_t b =
                k < 7 ? aux[offset + static_cast<size_t>(x / 14)] : main[offset + static_cast<size_t>(x / 14)];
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

// How much a decoded double hi-res picture changes from one pixel to the
// next along its rows: the colour pixels that differ from their left
// neighbour plus half the dots that do. A picture read in the wrong order
// has its 7-dot runs swapped in pairs, which tears apart strokes that cross
// from one byte into the next and scrambles the 4-dot colour cells.
int64_t roughness(const g_Apple2Pictures& p)
{
    int64_t colour = 0, dots = 0;
    for (int64_t y = 0; y < kRows; ++y) {
        const uint8_t* c = p.Color.Data.data() + y * 140;
        for (int64_t i = 1; i < 140; ++i) colour += c[i] != c[i - 1];
        const uint8_t* m = p.Monochrome.Data.data() + y * 560;
        for (int64_t x = 1; x < 560; ++x) dots += m[x] != m[x - 1];
    }
    return 2 * colour + dots;
}

// The unrest of the composite picture of one order: see
// g_Apple2OrderMeasures.
int64_t compositeUnrest(const ByteArray& screen, bool auxFirst)
{
    const g_Apple2DotScreen dots = g_Apple2DoubleHiresDots(screen, auxFirst);
    int64_t total = 0;
    for (int64_t y = 0; y < kRows; ++y) {
        const uint8_t* line = dots.Dots.data() + y * g_Apple2Dots;
        // The summed colour of each 7-dot run (one byte's dots).
        std::array<std::array<int64_t, 3>, 80> runs{};
        for (int64_t x = 0; x < g_Apple2Dots; ++x) {
            const uint8_t c = g_Apple2CompositeColor(line, x, dots.Phase);
            std::array<int64_t, 3>& run = runs[static_cast<size_t>(x / 7)];
            run[0] += g_PaletteRed[c], run[1] += g_PaletteGreen[c], run[2] += g_PaletteBlue[c];
        }
        for (size_t r = 0; r + 1 < runs.size(); ++r)
            for (size_t k = 0; k < 3; ++k) total += std::llabs(runs[r + 1][k] - runs[r][k]);
    }
    return total;
}

// The order mark of our writer: bit 7 of every shown byte of the first
// bank is (row + column) mod 2 and of the second bank the opposite, a
// checkerboard that no picture program writes by chance.
bool marked(const ByteArray& data)
{
    for (int64_t y = 0; y < kRows; ++y) {
        const size_t offset = rowoffset(y);
        for (int64_t k = 0; k < 40; ++k) {
            const int bit = static_cast<int>((y + k) & 1);
            if ((data[offset + static_cast<size_t>(k)] >> 7) != bit) return false;
            if ((data[kHiresBytes + offset + static_cast<size_t>(k)] >> 7) != 1 - bit) return false;
        }
    }
    return true;
}

uint16_t word(const ByteArray& data, size_t at)
{
    ByteReader reader(std::span<const uint8_t>(data.data(), data.size()));
    reader.seek(at);
    const uint8_t lo = reader.u8();
    const uint8_t hi = reader.u8();
    return reader.ok() ? static_cast<uint16_t>(lo | (hi << 8)) : 0;
}

}  // namespace

ByteArray g_Apple2Screen(const ByteArray& file)
{
    // The screen sizes: full hi-res, hi-res without its last hole, double
    // hi-res.
    auto screen = [](size_t n) { return n == kHiresBytes || n == kHiresBytes - 8 || n == 2 * kHiresBytes; };
    size_t from = 0;
    size_t n = file.size();
    if (!screen(n) && n > 4 && screen(n - 4)) {
        const uint16_t address = word(file, 0);
        const uint16_t length = word(file, 2);
        if ((address != 0x2000 && address != 0x4000) || length != n - 4) return {};
        from = 4;
        n -= 4;
    }
    if (!screen(n)) return {};
    ByteArray out(file.begin() + static_cast<std::ptrdiff_t>(from), file.end());
    if (n == kHiresBytes - 8) out.resize(kHiresBytes, 0);
    return out;
}

ByteArray g_Apple2PackedScreen(const ByteArray& file)
{
    for (const size_t screen : {kHiresBytes, 2 * kHiresBytes}) {
        size_t consumed = 0;
        ByteArray out = unpackbytes(file, screen, consumed);
        if (out.size() == screen && consumed == file.size()) return out;
    }
    return {};
}

g_Apple2BankOrder g_Apple2DetectBankOrder(const ByteArray& screen)
{
    if (screen.size() != 2 * kHiresBytes) return {};
    if (marked(screen)) return {true, g_Apple2OrderMarked};
    const g_Apple2OrderMeasures m = g_Apple2MeasureBankOrder(screen);
    // Each measure's share of difference, -1..1, positive for aux first.
    auto share = [](int64_t mainFirst, int64_t auxFirst) {
        const double sum = static_cast<double>(mainFirst) + static_cast<double>(auxFirst);
        return sum == 0 ? 0.0 : (static_cast<double>(mainFirst) - static_cast<double>(auxFirst)) / sum;
    };
    // The 140 x 192 reading says nothing below 1 % of the smoother reading
    // or a few dozen changes (a blank screen, a single dot, noise). The
    // composite picture, whose two orders differ by a third to two thirds
    // on real pictures, says nothing below a share of 0.1 (drawings in
    // white lines and even fields of a repeating pattern come out near
    // alike in both orders there) or below what 48 lit dots can make (each
    // colours 4 dots of up to 765 units, seen from two run borders).
    const int64_t margin = std::max<int64_t>(48, std::min(m.CellsMainFirst, m.CellsAuxFirst) / 100);
    const bool cellsSay = std::llabs(m.CellsMainFirst - m.CellsAuxFirst) > margin;
    const double composite = share(m.CompositeMainFirst, m.CompositeAuxFirst);
    const bool compositeSays =
        std::fabs(composite) > 0.1 && std::llabs(m.CompositeMainFirst - m.CompositeAuxFirst) > 48 * 4 * 765 * 2;
    if (!cellsSay && !compositeSays) return {};
    // Where both speak, the composite picture counts half: it alone reads
    // screens dithered dot by dot, but the cells see line drawings better.
    const double vote =
        (cellsSay ? share(m.CellsMainFirst, m.CellsAuxFirst) : 0.0) + (compositeSays ? composite / 2 : 0.0);
    if (vote == 0) return {};
    return {vote > 0, g_Apple2OrderContent};
}

g_Apple2OrderMeasures g_Apple2MeasureBankOrder(const ByteArray& screen)
{
    g_Apple2OrderMeasures m;
    if (screen.size() != 2 * kHiresBytes) return m;
    m.CellsMainFirst = roughness(doublehires(screen, false));
    m.CellsAuxFirst = roughness(doublehires(screen, true));
    m.CompositeMainFirst = compositeUnrest(screen, false);
    m.CompositeAuxFirst = compositeUnrest(screen, true);
    return m;
}

g_Apple2Pictures g_ConvertApple2DoubleHires(const ByteArray& screen, bool auxFirst)
{
    if (screen.size() != 2 * kHiresBytes) {
        kplog("g_ConvertApple2Data: Illegal hires data size");
        return {g_EmptyGraphic(), g_EmptyGraphic()};
    }
    return doublehires(screen, auxFirst);
}

g_Apple2Pictures g_ConvertApple2Data(const ByteArray& data)
{
    const ByteArray screen = g_Apple2Screen(data);
    if (screen.size() == kHiresBytes) return hires(screen);
    if (screen.size() == 2 * kHiresBytes) return doublehires(screen, g_Apple2DetectBankOrder(screen).AuxFirst);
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

g_Graphic g_Apple2CompositeFromFile(const ByteArray& data)
{
    const ByteArray screen = g_Apple2Screen(data);
    if (screen.size() == kHiresBytes) return g_Apple2CompositeGraphic(g_Apple2HiresDots(screen));
    if (screen.size() != 2 * kHiresBytes) return g_EmptyGraphic();
    return g_Apple2CompositeDoubleHires(screen, g_Apple2DetectBankOrder(screen).AuxFirst);
}

#include "graphics/export_apple2_composite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "graphics/export_apple2.h"
#include "graphics/import_apple2.h"
#include "records/palette.h"

namespace {

constexpr int64_t kW = g_Apple2Dots;
constexpr int64_t kH = g_Apple2Lines;
constexpr size_t kWriterBank = 8192;
// Dark dots kept on both sides of a line, so that a window never leaves it.
constexpr int64_t kPad = 4;
// Diffused error is kept within this much of the 0..1 range, so that a
// colour no pattern can show does not pile up error without end.
constexpr float kErrorRoom = 0.5f;
// A dot is charged half the squared CIELAB distance of its colour from its
// target and half the squared distance in the square roots of linear light,
// scaled by this (black to white: 9000 there, 10000 in CIELAB). CIELAB
// alone makes the strong colours of the palette look too far from a mid
// tone, so that grey-blue or skin comes out as black and white; the root of
// linear light sees a blue dot among dark ones as the blue-grey mixture it
// makes, and so keeps the hue, while CIELAB keeps the dots' grain even.
constexpr float kRootScale = 3000.0f;

struct LabColor {
    float L = 0, A = 0, B = 0;
};

// CIELAB (D65) of a linear colour, each channel first held to 0..1.
LabColor labOf(const float* rgb)
{
    const float r = std::clamp(rgb[0], 0.0f, 1.0f), g = std::clamp(rgb[1], 0.0f, 1.0f),
                b = std::clamp(rgb[2], 0.0f, 1.0f);
    const float x = (0.4124564f * r + 0.3575761f * g + 0.1804375f * b) / 0.95047f;
    const float y = 0.2126729f * r + 0.7151522f * g + 0.0721750f * b;
    const float z = (0.0193339f * r + 0.1191920f * g + 0.9503041f * b) / 1.08883f;
    auto f = [](float t) {
        return t > 216.0f / 24389.0f ? std::cbrt(t) : t * (24389.0f / 27.0f / 116.0f) + 16.0f / 116.0f;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The 16 system colours in linear light and in CIELAB.
struct Palette {
    std::array<std::array<float, 3>, 16> Linear{};
    std::array<std::array<float, 3>, 16> Root{};  // square roots of Linear
    std::array<LabColor, 16> Lab{};
};

const Palette& palette()
{
    static const Palette p = [] {
        Palette out;
        for (uint32_t i = 0; i < 16; ++i) {
            const t_RGBColor c = t_PaletteColor(i);
            out.Linear[i] = {g_LinearFromSRGB(c.Red), g_LinearFromSRGB(c.Green), g_LinearFromSRGB(c.Blue)};
            out.Lab[i] = labOf(out.Linear[i].data());
            for (size_t k = 0; k < 3; ++k) out.Root[i][k] = std::sqrt(out.Linear[i][k]);
        }
        return out;
    }();
    return p;
}

// One line being chosen: its dots, the error carried into it and the next
// line, and for every dot the squared CIELAB distance of its target from
// each of the 16 colours. Copyable, so that hi-res can try a byte two ways.
struct LineState {
    std::vector<uint8_t> Bits;  // kW + 2 kPad dots, dot x at x + kPad
    std::vector<uint8_t> Pal;   // the palette bit of each dot's byte (cells model), kW dots
    std::vector<float> Cur;     // error for this line, (kW + 2) x 3, dot x at x + 1
    std::vector<float> Next;    // error for the next line, same layout
    std::vector<float> Dist;    // kW x 16
    int64_t Final = -1;         // dots up to here are settled and diffused
    double Spent = 0;           // distance of the settled dots
};

// The two ways a screen is seen: the composite model of apple2_composite.h,
// and the RGB monitor's reading of hi-res, 140 cells of four dots, each
// cell coloured by its two hi-res pixels and the palette bit of the bytes
// that light them (as g_ConvertApple2Data reads it).
enum class Model { Composite, Cells };

// Hi-res cell colour, index = 4 x palette bit + 2 x left pixel + right pixel.
constexpr uint8_t kCellColor[8] = {0, 12, 3, 15, 0, 9, 6, 15};

class Ditherer {
public:
    Ditherer(const g_LinearPicture& picture, int64_t phase, int64_t depth, Model model = Model::Composite)
        : picture_(picture),
          phase_(phase),
          depth_(static_cast<int>(std::clamp<int64_t>(depth, 1, g_Apple2MaxLookAhead))),
          model_(model)
    {
        s.Bits.assign(static_cast<size_t>(kW + 2 * kPad), 0);
        s.Pal.assign(static_cast<size_t>(kW), 0);
        s.Cur.assign(static_cast<size_t>((kW + 2) * 3), 0.0f);
        s.Next = s.Cur;
        s.Dist.assign(static_cast<size_t>(kW * 16), 0.0f);
    }

    LineState s;

    int depth() const { return depth_; }

    void beginRow(int64_t y)
    {
        y_ = y;
        std::swap(s.Cur, s.Next);
        std::fill(s.Next.begin(), s.Next.end(), 0.0f);
        std::fill(s.Bits.begin(), s.Bits.end(), 0);
        std::fill(s.Pal.begin(), s.Pal.end(), 0);
        s.Final = -1;
        s.Spent = 0;
        for (int64_t x = 0; x < kW; ++x) refresh(x);
    }

    uint8_t& bit(int64_t x) { return s.Bits[static_cast<size_t>(x + kPad)]; }

    bool cells() const { return model_ == Model::Cells; }

    // The palette bit of the dots from x on (the cells model).
    void setPalette(int64_t from, uint8_t bit) { std::fill(s.Pal.begin() + from, s.Pal.end(), bit); }

    // The last dot whose colour the dots up to `hi` decide: in the composite
    // model a dot's window reaches two dots ahead, in the cells model a
    // dot's colour is settled with the last dot of its cell.
    int64_t known(int64_t hi) const { return cells() ? ((hi + 1) & ~int64_t{3}) - 1 : hi - 2; }

    // The colour dot x shows: the window from x - 1 to x + 2 (see the
    // model), or the colour of its cell.
    unsigned color(int64_t x) const
    {
        const uint8_t* b = s.Bits.data() + kPad;
        if (cells()) {
            const int64_t c = x & ~int64_t{3};
            const unsigned left = b[c], right = b[c + 2];
            const unsigned pal = (left & s.Pal[static_cast<size_t>(c)]) | (right & s.Pal[static_cast<size_t>(c + 2)]);
            return kCellColor[4 * pal + 2 * left + right];
        }
        unsigned index = 0;
        for (int64_t q = x - 1; q <= x + 2; ++q) index |= static_cast<unsigned>(b[q]) << ((q + phase_) & 3);
        return index;
    }

    float cost(int64_t x) const { return s.Dist[static_cast<size_t>(x * 16 + color(x))]; }

    // Settles dots up to `upTo`: charges each with the colour it shows and
    // hands its error on.
    void settle(int64_t upTo)
    {
        upTo = std::min(upTo, kW - 1);
        const Palette& pal = palette();
        for (int64_t x = s.Final + 1; x <= upTo; ++x) {
            const unsigned c = color(x);
            s.Spent += s.Dist[static_cast<size_t>(x * 16 + c)];
            float t[3];
            target(x, t);
            for (int k = 0; k < 3; ++k) {
                const float e = t[k] - pal.Linear[c][static_cast<size_t>(k)];
                s.Cur[static_cast<size_t>((x + 2) * 3 + k)] += e * (7.0f / 16);
                s.Next[static_cast<size_t>(x * 3 + k)] += e * (3.0f / 16);
                s.Next[static_cast<size_t>((x + 1) * 3 + k)] += e * (5.0f / 16);
                s.Next[static_cast<size_t>((x + 2) * 3 + k)] += e * (1.0f / 16);
            }
            if (x + 1 < kW) refresh(x + 1);
        }
        s.Final = std::max(s.Final, upTo);
    }

private:
    void target(int64_t x, float* t) const
    {
        const float* p = picture_.Pixels.data() + static_cast<size_t>((y_ * kW + x) * 3);
        const float* e = s.Cur.data() + static_cast<size_t>((x + 1) * 3);
        for (int k = 0; k < 3; ++k) t[k] = std::clamp(p[k] + e[k], -kErrorRoom, 1.0f + kErrorRoom);
    }

    void refresh(int64_t x)
    {
        float t[3];
        target(x, t);
        const LabColor want = labOf(t);
        const Palette& pal = palette();
        float* d = s.Dist.data() + static_cast<size_t>(x * 16);
        float root[3];
        for (int k = 0; k < 3; ++k) root[k] = std::sqrt(std::max(t[k], 0.0f));
        for (size_t c = 0; c < 16; ++c) {
            const LabColor& have = pal.Lab[c];
            const float dl = want.L - have.L, da = want.A - have.A, db = want.B - have.B;
            float light = 0;
            for (size_t k = 0; k < 3; ++k) {
                const float dr = root[k] - pal.Root[c][k];
                light += dr * dr;
            }
            d[c] = 0.5f * (dl * dl + da * da + db * db) + 0.5f * kRootScale * light;
        }
    }

    const g_LinearPicture& picture_;
    int64_t phase_;
    int depth_;
    Model model_;
    int64_t y_ = 0;
};

// The dots units set: unit m sets dots Lo(m)..Hi(m) to its bit.
struct DoubleHiresUnits {
    int64_t Count = kW;
    int64_t lo(int64_t m) const { return m; }
    int64_t hi(int64_t m) const { return m; }
};

// Hi-res pixels of bytes all delayed by Delay dots, as the search assumes
// the bytes ahead to be.
struct HiresUnits {
    int64_t Delay = 0;
    int64_t Count = 280;
    int64_t lo(int64_t m) const { return 2 * m + Delay; }
    int64_t hi(int64_t m) const { return std::min(2 * m + 1 + Delay, kW - 1); }
};

// The depth-first search over the bits of units m, m + 1, ...: the lowest
// total distance of the dots they settle, and the first unit's bit of the
// pattern that reaches it.
template <class Units>
class Search {
public:
    Search(Ditherer& d, const Units& units) : d_(d), units_(units) {}

    int first(int64_t m, double* best = nullptr)
    {
        best_ = std::numeric_limits<double>::infinity();
        choice_ = 0;
        start_ = m;
        walk(m, 0, d_.s.Final, 0.0, 0);
        if (best != nullptr) *best = best_;
        return choice_;
    }

private:
    void walk(int64_t m, int level, int64_t settled, double spent, int firstBit)
    {
        if (level == d_.depth() || m >= units_.Count) {
            if (spent < best_) {
                best_ = spent;
                choice_ = firstBit;
            }
            return;
        }
        const int64_t lo = units_.lo(m), hi = units_.hi(m);
        const int64_t upTo = std::min(d_.known(hi), kW - 1);
        for (int b = 0; b < 2; ++b) {
            for (int64_t x = lo; x <= hi; ++x) d_.bit(x) = static_cast<uint8_t>(b);
            double cost = spent;
            for (int64_t x = settled + 1; x <= upTo; ++x) cost += d_.cost(x);
            if (cost < best_) walk(m + 1, level + 1, std::max(settled, upTo), cost, m == start_ ? b : firstBit);
        }
        for (int64_t x = lo; x <= hi; ++x) d_.bit(x) = 0;
    }

    Ditherer& d_;
    const Units& units_;
    double best_ = 0;
    int choice_ = 0;
    int64_t start_ = 0;
};

bool fitsScreen(const g_LinearPicture& picture)
{
    return picture.Width == kW && picture.Height == kH && picture.Pixels.size() == static_cast<size_t>(kW * kH * 3);
}

// One hi-res byte k of the line dithered with bit 7 = high; the line state
// of the dots before it is in d. On a composite monitor the bit delays the
// byte by a dot, on an RGB monitor it chooses the byte's palette (and the
// bytes ahead are taken to share it). Gives the pixels' bits and leaves
// the dots settled whose colour does not depend on the next byte. The
// return value is the distance spent plus the best look-ahead beyond.
double hiresByte(Ditherer& d, int64_t k, int64_t high, uint8_t& bits)
{
    const int64_t start = 14 * k;
    const int64_t delay = d.cells() ? 0 : high;
    const HiresUnits units{delay};
    Search<HiresUnits> search(d, units);
    const double before = d.s.Spent;
    if (d.cells()) d.setPalette(start, static_cast<uint8_t>(high));
    if (delay != 0) d.bit(start) = start == 0 ? 0 : d.bit(start - 1);
    bits = 0;
    for (int64_t j = 0; j < 7; ++j) {
        const int64_t m = 7 * k + j;
        const int b = search.first(m);
        for (int64_t x = units.lo(m); x <= units.hi(m); ++x) d.bit(x) = static_cast<uint8_t>(b);
        bits |= static_cast<uint8_t>(b << j);
        d.settle(d.known(std::min(units.hi(m), start + 13)));
    }
    // A delayed byte's last dot stays in the next byte's first slot: a
    // delayed next byte repeats it there, an undelayed one overwrites it.
    double ahead = 0;
    if (7 * k + 7 < units.Count) search.first(7 * k + 7, &ahead);
    return d.s.Spent - before + ahead;
}

}  // namespace

g_Apple2DotScreen g_Apple2DoubleHiresCompositeDots(const g_LinearPicture& picture, int64_t depth)
{
    g_Apple2DotScreen out;
    out.Phase = 1;
    if (!fitsScreen(picture)) return out;
    out.Dots.assign(static_cast<size_t>(kW * kH), 0);
    Ditherer d(picture, 1, depth);
    const DoubleHiresUnits units;
    Search<DoubleHiresUnits> search(d, units);
    for (int64_t y = 0; y < kH; ++y) {
        d.beginRow(y);
        for (int64_t x = 0; x < kW; ++x) {
            d.bit(x) = static_cast<uint8_t>(search.first(x));
            d.settle(x - 2);
        }
        d.settle(kW - 1);
        std::copy(d.s.Bits.begin() + kPad, d.s.Bits.begin() + kPad + kW, out.Dots.begin() + y * kW);
    }
    return out;
}

namespace {

ByteArray hiresScreen(const g_LinearPicture& picture, int64_t depth, Model model)
{
    if (!fitsScreen(picture)) return {};
    ByteArray out(kWriterBank, 0);
    Ditherer d(picture, 0, depth, model);
    for (int64_t y = 0; y < kH; ++y) {
        d.beginRow(y);
        uint8_t* row = out.data() + g_Apple2RowOffset(y);
        for (int64_t k = 0; k < 40; ++k) {
            LineState plain = d.s;
            uint8_t plainBits = 0, delayedBits = 0;
            const double plainCost = hiresByte(d, k, 0, plainBits);
            std::swap(plain, d.s);
            const double delayedCost = hiresByte(d, k, 1, delayedBits);
            if (plainCost <= delayedCost) {
                d.s = std::move(plain);
                row[k] = plainBits;
            } else {
                row[k] = static_cast<uint8_t>(delayedBits | 0x80);
            }
        }
        d.settle(kW - 1);
    }
    return out;
}

// The hi-res screen with the pixels the graphic does not cover (neither of
// their two dots) dark, whatever error the dithering carried into them; a
// byte left without pixels loses its bit 7 too.
ByteArray uncovered(ByteArray screen, const ByteArray& cover)
{
    if (screen.size() != kWriterBank || cover.size() != static_cast<size_t>(kW * kH)) return screen;
    for (int64_t y = 0; y < kH; ++y) {
        uint8_t* row = screen.data() + g_Apple2RowOffset(y);
        const uint8_t* c = cover.data() + y * kW;
        for (int64_t m = 0; m < 280; ++m) {
            if (c[2 * m] == 0 && c[2 * m + 1] == 0) row[m / 7] &= static_cast<uint8_t>(~(1u << (m % 7)));
        }
        for (int64_t k = 0; k < 40; ++k) {
            if ((row[k] & 0x7F) == 0) row[k] = 0;
        }
    }
    return screen;
}

}  // namespace

ByteArray g_Apple2HiresCompositeScreen(const g_LinearPicture& picture, int64_t depth)
{
    return hiresScreen(picture, depth, Model::Composite);
}

ByteArray g_Apple2HiresRgbScreen(const g_LinearPicture& picture, int64_t depth)
{
    return hiresScreen(picture, depth, Model::Cells);
}

ByteArray g_Apple2DoubleHiresFromDots(const g_Apple2DotScreen& dots)
{
    if (dots.Dots.size() != static_cast<size_t>(kW * kH)) return {};
    ByteArray out(2 * kWriterBank, 0);
    for (int64_t y = 0; y < kH; ++y) {
        const size_t offset = g_Apple2RowOffset(y);
        uint8_t* aux = out.data() + offset;
        uint8_t* main = out.data() + kWriterBank + offset;
        const uint8_t* line = dots.Dots.data() + y * kW;
        for (int64_t x = 0; x < kW; ++x) {
            if (line[x] == 0) continue;
            const int64_t k = x / 14, j = x % 14;
            if (j < 7) {
                aux[k] |= static_cast<uint8_t>(1 << j);
            } else {
                main[k] |= static_cast<uint8_t>(1 << (j - 7));
            }
        }
        // The order mark, as g_Apple2DoubleHiresBytes sets it.
        for (int64_t k = 0; k < 40; ++k) {
            if (((y + k) & 1) != 0) {
                aux[k] |= 0x80;
            } else {
                main[k] |= 0x80;
            }
        }
    }
    return out;
}

ByteArray g_Apple2DoubleHiresCompositeBytes(const g_Graphic& graphic, int64_t depth)
{
    ByteArray cover;
    g_Apple2DotScreen dots = g_Apple2DoubleHiresCompositeDots(g_Apple2FitDots(graphic, &cover), depth);
    for (size_t i = 0; i < dots.Dots.size() && i < cover.size(); ++i) dots.Dots[i] &= cover[i];
    return g_Apple2DoubleHiresFromDots(dots);
}

ByteArray g_Apple2HiresCompositeBytes(const g_Graphic& graphic, int64_t depth)
{
    ByteArray cover;
    return uncovered(g_Apple2HiresCompositeScreen(g_Apple2FitDots(graphic, &cover), depth), cover);
}

ByteArray g_Apple2HiresRgbBytes(const g_Graphic& graphic, int64_t depth)
{
    ByteArray cover;
    return uncovered(g_Apple2HiresRgbScreen(g_Apple2FitDots(graphic, &cover), depth), cover);
}

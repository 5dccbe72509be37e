// The compression benchmark: every combination of the three compression
// layers for each graphic, the LZW layer for the font, a table of sizes and
// the smallest variant kept.

#include <algorithm>

#include "app/app_internal.h"
#include "app/app_runtime.h"

using namespace rb;

namespace {

struct Variant {
    g_Graphic graphic;
    int64_t size = 0;
    int64_t milliseconds = 0;
};

// The name column: the format name padded with blanks to 45 characters or
// cut to its first 45.
std::string NameColumn(int64_t format)
{
    const std::string name = g_FormatName(format);
    const int64_t length = static_cast<int64_t>(utf8::count(name));
    if (length >= 45) return midstring(name, 1, 45);
    return name + spaces(45 - length);
}

std::string SizeColumn(int64_t size) { return inttostring(size, ' ', 20, true); }
std::string TimeColumn(int64_t ms) { return inttostring(ms, ' ', 14, true); }

// The "(… ms.)" part of a header, cut to its column.
std::string TotalColumn(int64_t total, int64_t blanks, int64_t width)
{
    return midstring("(" + Grouped(total) + " ms.)" + spaces(blanks), 1, width);
}

// Builds the eight variants of a graphic, printing the progress digits.
std::vector<Variant> BuildVariants(const g_Graphic& base)
{
    std::vector<Variant> v(8);
    // Variant k + 1 is ops[k] of variant from[k] + 1; the first is the base.
    using Op = g_Graphic (*)(const g_Graphic&);
    const Op ops[8] = {g_RemoveCompressions, g_Pack, g_CompressRLE, g_CompressRLE, g_CompressLZW, g_CompressLZW, g_CompressLZW, g_CompressLZW};
    const int from[8] = {-1, 0, 0, 1, 0, 1, 2, 3};
    Out("Komprimiere: 1");
    for (int k = 0; k < 8; ++k) {
        if (k > 0) Out(std::to_string(k + 1));
        const int64_t start = RasterbenchNowMs();
        v[k].graphic = ops[k](k == 0 ? base : v[from[k]].graphic);
        v[k].milliseconds = RasterbenchNowMs() - start;
        v[k].size = SizeOf(v[k].graphic);
    }
    return v;
}

// The rows of a graphic block; the first variant of the smallest size is
// kept and printed in bold, rows that repeat the previous row's name are
// left out. Returns the kept variant.
g_Graphic PrintRows(const std::vector<Variant>& v, bool withTime)
{
    int64_t smallest = v[0].size;
    for (const Variant& x : v) smallest = std::min(smallest, x.size);
    bool chosen = false;
    g_Graphic best;
    std::string previous;
    for (const Variant& x : v) {
        const std::string name = NameColumn(x.graphic.Format);
        std::string row = name + SizeColumn(x.size);
        if (withTime) row += TimeColumn(x.milliseconds);
        if (!chosen && x.size == smallest) {
            chosen = true;
            best = x.graphic;
            Bold(row);
            Cr();
            previous = name;
        } else if (name == previous) {
            continue;
        } else {
            Line(row);
            previous = name;
        }
    }
    return best;
}

void ColourBlock(g_Graphic& graphic, bool differs, const char* emptyText, const char* identicalText)
{
    RasterbenchState& s = RasterbenchData();
    if (!Present(graphic)) {
        Line(emptyText);
    } else if (!differs) {
        Line(identicalText);
        graphic = s.monochromeGraphic;
    } else {
        const int64_t start = RasterbenchNowMs();
        const g_Graphic base = g_RemoveCompressions(graphic);
        const std::vector<Variant> v = BuildVariants(base);
        const int64_t total = RasterbenchNowMs() - start;
        t_Htab(kTextWindow, 1);
        Bold("Komprimierung Farbgrafik " + TotalColumn(total, 25, 29) + "      Länge");
        Cr();
        graphic = PrintRows(v, false);
    }
    Cr();
}

}  // namespace

void CompressionBenchmark()
{
    RasterbenchState& s = RasterbenchData();
    ClearText();
    const bool colourDiffers = g_GraphicsDiffer(s.monochromeGraphic, s.colorGraphic);
    const bool argbDiffers = g_GraphicsDiffer(s.monochromeGraphic, s.argbGraphic);

    if (!Present(s.monochromeGraphic)) {
        Line("Die Monochromgrafik ist leer.");
    } else {
        const int64_t start = RasterbenchNowMs();
        s.monochromeGraphic = g_RemoveCompressions(s.monochromeGraphic);
        const std::vector<Variant> v = BuildVariants(s.monochromeGraphic);
        const int64_t total = RasterbenchNowMs() - start;
        t_Htab(kTextWindow, 1);
        Bold("Komprimierung Monochromgrafik " + TotalColumn(total, 20, 21) + " Länge (Bytes)   Dauer (ms.)");
        Cr();
        s.monochromeGraphic = PrintRows(v, true);
    }
    Cr();

    ColourBlock(s.colorGraphic, colourDiffers, "Die 16 Farben Farbgrafik ist leer.",
                "Die 16 Farben Farbgrafik ist identisch zur Monochromgrafik.");
    ColourBlock(s.argbGraphic, argbDiffers, "Die aRGB Farben Farbgrafik ist leer.",
                "Die aRGB Farben Farbgrafik ist identisch zur Monochromgrafik.");

    if (!Present(s.currentFont)) {
        Line("Der Font ist leer.");
        return;
    }
    const int64_t start = RasterbenchNowMs();
    s.currentFont = t_DecompressFont(s.currentFont);
    if (s.currentFont.Format != 0 && s.currentFont.Format != 2) {
        Line("Der Font hat ein umbekanntes Format und kann nicht komprimiert werden.");
        return;
    }
    Out("Komprimiere: 1");
    const t_Font v1 = s.currentFont;
    Out("2");
    const t_Font v2 = t_CompressFont(v1);
    const int64_t total = RasterbenchNowMs() - start;
    const int64_t smallest = std::min(SizeOf(v1), SizeOf(v2));
    t_Htab(kTextWindow, 1);
    Bold("Komprimierung Font " + TotalColumn(total, 25, 29) + "            Länge");
    Cr();
    // Both rows of the smallest size are bold; on a tie the LZW variant,
    // the later one, is kept.
    for (const t_Font* f : {&v1, &v2}) {
        const std::string row = NameColumn(f->Format) + SizeColumn(SizeOf(*f));
        if (SizeOf(*f) == smallest) {
            Bold(row);
            Cr();
            s.currentFont = *f;
        } else {
            Line(row);
        }
    }
}

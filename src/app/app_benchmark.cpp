// The compression benchmark: every combination of the three compression
// layers for each graphic, the LZW layer for the font, a table of sizes and
// the smallest variant kept.

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/app_internal.h"
#include "app/app_runtime.h"
#include "tools/large.h"
#include "tools/tasks.h"

using namespace rb;

namespace {

struct Variant {
    g_Graphic graphic;  // kept only while it may be the smallest or is still needed
    int64_t format = 0;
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

// What a variant is made of, for the progress text.
const char* const kVariantWork[8] = {"Basis", "gepackt",      "RLE",      "gepackt, RLE",
                                     "LZW",   "gepackt, LZW", "RLE, LZW", "gepackt, RLE, LZW"};

// Tells what is being built: in the text window after the progress digits
// once the work has taken a second, and on standard error in a batch run
// whose standard error is a terminal. line is what the text window's
// progress line holds ("Komprimiere: " and the digits).
class Progress {
public:
    Progress(std::string what, std::string line)
        : what_(std::move(what)), line_(std::move(line)), start_(RasterbenchNowMs())
    {
    }
    ~Progress()
    {
        if (terminal_ && shown_) {
            std::fputs("\r\033[K", stderr);
            std::fflush(stderr);
        }
    }
    void digits(const std::string& line) { line_ = line; }
    void show(const std::string& running)
    {
        // The text changes when the digits or the running variants change,
        // and once when the work passes its first second, from when on it
        // tells what is running even if that stays the same for long.
        const bool late = RasterbenchNowMs() - start_ >= 1000;
        if (running == running_ && line_ == lastLine_ && late == late_) return;
        running_ = running;
        lastLine_ = line_;
        late_ = late;
        if (!late) {
            // Short runs show only the digits, as they always did.
            t_Htab(kTextWindow, 1);
            Out(line_);
            return;
        }
        // The text window shows Latin-1 only, which has no ellipsis (it
        // would show as "?"); the terminal gets the real one.
        const auto status = [&](const char* dots) {
            return running.empty() ? std::string() : "  (" + running + " " + dots + ")";
        };
        t_Htab(kTextWindow, 1);
        Out(line_ + status("..."));
        t_ClearEndOfLine(kTextWindow);
        if (terminal_) {
            std::fputs(("\r\033[K" + what_ + ": " + line_ + status("…")).c_str(), stderr);
            std::fflush(stderr);
            shown_ = true;
        }
    }

private:
    std::string what_;
    std::string line_;
    std::string lastLine_;
    std::string running_;
    bool late_ = false;
    int64_t start_;
    bool terminal_ = RasterbenchProgressToTerminal.load();
    bool shown_ = false;
};

// The graphic without its compression layers; one without layers is moved
// through, not copied.
g_Graphic WithoutLayers(g_Graphic graphic)
{
    if (graphic.Format >= 0 && graphic.Format <= 5) return graphic;
    return g_RemoveCompressions(graphic);
}

// Builds the eight variants of a graphic on every core, printing the
// progress digits: digit k appears once variants 1 to k have started. A
// variant's time is the time of its own operation. A variant's graphic is
// released as soon as no later variant is built from it and an earlier or
// smaller one is known, so that only the graphics that can still win stay
// in memory; the base, which only the first variant reads, is released as
// soon as that one is made.
std::vector<Variant> BuildVariants(g_Graphic base, const std::string& what)
{
    std::vector<Variant> v(8);
    // Variant k + 1 is ops[k] of variant from[k] + 1; the first is the base.
    using Op = g_Graphic (*)(const g_Graphic&);
    const Op ops[8] = {g_RemoveCompressions, g_Pack,        g_CompressRLE, g_CompressRLE,
                       g_CompressLZW,        g_CompressLZW, g_CompressLZW, g_CompressLZW};
    const int from[8] = {-1, 0, 0, 1, 0, 1, 2, 3};

    std::mutex lock;  // guards v[..].graphic, done and users from the workers
    bool done[8] = {};
    int users[8] = {};  // variants not yet built from variant k
    for (int k = 1; k < 8; ++k) ++users[from[k]];

    // With lock held: moves the graphics that can no longer win or be used
    // into dropped, which the caller destroys after unlocking.
    auto release = [&](std::vector<g_Graphic>& dropped) {
        for (int i = 0; i < 8; ++i) {
            if (!done[i] || users[i] > 0 || v[i].graphic.Data.empty()) continue;
            for (int j = 0; j < 8; ++j) {
                if (j == i || !done[j]) continue;
                if (v[j].size < v[i].size || (v[j].size == v[i].size && j < i)) {
                    dropped.push_back(std::move(v[i].graphic));
                    v[i].graphic = g_Graphic{};
                    break;
                }
            }
        }
    };

    // The order in which the tasks are added, which is the order in which
    // they start when several may: each run-length variant waits until the
    // LZW variant of its source is made, so that at any time the LZW layer
    // works on the base and the packed graphic, or on the two run-length
    // graphics, but never needs all four in memory at once (for a picture
    // that the run-length layer does not shrink, that alone is four times
    // the picture). The two cores still each have an LZW variant to build
    // most of the time.
    const int order[8] = {0, 1, 4, 5, 2, 6, 3, 7};
    size_t task[8] = {};
    TaskGraph graph;
    for (int k : order) {
        std::vector<size_t> after;
        if (k > 0) after.push_back(task[from[k]]);
        if (k == 2 || k == 3) after.push_back(task[k + 2]);
        task[k] = graph.add(
            [&, k] {
                // The source is read without the lock: it was stored
                // before this task could start, and it is neither changed
                // nor released while this variant still needs it
                // (users[from[k]] > 0).
                const g_Graphic& input = k == 0 ? base : v[size_t(from[k])].graphic;
                const int64_t start = RasterbenchNowMs();
                g_Graphic made = ops[k](input);
                const int64_t ms = RasterbenchNowMs() - start;
                if (k == 0) base = g_Graphic{};
                std::vector<g_Graphic> dropped;
                {
                    std::lock_guard<std::mutex> hold(lock);
                    v[k].milliseconds = ms;
                    v[k].size = SizeOf(made);
                    v[k].format = made.Format;
                    v[k].graphic = std::move(made);
                    done[k] = true;
                    if (k > 0) --users[from[k]];
                    release(dropped);
                }
                // What this variant's work and the dropped graphics left
                // in the allocator's cache of freed blocks is given back
                // to the system: the next variants' arrays have other
                // sizes, and up to 128 MiB kept there would count as the
                // program's memory while the largest variants are built.
                dropped.clear();
                largetrim();
            },
            std::move(after));
    }

    std::string line = "Komprimiere: ";
    int shown = 0;
    Progress progress(what, line);
    graph.run(0, [&] {
        while (shown < 8 && graph.started(task[shown])) line += std::to_string(++shown);
        if (shown == 0) return;
        std::string running;
        for (int k = 0; k < 8; ++k) {
            if (!graph.started(task[k]) || graph.finished(task[k])) continue;
            running += (running.empty() ? "" : "; ") + std::to_string(k + 1) + " " + kVariantWork[k];
        }
        progress.digits(line);
        progress.show(running);
    });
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
        const std::string name = NameColumn(x.format);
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

void ColourBlock(SharedGraphic& graphic, bool differs, const char* emptyText, const char* identicalText,
                 const std::string& what)
{
    RasterbenchState& s = RasterbenchData();
    if (!Present(graphic)) {
        Line(emptyText);
    } else if (!differs) {
        Line(identicalText);
        graphic = s.monochromeGraphic;
    } else {
        const int64_t start = RasterbenchNowMs();
        // The graphic is released while its variants are built; only the
        // base and the variants that can still win stay in memory.
        g_Graphic base = WithoutLayers(graphic.release());
        const std::vector<Variant> v = BuildVariants(std::move(base), what);
        const int64_t total = RasterbenchNowMs() - start;
        t_Htab(kTextWindow, 1);
        t_ClearEndOfLine(kTextWindow);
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
    const bool colourDiffers =
        !s.monochromeGraphic.sharesWith(s.colorGraphic) && g_GraphicsDiffer(s.monochromeGraphic, s.colorGraphic);
    const bool argbDiffers =
        !s.monochromeGraphic.sharesWith(s.argbGraphic) && g_GraphicsDiffer(s.monochromeGraphic, s.argbGraphic);
    // A colour graphic identical to the monochrome one becomes a copy of
    // the monochrome graphic's result; it is released while the variants
    // are built, so that a picture opened into all three graphics is held
    // once instead of three times then.
    if (Present(s.monochromeGraphic)) {
        if (!colourDiffers) s.colorGraphic = g_Graphic{};
        if (!argbDiffers) s.argbGraphic = g_Graphic{};
        largetrim();
    }

    if (!Present(s.monochromeGraphic)) {
        Line("Die Monochromgrafik ist leer.");
    } else {
        const int64_t start = RasterbenchNowMs();
        const std::vector<Variant> v = BuildVariants(WithoutLayers(s.monochromeGraphic.release()), "Monochromgrafik");
        const int64_t total = RasterbenchNowMs() - start;
        t_Htab(kTextWindow, 1);
        t_ClearEndOfLine(kTextWindow);
        Bold("Komprimierung Monochromgrafik " + TotalColumn(total, 20, 21) + " Länge (Bytes)   Dauer (ms.)");
        Cr();
        s.monochromeGraphic = PrintRows(v, true);
        if (!colourDiffers) s.colorGraphic = s.monochromeGraphic;
        if (!argbDiffers) s.argbGraphic = s.monochromeGraphic;
    }
    Cr();

    ColourBlock(s.colorGraphic, colourDiffers, "Die 16 Farben Farbgrafik ist leer.",
                "Die 16 Farben Farbgrafik ist identisch zur Monochromgrafik.", "16 Farben Farbgrafik");
    ColourBlock(s.argbGraphic, argbDiffers, "Die aRGB Farben Farbgrafik ist leer.",
                "Die aRGB Farben Farbgrafik ist identisch zur Monochromgrafik.", "aRGB Farben Farbgrafik");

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

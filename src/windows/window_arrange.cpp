#include "windows/window_arrange.h"

#include <algorithm>
#include <cmath>

namespace {

// The smallest scale a layout is searched down to; the search stops when
// two candidates differ by less than kScaleStep.
constexpr double kSmallestScale = 1.0 / 64;
constexpr double kScaleStep = 1.0 / 1024;

// A layout: groups of windows (indices into the input), each group a column
// of windows stacked from the top (Columns) or a row of them side by side.
struct Pattern {
    bool Columns = true;
    std::vector<std::vector<size_t>> Groups;
};

// The layouts tried for n windows, the first being the text window: for
// four, the text window beside or above a stack of the three graphic
// windows, a grid of two by two, and all four in one row or column.
std::vector<Pattern> patternsFor(size_t n)
{
    std::vector<size_t> all(n);
    for (size_t i = 0; i < n; ++i) all[i] = i;
    std::vector<size_t> rest(all.begin() + (n > 0 ? 1 : 0), all.end());
    std::vector<Pattern> patterns = {
        {true, {{0}, rest}},  {true, {rest, {0}}}, {false, {rest, {0}}},
        {false, {{0}, rest}}, {false, {all}},      {true, {all}},
    };
    if (n == 4) {
        patterns.push_back({true, {{0, 1}, {2, 3}}});
        patterns.push_back({true, {{1, 2}, {0, 3}}});
    }
    if (n <= 1) patterns = {{true, {all}}};
    return patterns;
}

struct Sizes {
    std::vector<double> Width, Height, Scale;  // outer sizes with decoration; the content scale
};

// The outer sizes of every window with graphic windows at scale s and
// windows with a reading limit at scale t.
Sizes sizesAt(const std::vector<t_ArrangeWindow>& windows, const t_FrameExtents& e, double s, double t)
{
    Sizes z;
    for (const t_ArrangeWindow& w : windows) {
        const double scale = w.MinScale > 0 ? t : s;
        z.Scale.push_back(scale);
        z.Width.push_back(std::floor(w.Width * scale) + e.Left + e.Right);
        z.Height.push_back(std::floor(w.Height * scale) + w.Bar + e.Top + e.Bottom);
    }
    return z;
}

bool fits(const Pattern& p, const Sizes& z, const t_ViewRect& area)
{
    // Along the groups the largest member counts; inside a group the sum.
    const std::vector<double>& across = p.Columns ? z.Width : z.Height;
    const std::vector<double>& along = p.Columns ? z.Height : z.Width;
    const double acrossRoom = p.Columns ? area.Width : area.Height;
    const double alongRoom = p.Columns ? area.Height : area.Width;
    double total = 0;
    for (const std::vector<size_t>& g : p.Groups) {
        double widest = 0, sum = 0;
        for (size_t i : g) {
            widest = std::max(widest, across[i]);
            sum += along[i];
        }
        if (sum > alongRoom) return false;
        total += widest;
    }
    return total <= acrossRoom;
}

// The largest value in [low, high] for which ok holds, given that it holds
// for every smaller value; low when it holds nowhere.
template <typename Ok>
double largest(double low, double high, Ok ok)
{
    if (ok(high)) return high;
    while (high - low > kScaleStep) {
        const double mid = (low + high) / 2;
        (ok(mid) ? low : high) = mid;
    }
    return low;
}

struct Choice {
    bool Fits = false;
    double S = kSmallestScale;
    double T = kSmallestScale;
};

// The best scales of one layout: the graphic windows as large as can be,
// the text window never below its reading limit (unless readable is
// false), then the text window as large as the rest allows.
Choice choose(const Pattern& p, const std::vector<t_ArrangeWindow>& windows, const t_FrameExtents& e,
              const t_ViewRect& area, bool readable)
{
    double limit = 0;
    for (const t_ArrangeWindow& w : windows) limit = std::max(limit, readable ? std::min(w.MinScale, 1.0) : 0.0);
    auto textFor = [limit](double s) { return std::max(s, limit); };
    auto ok = [&](double s, double t) { return fits(p, sizesAt(windows, e, s, t), area); };
    Choice c;
    if (!ok(kSmallestScale, textFor(kSmallestScale))) return c;
    c.Fits = true;
    c.S = largest(kSmallestScale, 1.0, [&](double s) { return ok(s, textFor(s)); });
    c.T = largest(textFor(c.S), 1.0, [&](double t) { return ok(c.S, t); });
    return c;
}

std::vector<t_ArrangedWindow> place(const Pattern& p, const Sizes& z, const std::vector<t_ArrangeWindow>& windows,
                                    const t_FrameExtents& e, const t_ViewRect& area)
{
    std::vector<t_ArrangedWindow> out(windows.size());
    double across = p.Columns ? area.X : area.Y;
    for (const std::vector<size_t>& g : p.Groups) {
        double along = p.Columns ? area.Y : area.X;
        double widest = 0;
        for (size_t i : g) {
            const double x = p.Columns ? across : along;
            const double y = p.Columns ? along : across;
            t_ArrangedWindow& a = out[i];
            a.Scale = z.Scale[i];
            a.Frame = t_ViewRect{x + e.Left, y + e.Top, z.Width[i] - e.Left - e.Right, z.Height[i] - e.Top - e.Bottom};
            along += p.Columns ? z.Height[i] : z.Width[i];
            widest = std::max(widest, p.Columns ? z.Width[i] : z.Height[i]);
        }
        across += widest;
    }
    return out;
}

}  // namespace

std::vector<t_ArrangedWindow> t_ArrangeWindows(const t_ViewRect& area, const t_FrameExtents& extents,
                                               const std::vector<t_ArrangeWindow>& windows)
{
    if (windows.empty()) return {};
    const std::vector<Pattern> patterns = patternsFor(windows.size());
    const Pattern* best = &patterns.front();
    Choice bestChoice;
    for (bool readable : {true, false}) {
        for (const Pattern& p : patterns) {
            const Choice c = choose(p, windows, extents, area, readable);
            if (!c.Fits) continue;
            if (!bestChoice.Fits || c.S > bestChoice.S + kScaleStep / 2 ||
                (c.S > bestChoice.S - kScaleStep / 2 && c.T > bestChoice.T + kScaleStep / 2)) {
                best = &p;
                bestChoice = c;
            }
        }
        if (bestChoice.Fits) break;
    }
    return place(*best, sizesAt(windows, extents, bestChoice.S, bestChoice.T), windows, extents, area);
}

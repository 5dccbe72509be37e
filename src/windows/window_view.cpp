/*
 * Turns a chosen view state into what appears on screen, and holds the data passed between the
 * program and the desktop. The geometry functions are pure arithmetic: t_ResolveView fixes scale
 * and position, and its layout then feeds the point mapping and the zoom about an anchor.
 * t_ScaleViewPixels works out for each axis which source pixels feed each output pixel, then
 * either copies single pixels or averages in linear light. The set, get, post, take and serial
 * functions share one registry, and each of them holds its lock for the whole access.
 */
#include "windows/window_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <mutex>

namespace {

// The zoom steps: below 1 : 1 fractions a reader knows from other programs,
// above it whole factors only.
constexpr std::array<double, 18> kZoomSteps = {1.0 / 32, 1.0 / 24, 1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6,
                                               1.0 / 4,  1.0 / 3,  1.0 / 2,  2.0 / 3,  1.0,     2.0,
                                               3.0,      4.0,      6.0,      8.0,      12.0,    16.0};

// Scales that differ by less than this count as equal (a fit scale that
// happens to be a step is that step).
constexpr double kScaleTolerance = 1e-9;

// One axis of t_ResolveView: the scaled content centred when it is smaller
// than the area, otherwise placed by the scroll position clamped to the
// content.
void resolveAxis(double content, double area, double scale, double scroll, double& origin, double& scrolled)
{
    const double shown = content * scale;
    if (shown <= area) {
        // Rounding down keeps the origin on a whole screen pixel: 400 shown in an area of 401
        // starts at 0, not 0.5.
        origin = std::floor((area - shown) / 2);
        scrolled = 0;
        return;
    }
    // The content is larger than the area here, so the upper limit is above zero. With content
    // 1000, area 400 and scale 2 the limit is 1000 - 200 = 800; a scroll of 900 becomes 800 and
    // the origin -1600, which puts the content's end exactly at the area's edge.
    scrolled = std::clamp(scroll, 0.0, content - area / scale);
    origin = -scrolled * scale;
}

// sRGB byte to linear light.
const std::array<float, 256>& linearTable()
{
    // Built once, on the first call; later calls only read it.
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[static_cast<size_t>(i)] =
                static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return t;
    }();
    return table;
}

// Linear light (0 ... 1) to the sRGB byte, through a table fine enough
// (16 384 steps) that the darkest bytes keep their own values.
uint32_t srgbByte(float linear)
{
    // Byte 1 is about 0.000304 in linear light, which falls on step 5 of 16384, and that entry
    // converts back to 1. A table of 256 steps would send it to step 0 and turn it black.
    constexpr int kSteps = 16384;
    static const std::array<uint8_t, kSteps + 1> table = [] {
        std::array<uint8_t, kSteps + 1> t{};
        for (int i = 0; i <= kSteps; ++i) {
            const double l = double(i) / kSteps;
            const double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
            t[static_cast<size_t>(i)] = static_cast<uint8_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255));
        }
        return t;
    }();
    // Weights are rounded floats, so a sum can land slightly above 1; unclamped, it would index
    // past the table's last entry.
    const float clamped = std::clamp(linear, 0.0f, 1.0f);
    return table[static_cast<size_t>(std::lround(clamped * kSteps))];
}

// The source pixels that make one output pixel along an axis: the first
// index, the weight of each (their shares of the output pixel) and the
// share that lies outside the source.
struct Taps {
    int64_t First = 0;
    // Empty when the output pixel lies wholly outside the source; First is then no valid index and
    // must not be read.
    std::vector<float> Weights;
    float Outside = 0;
};

// The taps of every output pixel along an axis of outSize pixels that
// shows the source span [start, start + span) of a source sourceSize long.
std::vector<Taps> axisTaps(double start, double span, int64_t outSize, int64_t sourceSize)
{
    std::vector<Taps> taps(static_cast<size_t>(outSize));
    // Source pixels per output pixel. Above 1 the axis is reduced and taps hold shares; otherwise
    // each tap has at most one weight.
    const double step = span / static_cast<double>(outSize);
    for (int64_t i = 0; i < outSize; ++i) {
        Taps& t = taps[static_cast<size_t>(i)];
        const double a = start + step * static_cast<double>(i);
        if (step <= 1) {
            // Enlarged (or 1 : 1): the pixel under the centre.
            const auto x = static_cast<int64_t>(std::floor(a + step / 2));
            t.First = x;
            if (x >= 0 && x < sourceSize) {
                t.Weights.push_back(1);
            } else {
                t.Outside = 1;
            }
            continue;
        }
        // Reduced: every source pixel by the share of [a, b) it covers.
        const double b = a + step;
        const auto first = static_cast<int64_t>(std::floor(a));
        // The end b is exclusive, so a whole b does not pull in the next pixel. A span of 5 on 2
        // outputs has step 2.5: output 0 takes pixels 0, 1, 2 with weights 0.4, 0.4, 0.2, and
        // output 1 takes pixels 2, 3, 4 with 0.2, 0.4, 0.4.
        const auto last = static_cast<int64_t>(std::ceil(b)) - 1;
        const int64_t from = std::max<int64_t>(first, 0);
        const int64_t to = std::min<int64_t>(last, sourceSize - 1);
        t.First = from;
        double inside = 0;
        for (int64_t x = from; x <= to; ++x) {
            const double cover = std::min(b, double(x + 1)) - std::max(a, double(x));
            t.Weights.push_back(static_cast<float>(cover / step));
            inside += cover;
        }
        // With start -1 and step 2, output 0 covers [-1, 1): pixel 0 gets 0.5 and the other 0.5
        // goes to the background. The lower bound of 0 absorbs rounding.
        t.Outside = static_cast<float>(std::max(0.0, 1 - inside / step));
    }
    return taps;
}

struct Linear {
    float R = 0, G = 0, B = 0;
};

Linear linearOf(uint32_t pixel)
{
    const auto& lin = linearTable();
    return {lin[(pixel >> 16) & 0xFF], lin[(pixel >> 8) & 0xFF], lin[pixel & 0xFF]};
}

// One source row brought to the output width in linear light.
void horizontalPass(const PlatformPicture& source, int64_t y, const std::vector<Taps>& columns, Linear background,
                    std::vector<Linear>& out)
{
    const auto& lin = linearTable();
    // The row y must lie inside the source, which holds for rows taken from the taps, and out must
    // already have one entry per column.
    const uint32_t* row = source.Pixels.data() + y * source.Width;
    for (size_t i = 0; i < columns.size(); ++i) {
        const Taps& t = columns[i];
        Linear sum{background.R * t.Outside, background.G * t.Outside, background.B * t.Outside};
        for (size_t k = 0; k < t.Weights.size(); ++k) {
            const uint32_t p = row[t.First + static_cast<int64_t>(k)];
            const float w = t.Weights[k];
            sum.R += w * lin[(p >> 16) & 0xFF];
            sum.G += w * lin[(p >> 8) & 0xFF];
            sum.B += w * lin[p & 0xFF];
        }
        out[i] = sum;
    }
}

// When the queue is full, a new request pushes out the oldest.
constexpr size_t kMaxViewRequests = 64;
constexpr uint8_t kViewWindows = 8;

struct Registry {
    std::mutex Lock;
    std::array<t_ViewSource, kViewWindows> Sources;
    std::deque<t_ViewRequest> Requests;
    uint64_t Serial = 0;
};

Registry& registry()
{
    static Registry r;
    return r;
}

}  // namespace

double t_ViewFitScale(double contentWidth, double contentHeight, double areaWidth, double areaHeight, double largest)
{
    // Written as a negated comparison so that NaN is caught as well as zero and negative values.
    if (!(largest > 0)) largest = 1;
    if (!(contentWidth > 0) || !(contentHeight > 0) || !(areaWidth > 0) || !(areaHeight > 0)) return largest;
    // The tighter axis decides: content 1000 x 500 in an area of 500 x 400 gives min(1, 0.5, 0.8)
    // = 0.5.
    return std::min({largest, areaWidth / contentWidth, areaHeight / contentHeight});
}

double t_ViewZoomStep(double scale, int direction)
{
    if (direction > 0) {
        for (double s : kZoomSteps) {
            // The tolerance stops a scale that is a step, give or take rounding, from returning
            // itself. A scale between steps goes to its neighbour: 0.4 goes up to 1/2 and down to
            // 1/3.
            if (s > scale + kScaleTolerance) return s;
        }
        return kZoomSteps.back();
    }
    for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it) {
        if (*it < scale - kScaleTolerance) return *it;
    }
    return kZoomSteps.front();
}

t_ViewLayout t_ResolveView(const t_ViewState& state, double contentWidth, double contentHeight, double areaWidth,
                           double areaHeight, double fitLargest)
{
    t_ViewLayout layout;
    layout.Scale =
        state.Scale > 0 ? state.Scale : t_ViewFitScale(contentWidth, contentHeight, areaWidth, areaHeight, fitLargest);
    resolveAxis(contentWidth, areaWidth, layout.Scale, state.ScrollX, layout.Shown.X, layout.ScrollX);
    resolveAxis(contentHeight, areaHeight, layout.Scale, state.ScrollY, layout.Shown.Y, layout.ScrollY);
    layout.Shown.Width = contentWidth * layout.Scale;
    layout.Shown.Height = contentHeight * layout.Scale;
    return layout;
}

bool t_ViewPointToContent(const t_ViewLayout& layout, double px, double py, int64_t& x, int64_t& y)
{
    // Floor rather than a plain cast, which would round -0.5 to 0 and report a point left of the
    // content as pixel 0.
    x = static_cast<int64_t>(std::floor((px - layout.Shown.X) / layout.Scale));
    y = static_cast<int64_t>(std::floor((py - layout.Shown.Y) / layout.Scale));
    return px >= layout.Shown.X && py >= layout.Shown.Y && px < layout.Shown.X + layout.Shown.Width &&
           py < layout.Shown.Y + layout.Shown.Height;
}

t_ViewState t_ViewZoomAbout(const t_ViewLayout& layout, double newScale, double anchorX, double anchorY)
{
    const double cx = (anchorX - layout.Shown.X) / layout.Scale;
    const double cy = (anchorY - layout.Shown.Y) / layout.Scale;
    // At scale 1 and origin 0, anchor 100 is content point 100; at newScale 2 the scroll becomes
    // 100 - 50 = 50, which draws that point at 100 again. newScale must be above zero, as it
    // divides. The scroll is not limited here; t_ResolveView clamps it, so near an edge the point
    // may shift.
    return t_ViewState{newScale, cx - anchorX / newScale, cy - anchorY / newScale};
}

PlatformPicture t_ScaleViewPixels(const PlatformPicture& source, const t_ViewRect& rect, int64_t outWidth,
                                  int64_t outHeight, uint32_t background)
{
    PlatformPicture out;
    // The pixel count must match the stated size, because the loops below index by Width and
    // Height without further checks.
    if (source.Width <= 0 || source.Height <= 0 || outWidth <= 0 || outHeight <= 0 || !(rect.Width > 0) ||
        !(rect.Height > 0) || source.Pixels.size() != static_cast<size_t>(source.Width * source.Height)) {
        return out;
    }
    const std::vector<Taps> columns = axisTaps(rect.X, rect.Width, outWidth, source.Width);
    const std::vector<Taps> rows = axisTaps(rect.Y, rect.Height, outHeight, source.Height);
    const Linear bg = linearOf(background);
    out.Width = outWidth;
    out.Height = outHeight;
    out.Pixels.resize(static_cast<size_t>(outWidth * outHeight));
    // Both axes have a step of at most 1, so no averaging is needed and the bytes skip the
    // conversion to linear light. If just one axis is reduced, the general path below handles
    // both.
    if (rect.Width <= double(outWidth) && rect.Height <= double(outHeight)) {
        // Enlarged or 1 : 1: every screen pixel is a source pixel as it is.
        for (int64_t j = 0; j < outHeight; ++j) {
            const Taps& t = rows[static_cast<size_t>(j)];
            uint32_t* to = out.Pixels.data() + j * outWidth;
            for (size_t i = 0; i < columns.size(); ++i) {
                const Taps& c = columns[i];
                to[i] = t.Weights.empty() || c.Weights.empty()
                            ? (0xFF000000u | background)
                            : (0xFF000000u | source.Pixels[static_cast<size_t>(t.First * source.Width + c.First)]);
            }
        }
        return out;
    }
    std::vector<Linear> line(static_cast<size_t>(outWidth));
    std::vector<Linear> sum(static_cast<size_t>(outWidth));
    for (int64_t j = 0; j < outHeight; ++j) {
        const Taps& t = rows[static_cast<size_t>(j)];
        // The part of the output row above or below the source starts as background;
        // horizontalPass adds the background share at the left and right.
        for (Linear& s : sum) s = Linear{bg.R * t.Outside, bg.G * t.Outside, bg.B * t.Outside};
        for (size_t k = 0; k < t.Weights.size(); ++k) {
            horizontalPass(source, t.First + static_cast<int64_t>(k), columns, bg, line);
            const float w = t.Weights[k];
            for (size_t i = 0; i < sum.size(); ++i) {
                sum[i].R += w * line[i].R;
                sum[i].G += w * line[i].G;
                sum[i].B += w * line[i].B;
            }
        }
        uint32_t* to = out.Pixels.data() + j * outWidth;
        for (size_t i = 0; i < sum.size(); ++i) {
            to[i] = 0xFF000000u | (srgbByte(sum[i].R) << 16) | (srgbByte(sum[i].G) << 8) | srgbByte(sum[i].B);
        }
    }
    return out;
}

void t_SetViewSource(uint8_t window, t_ViewSource source)
{
    if (window >= kViewWindows) return;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.Lock);
    // Resets the sizes and background too, so a removed source leaves no old values behind.
    if (!source.Picture) source = t_ViewSource{};
    r.Sources[window] = std::move(source);
    ++r.Serial;
}

t_ViewSource t_GetViewSource(uint8_t window)
{
    if (window >= kViewWindows) return {};
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.Lock);
    // Returns a copy whose shared pointer keeps the picture alive even if the program replaces the
    // source afterwards.
    return r.Sources[window];
}

void t_PostViewRequest(t_ViewRequest request)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.Lock);
    if (r.Requests.size() >= kMaxViewRequests) r.Requests.pop_front();
    r.Requests.push_back(std::move(request));
    ++r.Serial;
}

std::vector<t_ViewRequest> t_TakeViewRequests()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.Lock);
    // Moves each request's window list instead of copying it; the emptied entries are then cleared
    // under the same lock, so no request is taken twice or lost between the two steps.
    std::vector<t_ViewRequest> taken(std::make_move_iterator(r.Requests.begin()),
                                     std::make_move_iterator(r.Requests.end()));
    r.Requests.clear();
    return taken;
}

uint64_t t_ViewSerial()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.Lock);
    // A reader can compare this with the last value it saw to learn whether anything changed.
    // Taking requests does not raise it.
    return r.Serial;
}

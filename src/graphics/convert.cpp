#include "graphics/convert.h"

#include <new>
#include <utility>
#include <string>

#include "graphics/compression.h"
#include "records/palette.h"
#include "tools/checked.h"
#include "tools/log.h"

namespace {

// Bits a pixel of a source base format counts as in the length messages;
// an unknown source counts as 8.
int64_t sourceBits(int64_t base)
{
    switch (base) {
    case g_FormatAGrey: return 16;
    case g_FormatRGBColor: return 24;
    case g_FormatARGBColor: return 32;
    default: return 8;
    }
}

// Bits a pixel of the destination's result format has; an invalid
// destination counts as 8.
int64_t destinationBits(int64_t destination)
{
    switch (destination) {
    case g_DestinationAGrey:
    case g_DestinationAGreyFromGreen: return 16;
    case g_DestinationRGBColor: return 24;
    case g_DestinationARGBColor: return 32;
    default: return 8;
    }
}

int64_t resultFormat(int64_t destination)
{
    switch (destination) {
    case g_Destination16Color: return g_Format16Color;
    case g_DestinationGrey: return g_FormatGrey;
    case g_DestinationRGBColor: return g_FormatRGBColor;
    case g_DestinationAGrey:
    case g_DestinationAGreyFromGreen: return g_FormatAGrey;
    case g_DestinationARGBColor: return g_FormatARGBColor;
    default: return g_FormatMonochrome;
    }
}

// The new length for n old bytes. Where the old count does not divide
// evenly, the table of the length rule is followed exactly, e.g. 16 to 32
// bits gives 2 * n, not (n / 2) * 4.
int64_t newLength(int64_t n, int64_t from, int64_t to)
{
    if (from == to) {
        return n;
    }
    if (from == 8) {
        return n * (to / 8);
    }
    if (to == 8) {
        return n / (from / 8);
    }
    if (from == 16) {
        return to == 24 ? (n / 2) * 3 : 2 * n;
    }
    if (from == 24) {
        return to == 16 ? (n / 3) * 2 : (n / 3) * 4;
    }
    return to == 16 ? n / 2 : (n / 4) * 3;  // from 32
}

// One pixel of any source, in the terms the destinations need.
struct Pixel {
    uint8_t alpha;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t level;  // the grey byte, or (red + green + blue) / 3
};

inline uint8_t levelOf(int r, int g, int b) { return static_cast<uint8_t>((r + g + b) / 3); }

template <int64_t S>
inline Pixel readPixel(const uint8_t* p)
{
    if constexpr (S == g_FormatMonochrome) {
        const uint8_t v = p[0] == 1 ? 255 : 0;
        return {255, v, v, v, v};
    } else if constexpr (S == g_Format16Color) {
        // Indices of 16 and more count as black here.
        const t_RGBColor c = t_PaletteColor(p[0]);
        return {255, c.Red, c.Green, c.Blue, levelOf(c.Red, c.Green, c.Blue)};
    } else if constexpr (S == g_FormatGrey) {
        return {255, p[0], p[0], p[0], p[0]};
    } else if constexpr (S == g_FormatRGBColor) {
        return {255, p[0], p[1], p[2], levelOf(p[0], p[1], p[2])};
    } else if constexpr (S == g_FormatAGrey) {
        return {p[0], p[1], p[1], p[1], p[1]};
    } else {
        return {p[0], p[1], p[2], p[3], levelOf(p[1], p[2], p[3])};
    }
}

inline uint8_t greyIndex(uint8_t level) { return level < 64 ? 0 : level < 128 ? 5 : level < 192 ? 10 : 15; }

// The three ways to monochrome, per source: "black" sets only white
// pixels, "white" sets every pixel that is not black, "threshold" sets
// pixels from the middle up.
template <int64_t S, int64_t D>
inline uint8_t monochrome(const uint8_t* p)
{
    if constexpr (S == g_FormatMonochrome) {
        return p[0];
    } else if constexpr (S == g_Format16Color) {
        if constexpr (D == g_DestinationMonochromeBlack) {
            return p[0] == 15;
        } else if constexpr (D == g_DestinationMonochromeWhite) {
            return p[0] != 0;
        } else {
            return p[0] > 8;
        }
    } else if constexpr (S == g_FormatGrey || S == g_FormatAGrey) {
        const uint8_t level = S == g_FormatGrey ? p[0] : p[1];
        if constexpr (D == g_DestinationMonochromeBlack) {
            return level == 255;
        } else if constexpr (D == g_DestinationMonochromeWhite) {
            return level != 0;
        } else {
            return level >= 128;
        }
    } else {
        const uint8_t* c = S == g_FormatRGBColor ? p : p + 1;
        if constexpr (D == g_DestinationMonochromeBlack) {
            return c[0] == 255 && c[1] == 255 && c[2] == 255;
        } else if constexpr (D == g_DestinationMonochromeWhite) {
            return c[0] != 0 || c[1] != 0 || c[2] != 0;
        } else {
            return c[0] + c[1] + c[2] >= 384;
        }
    }
}

template <int64_t S, int64_t D>
void convertPixels(const uint8_t* in, uint8_t* out, size_t pixels)
{
    constexpr size_t inStep = static_cast<size_t>(S == 3 ? 3 : S == 4 ? 2 : S == 5 ? 4 : 1);
    [[maybe_unused]] uint32_t lastKey = 0xFFFFFFFF;  // no colour has this key
    [[maybe_unused]] uint8_t lastIndex = 0;
    for (size_t i = 0; i < pixels; ++i, in += inStep) {
        if constexpr (D <= g_DestinationMonochromeThreshold) {
            *out++ = monochrome<S, D>(in);
        } else if constexpr (D == g_Destination16Color) {
            if constexpr (S == g_FormatMonochrome) {
                *out++ = in[0] == 1 ? 15 : 0;
            } else if constexpr (S == g_Format16Color) {
                *out++ = in[0];
            } else if constexpr (S == g_FormatGrey) {
                *out++ = greyIndex(in[0]);
            } else if constexpr (S == g_FormatAGrey) {
                *out++ = greyIndex(in[1]);
            } else {
                // Equal components take the grey rule inside g_PaletteIndex.
                // The search over 16 entries is the costly part of the whole
                // conversion, so the last colour's answer is kept: pictures
                // repeat a colour over long stretches.
                const Pixel px = readPixel<S>(in);
                const uint32_t key = (uint32_t{px.red} << 16) | (uint32_t{px.green} << 8) | px.blue;
                if (key != lastKey) {
                    lastKey = key;
                    lastIndex = static_cast<uint8_t>(g_PaletteIndex(px.red, px.green, px.blue));
                }
                *out++ = lastIndex;
            }
        } else {
            const Pixel px = readPixel<S>(in);
            if constexpr (D == g_DestinationGrey) {
                *out++ = px.level;
            } else if constexpr (D == g_DestinationRGBColor) {
                *out++ = px.red;
                *out++ = px.green;
                *out++ = px.blue;
            } else if constexpr (D == g_DestinationAGrey) {
                *out++ = px.alpha;
                *out++ = px.level;
            } else if constexpr (D == g_DestinationARGBColor) {
                *out++ = px.alpha;
                *out++ = px.red;
                *out++ = px.green;
                *out++ = px.blue;
            } else {
                // Green/grey to aGrey: the darker, the more opaque. Grey
                // sources use their level, colour sources their green;
                // monochrome and palette pictures convert as to aGrey.
                if constexpr (S == g_FormatMonochrome || S == g_Format16Color) {
                    *out++ = px.alpha;
                    *out++ = px.level;
                } else if constexpr (S == g_FormatGrey || S == g_FormatAGrey) {
                    *out++ = static_cast<uint8_t>(255 - px.level);
                    *out++ = px.level;
                } else {
                    *out++ = static_cast<uint8_t>(255 - px.green);
                    *out++ = px.green;
                }
            }
        }
    }
}

using Converter = void (*)(const uint8_t*, uint8_t*, size_t);

template <int64_t S>
Converter converterFor(int64_t destination)
{
    switch (destination) {
    case 0: return convertPixels<S, 0>;
    case 1: return convertPixels<S, 1>;
    case 2: return convertPixels<S, 2>;
    case 3: return convertPixels<S, 3>;
    case 4: return convertPixels<S, 4>;
    case 5: return convertPixels<S, 5>;
    case 6: return convertPixels<S, 6>;
    case 7: return convertPixels<S, 7>;
    default: return convertPixels<S, 8>;
    }
}

Converter converterFor(int64_t source, int64_t destination)
{
    switch (source) {
    case 0: return converterFor<0>(destination);
    case 1: return converterFor<1>(destination);
    case 2: return converterFor<2>(destination);
    case 3: return converterFor<3>(destination);
    case 4: return converterFor<4>(destination);
    default: return converterFor<5>(destination);
    }
}

}  // namespace

g_Graphic g_Convert(const g_Graphic& graphic, int64_t destination)
{
    g_Graphic source = g_RemoveCompressions(graphic);
    // The source's pixels are kept apart so that the result can take over
    // every other field without a copy of the data.
    const ByteArray sourceData = std::move(source.Data);
    source.Data = ByteArray();
    const int64_t n = static_cast<int64_t>(sourceData.size());
    const int64_t base = source.Format;
    // After the layers are removed, only the six base formats have a name.
    const bool knownSource = g_FormatName(base) != "unbekannt" && g_BytesPerPixel(base) > 0;
    if (!knownSource) {
        kplog("g_Convert: Illegal source graphic format.");
    }
    const int64_t from = knownSource ? sourceBits(base) : 8;
    const int64_t to = destinationBits(destination);
    const int64_t m = newLength(n, from, to);
    if (from != to) {
        kplog("g_Convert: Daten von " + std::to_string(from) + " auf " + std::to_string(to) + " Bit " +
              (to < from ? "reduzieren" : "erweitern") + ", alte Länge = " + std::to_string(n) +
              ", neue Länge = " + std::to_string(m) + ".");
    }
    const bool knownDestination = destination >= 0 && destination <= 8;
    if (!knownDestination) {
        kplog("g_Convert: Illegal destination graphic format.");
    }
    g_Graphic result = std::move(source);
    result.Format = resultFormat(destination);
    kplog("g_Convert: " + g_FormatName(base) + " --> " + g_FormatName(result.Format));

    // The pixel loop reads Width x Height pixels. Data that hold fewer are
    // refused (result format, empty Data, one line) rather than read past
    // their end; a Width or Height below 1 means no pixels. More data than
    // pixels are allowed: the bytes past the last pixel stay 0.
    size_t pixels = 0;
    const bool convertPixelsNow = knownSource && knownDestination;
    if (convertPixelsNow && result.Width > 0 && result.Height > 0) {
        const auto count = checkedsize({result.Width, result.Height}, INT64_MAX);
        const auto inBytes =
            checkedsize({result.Width, result.Height, g_BytesPerPixel(base)}, static_cast<uint64_t>(n));
        const auto outBytes = checkedsize({result.Width, result.Height, to / 8}, static_cast<uint64_t>(m));
        if (!count || !inBytes || !outBytes) {
            kplog("g_Convert: Data hold fewer pixels than Width x Height.");
            return result;
        }
        pixels = static_cast<size_t>(*count);
    }
    try {
        result.Data.assign(static_cast<size_t>(m), 0);
    } catch (const std::bad_alloc&) {
        kplog("g_Convert: Not enough memory.");
        result.Data.clear();
        return result;
    }
    if (pixels > 0) {
        converterFor(base, destination)(sourceData.data(), result.Data.data(), pixels);
    }
    return result;
}

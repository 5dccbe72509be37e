#include "graphics/transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "graphics/compression.h"
#include "tools/checked.h"
#include "tools/log.h"

// Short data. The flips and the crop read Width x Height pixels. A graphic
// whose Data hold fewer (or whose Width or Height is negative, or whose
// product overflows) is refused: the operation logs one line and returns
// the decompressed graphic with empty Data, as every failed graphic
// operation does. Data longer than the picture are allowed; the bytes after
// the last pixel are carried along unchanged. g_Invert works pixel by pixel
// on whatever whole pixels Data hold, so it needs no such check.
//
// Unknown formats. The flips and g_Invert report a base format they do not
// know once for every pixel and leave the data as they are. The count of
// such lines is bounded by the length of Data (a pixel of unknown width is
// counted as one byte), so an absurd Width x Height cannot flood the log.

namespace {

// The number of pixels, when Data hold all Width x Height of them.
bool pictureFits(const g_Graphic& graphic, int64_t bytesPerPixel, size_t* pixels)
{
    const auto count = checkedsize({graphic.Width, graphic.Height}, INT64_MAX);
    if (!count || !checkedsize({graphic.Width, graphic.Height, bytesPerPixel}, graphic.Data.size())) {
        return false;
    }
    *pixels = static_cast<size_t>(*count);
    return true;
}

g_Graphic refused(const g_Graphic& decompressed, const std::string& operation)
{
    kplog(operation + ": Data hold fewer pixels than Width x Height.");
    g_Graphic result = decompressed;
    result.Data.clear();
    return result;
}

// One line per pixel of an unknown format, at most one per byte of Data.
void reportIllegalFormat(const g_Graphic& graphic, const std::string& operation)
{
    // Width x Height pixels; none for a negative or overflowing product.
    const int64_t count =
        std::min<int64_t>(static_cast<int64_t>(checkedsize({graphic.Width, graphic.Height}, INT64_MAX).value_or(0)),
                          static_cast<int64_t>(graphic.Data.size()));
    const std::string line = operation + ": Illegal graphic format.";
    for (int64_t i = 0; i < count; ++i) {
        kplog(line);
    }
}

std::string decimal(__int128 value)
{
    if (value == 0) {
        return "0";
    }
    const bool negative = value < 0;
    std::string digits;
    while (value != 0) {
        const int digit = static_cast<int>(value % 10);
        digits.push_back(static_cast<char>('0' + (negative ? -digit : digit)));
        value /= 10;
    }
    if (negative) {
        digits.push_back('-');
    }
    std::reverse(digits.begin(), digits.end());
    return digits;
}

// A zoom step never needs more rounds than there are scales (16); a
// record with a scale far outside 1..16 would otherwise loop without end
// once adding 1 no longer changes a large double.
constexpr int kMaxZoomRounds = 32;

// Whether a double may be truncated to an integer scale without overflow.
bool castable(double v) { return std::isfinite(v) && v > -1e15 && v < 1e15; }

}  // namespace

g_Graphic g_FlipHorizontal(const g_Graphic& graphic)
{
    g_Graphic result = g_RemoveCompressions(graphic);
    if (result.Height == 0) {
        return result;
    }
    const int64_t bytesPerPixel = g_BytesPerPixel(result.Format);
    if (bytesPerPixel == 0) {
        reportIllegalFormat(result, "g_FlipHorizontal");
        return result;
    }
    size_t pixels = 0;
    if (!pictureFits(result, bytesPerPixel, &pixels)) {
        return refused(result, "g_FlipHorizontal");
    }
    const auto bpp = static_cast<size_t>(bytesPerPixel);
    const auto width = static_cast<size_t>(result.Width);
    const size_t rowBytes = width * bpp;
    // Pixels are swapped in place, from both ends of each row inwards.
    for (size_t row = 0; pixels > 0 && row < static_cast<size_t>(result.Height); ++row) {
        uint8_t* line = result.Data.data() + row * rowBytes;
        if (bpp == 1) {
            std::reverse(line, line + width);
            continue;
        }
        for (size_t left = 0, right = width - 1; left < right; ++left, --right) {
            std::swap_ranges(line + left * bpp, line + (left + 1) * bpp, line + right * bpp);
        }
    }
    return result;
}

g_Graphic g_FlipVertical(const g_Graphic& graphic)
{
    g_Graphic result = g_RemoveCompressions(graphic);
    const int64_t bytesPerPixel = g_BytesPerPixel(result.Format);
    if (bytesPerPixel == 0) {
        reportIllegalFormat(result, "g_FlipVertical");
        return result;
    }
    size_t pixels = 0;
    if (!pictureFits(result, bytesPerPixel, &pixels)) {
        return refused(result, "g_FlipVertical");
    }
    if (pixels == 0) {
        return result;
    }
    const size_t rowBytes = static_cast<size_t>(result.Width) * static_cast<size_t>(bytesPerPixel);
    const auto height = static_cast<size_t>(result.Height);
    uint8_t* data = result.Data.data();
    for (size_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(data + top * rowBytes, data + (top + 1) * rowBytes, data + bottom * rowBytes);
    }
    return result;
}

g_Graphic g_Invert(const g_Graphic& graphic)
{
    g_Graphic result = g_RemoveCompressions(graphic);
    uint8_t* data = result.Data.data();
    const size_t n = result.Data.size();
    switch (result.Format) {
    case g_FormatMonochrome:
        for (size_t i = 0; i < n; ++i) {
            data[i] = static_cast<uint8_t>(1 - data[i]);
        }
        break;
    case g_Format16Color:
        for (size_t i = 0; i < n; ++i) {
            data[i] = static_cast<uint8_t>(15 - data[i]);
        }
        break;
    case g_FormatGrey:
    case g_FormatRGBColor:
        // Every byte is a colour component; a trailing partial RGB pixel is
        // inverted as far as it goes.
        for (size_t i = 0; i < n; ++i) {
            data[i] = static_cast<uint8_t>(255 - data[i]);
        }
        break;
    case g_FormatAGrey:
    case g_FormatARGBColor: {
        // The alpha byte of each whole pixel stays; a trailing partial pixel
        // is left as it is.
        const size_t step = static_cast<size_t>(g_BytesPerPixel(result.Format));
        for (size_t i = 0; i + step <= n; i += step) {
            for (size_t k = 1; k < step; ++k) {
                data[i + k] = static_cast<uint8_t>(255 - data[i + k]);
            }
        }
        break;
    }
    default: reportIllegalFormat(result, "g_Invert"); break;
    }
    return result;
}

g_Graphic g_ZoomIn(const g_Graphic& graphic)
{
    g_Graphic result = g_RemoveCompressions(graphic);
    // A scale of 0 stands for 16, the largest; it is taken as 0 here, which
    // the loop below cannot turn into a valid step, so it ends in the
    // message.
    double w = static_cast<double>(result.ScaleWidth);
    double h = static_cast<double>(result.ScaleHeight);
    for (int round = 0; round < kMaxZoomRounds; ++round) {
        const double r = w / h;
        if (h > w) {
            w = w + 1;
            h = w / r;
        } else {
            h = h + 1;
            w = h * r;
        }
        if (h >= 16 || w >= 16 || w == std::trunc(w)) {
            break;
        }
    }
    if (w <= 16 && h <= 16 && castable(w) && castable(h)) {
        result.ScaleWidth = static_cast<int64_t>(w) & 15;
        result.ScaleHeight = static_cast<int64_t>(h) & 15;
    } else {
        kplog("g_ZoomIn: Graphic already has the biggest possible Zoom.");
    }
    return result;
}

g_Graphic g_ZoomOut(const g_Graphic& graphic)
{
    g_Graphic result = g_RemoveCompressions(graphic);
    double w = result.ScaleWidth == 0 ? 16.0 : static_cast<double>(result.ScaleWidth);
    double h = result.ScaleHeight == 0 ? 16.0 : static_cast<double>(result.ScaleHeight);
    double f = 1;
    for (int round = 0; round < kMaxZoomRounds; ++round) {
        const double r = w / h;
        if (h > w) {
            w = w - 1;
            h = w / r;
        } else {
            h = h - 1;
            w = h * r;
        }
        f = w - std::trunc(w);
        if (h < 1 || w < 1 || f == 0) {
            break;
        }
    }
    if (f == 0 && h >= 1 && castable(w) && castable(h)) {
        result.ScaleWidth = static_cast<int64_t>(w);
        result.ScaleHeight = static_cast<int64_t>(h);
    } else {
        kplog("g_ZoomOut: Graphic already has the smallest possible Zoom.");
    }
    return result;
}

g_Graphic g_Crop(const g_Graphic& graphic, int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    if (x2 < x1 || x1 < 0 || x2 < 0 || x1 >= graphic.Width || x2 >= graphic.Width) {
        kplog("g_Crop: Illegal x-value");
        return g_EmptyGraphic();
    }
    if (y2 < y1 || y1 < 0 || y2 < 0 || y1 >= graphic.Height || y2 >= graphic.Height) {
        kplog("g_Crop: Illegal y-value");
        return g_EmptyGraphic();
    }
    const g_Graphic source = g_RemoveCompressions(graphic);
    // x2 < Width and x1 >= 0, so neither difference can overflow; their
    // product is printed from 128 bits because the fields are untrusted.
    const int64_t w = x2 - x1 + 1;
    const int64_t h = y2 - y1 + 1;
    const __int128 area = static_cast<__int128>(w) * h;
    kplog("g_Crop: width = " + std::to_string(w) + ", height = " + std::to_string(h) + ", size = " + decimal(area) +
          ", format = " + g_FormatName(source.Format));
    const int64_t bytesPerPixel = g_BytesPerPixel(source.Format);
    if (bytesPerPixel == 0) {
        kplog("g_Crop: Illegal graphic format.");
        return graphic;
    }
    size_t pixels = 0;
    if (!pictureFits(source, bytesPerPixel, &pixels)) {
        return refused(source, "g_Crop");
    }
    // The rectangle lies inside the picture, which fits in Data, so none of
    // the sizes below can overflow.
    const auto bpp = static_cast<size_t>(bytesPerPixel);
    const size_t rowBytes = static_cast<size_t>(w) * bpp;
    g_Graphic result = source;
    result.Width = w;
    result.Height = h;
    result.Size = w * h;
    result.Data.assign(rowBytes * static_cast<size_t>(h), 0);
    kplog("crop.Width = " + std::to_string(w) + ", crop.Height = " + std::to_string(h) +
          ", crop.Size = " + std::to_string(w * h));
    kplog("graphic.Width = " + std::to_string(source.Width) + ", graphic.Height = " + std::to_string(source.Height) +
          ", graphic.Size = " + std::to_string(source.Size));
    const size_t sourceRow = static_cast<size_t>(source.Width) * bpp;
    for (size_t j = 0; j < static_cast<size_t>(h); ++j) {
        const uint8_t* from =
            source.Data.data() + (static_cast<size_t>(y1) + j) * sourceRow + static_cast<size_t>(x1) * bpp;
        std::memcpy(result.Data.data() + j * rowBytes, from, rowBytes);
    }
    return result;
}

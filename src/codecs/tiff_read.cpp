// TIFF files through libtiff, read from memory, first page only.
//
// libtiff decodes the strips and tiles (every compression it knows, with
// its predictors); the samples are unpacked here for the plain colour
// spaces (grey, RGB, palette, CMYK) at any bit depth and for CIE Lab at 8
// and 16 bits, and libtiff's RGBA interface converts the others (YCbCr,
// LogL/LogLuv). The RGBA interface itself takes only 1, 2, 4, 8 and 16-bit
// integer samples, which is why the plain spaces are unpacked here. Lab
// goes through Little CMS rather than the RGBA interface, whose Lab
// conversion assumes a display with a plain 2.4 power curve and a raised
// black: a grey ramp came out up to 27 levels too dark, its darkest tenth
// black.

#include <lcms2.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "codecs/picture_decode_colour.h"
#include "codecs/picture_orientation.h"
#include "codecs/picture_decode_pixels.h"
#include "codecs/tiff_codec.h"
#include "codecs/tiff_memory.h"
#include "tools/checked.h"

namespace {

// The largest single allocation libtiff may make for one file (a strip or
// tile buffer, a directory's arrays): a picture's own largest size in
// 32-bit pixels. A header that asks for more is refused by libtiff.
constexpr tmsize_t kTiffLargestAllocation = tmsize_t{1} << 30;

// Owns the file opened for reading.
struct TiffFile {
    TiffMemoryFile memory;
    TIFF* tif = nullptr;
    explicit TiffFile(std::span<const uint8_t> bytes)
    {
        memory.Source = bytes;
        tif = tiffopenmemoryread(memory, kTiffLargestAllocation);
    }
    ~TiffFile()
    {
        if (tif != nullptr) TIFFClose(tif);
    }
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;
};

// Whether every strip or tile lies inside the file: a file cut short, or
// a header announcing more data than the file has, is refused before the
// picture is allocated.
bool holdsitsdata(TIFF* tif, uint64_t filesize)
{
    const uint32_t count = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    if (count == 0) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t offset = TIFFGetStrileOffset(tif, i);
        const uint64_t length = TIFFGetStrileByteCount(tif, i);
        if (length == 0 || offset > filesize || length > filesize - offset) return false;
    }
    return true;
}

// The fields that describe the samples.
struct TiffLayout {
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG;
    uint16_t photometric = 0, orientation = ORIENTATION_TOPLEFT;
    uint16_t colours = 0;     // colour samples a pixel: 1, 3 or 4
    int alphasample = -1;     // index of the alpha sample, or -1
    bool associated = false;  // alpha already multiplied into the colours
};

// Places one normalised sample: colour sample k in byte k of the pixel's
// word, alpha in byte 3. Palette indices keep up to 16 bits in bytes 0
// and 1.
struct SampleSink {
    uint32_t* pixels;
    uint32_t width;
    bool palette;
    // For Lab: L*, a*, b* of each pixel at 16 bits, in their offset form
    // (L* = v x 100 / 65535, a* = v / 256 - 128); the alpha still goes to
    // the pixels.
    uint16_t* lab = nullptr;
};

// 16-bit IEEE half to float.
float halftofloat(uint32_t h)
{
    const uint32_t sign = (h >> 15) & 1, exponent = (h >> 10) & 31, mantissa = h & 1023;
    float value = 0;
    if (exponent == 0) {
        value = std::ldexp(static_cast<float>(mantissa), -24);
    } else if (exponent == 31) {
        value = mantissa != 0 ? NAN : INFINITY;
    } else {
        value = std::ldexp(static_cast<float>(mantissa + 1024), static_cast<int>(exponent) - 25);
    }
    return sign != 0 ? -value : value;
}

uint32_t floatto8(double v)
{
    if (!(v > 0)) return 0;  // also NaN
    if (v >= 1) return 255;
    return static_cast<uint32_t>(v * 255 + 0.5);
}

// Reads sample number i of a row of samples of the layout's depth and
// format, normalised to 0..255 (palette indices as they are).
class RowSamples {
public:
    RowSamples(const TiffLayout& l, bool palette) : bits_(l.bits), format_(l.format), palette_(palette)
    {
        max_ = bits_ >= 32 ? 0xFFFFFFFFull : (uint64_t{1} << bits_) - 1;
    }
    // Sample i of an 8 or 16-bit Lab row in the offset form of SampleSink's
    // lab. CIE Lab stores a* and b* as signed numbers (its sample `first`
    // is 1 or 2), ICC Lab with an offset.
    uint16_t lab(const uint8_t* row, uint64_t i, unsigned sample, bool cie) const
    {
        const bool ab = sample == 1 || sample == 2;
        uint32_t v = 0;
        if (bits_ == 16) {
            uint16_t w;
            std::memcpy(&w, row + 2 * i, 2);
            v = (cie && ab) ? w ^ 0x8000u : w;
        } else {
            v = (cie && ab) ? row[i] ^ 0x80u : row[i];
            v = ab ? v << 8 : v * 257;
        }
        return static_cast<uint16_t>(v);
    }
    uint32_t operator()(const uint8_t* row, uint64_t i) const
    {
        if (format_ == SAMPLEFORMAT_IEEEFP) {
            if (bits_ == 32) {
                float f;
                std::memcpy(&f, row + 4 * i, 4);
                return floatto8(f);
            }
            if (bits_ == 64) {
                double d;
                std::memcpy(&d, row + 8 * i, 8);
                return floatto8(d);
            }
            uint16_t h;
            std::memcpy(&h, row + 2 * i, 2);
            return floatto8(halftofloat(h));
        }
        uint64_t v = 0;
        switch (bits_) {
        case 8: v = row[i]; break;
        case 16: {
            uint16_t w;
            std::memcpy(&w, row + 2 * i, 2);
            v = w;
            break;
        }
        case 24: {
            // libtiff hands 24-bit samples over in the machine's byte order.
            const uint8_t* p = row + 3 * i;
            v = uint64_t{p[0]} | (uint64_t{p[1]} << 8) | (uint64_t{p[2]} << 16);
            break;
        }
        case 32: {
            uint32_t w;
            std::memcpy(&w, row + 4 * i, 4);
            v = w;
            break;
        }
        default: {
            // Other depths are a stream of bits, the first sample in the
            // highest bits of the first byte.
            uint64_t bit = i * bits_;
            for (unsigned k = 0; k < bits_; ++k, ++bit) v = (v << 1) | ((row[bit >> 3] >> (7 - (bit & 7))) & 1);
        }
        }
        if (palette_) return static_cast<uint32_t>(v & 0xFFFF);
        if (bits_ == 8) return static_cast<uint32_t>(v);
        return static_cast<uint32_t>((v * 255 + max_ / 2) / max_);
    }

private:
    unsigned bits_;
    uint16_t format_;
    bool palette_;
    uint64_t max_;
};

// Unpacks the samples of a chunk (strip or tile) of `rows` rows of
// `columns` pixels at (x0, y0), each row rowbytes long, holding the samples
// first .. first + count - 1 of each pixel (all of them for contiguous
// files, one for planar ones).
void unpackchunk(const TiffLayout& l, const RowSamples& take, const uint8_t* chunk, uint64_t rowbytes, uint32_t x0,
                 uint32_t y0, uint32_t columns, uint32_t rows, unsigned first, unsigned count, SampleSink& sink)
{
    for (uint32_t r = 0; r < rows; ++r) {
        const uint8_t* row = chunk + r * rowbytes;
        uint32_t* out = sink.pixels + static_cast<size_t>(y0 + r) * sink.width + x0;
        for (unsigned s = 0; s < count; ++s) {
            const unsigned sample = first + s;
            int byte = -1;
            if (sample < l.colours) byte = static_cast<int>(sample);
            if (static_cast<int>(sample) == l.alphasample && l.colours < 4) byte = 3;
            if (byte < 0) continue;
            if (sink.lab != nullptr && sample < 3) {
                uint16_t* to = sink.lab + (static_cast<size_t>(y0 + r) * sink.width + x0) * 3 + sample;
                const bool cie = l.photometric == PHOTOMETRIC_CIELAB;
                for (uint32_t x = 0; x < columns; ++x) to[3 * x] = take.lab(row, uint64_t{x} * count + s, sample, cie);
                continue;
            }
            const bool wide = sink.palette && sample == 0;
            const uint32_t shift = 8u * static_cast<uint32_t>(byte);
            const uint32_t keep = wide ? 0xFFFF0000u : ~(0xFFu << shift);
            for (uint32_t x = 0; x < columns; ++x) {
                const uint32_t v = take(row, static_cast<uint64_t>(x) * count + s);
                out[x] = (out[x] & keep) | (v << shift);
            }
        }
    }
}

// Reads every strip or tile of every plane into the sink. False when
// libtiff cannot decode one or it holds fewer bytes than its rows need.
bool readsamples(TIFF* tif, const TiffLayout& l, SampleSink& sink)
{
    const RowSamples take(l, sink.palette);
    const bool tiled = TIFFIsTiled(tif) != 0;
    const bool planar = l.planar == PLANARCONFIG_SEPARATE && l.samples > 1;
    const unsigned planes = planar ? l.samples : 1;
    uint32_t chunkwidth = l.width, chunkheight = 0;
    if (tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &chunkwidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &chunkheight);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &chunkheight);
        chunkheight = std::min(chunkheight, l.height);
    }
    if (chunkwidth == 0 || chunkheight == 0) return false;
    const uint64_t rowbytes = tiled ? TIFFTileRowSize64(tif) : TIFFScanlineSize64(tif);
    const auto chunkbytes =
        checkedsize({static_cast<int64_t>(rowbytes), chunkheight}, static_cast<uint64_t>(kTiffLargestAllocation));
    if (rowbytes == 0 || !chunkbytes) return false;
    ByteArray buffer(static_cast<size_t>(*chunkbytes));
    const unsigned perpixel = planar ? 1 : l.samples;
    for (unsigned plane = 0; plane < planes; ++plane) {
        // Planes past the colours and the alpha are not needed.
        if (planar && plane >= l.colours && static_cast<int>(plane) != l.alphasample) continue;
        for (uint32_t y0 = 0; y0 < l.height; y0 += chunkheight) {
            for (uint32_t x0 = 0; x0 < l.width; x0 += chunkwidth) {
                const uint32_t rows = std::min(chunkheight, l.height - y0);
                const uint32_t columns = std::min(chunkwidth, l.width - x0);
                tmsize_t got = -1;
                if (tiled) {
                    const uint32_t tile = TIFFComputeTile(tif, x0, y0, 0, static_cast<uint16_t>(plane));
                    got = TIFFReadEncodedTile(tif, tile, buffer.data(), static_cast<tmsize_t>(buffer.size()));
                } else {
                    const uint32_t strip = TIFFComputeStrip(tif, y0, static_cast<uint16_t>(plane));
                    got = TIFFReadEncodedStrip(tif, strip, buffer.data(), static_cast<tmsize_t>(buffer.size()));
                }
                if (got < 0 || static_cast<uint64_t>(got) < rowbytes * (tiled ? chunkheight : rows)) return false;
                unpackchunk(l, take, buffer.data(), rowbytes, x0, y0, columns, rows, planar ? plane : 0, perpixel,
                            sink);
            }
        }
    }
    return true;
}

std::span<const uint8_t> iccprofile(TIFF* tif)
{
    uint32_t length = 0;
    void* data = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &length, &data) == 0 || data == nullptr) return {};
    return {static_cast<const uint8_t*>(data), length};
}

// Turns the unpacked sample words into premultiplied 0xAARRGGBB pixels.
bool topixels(TIFF* tif, const TiffLayout& l, std::vector<uint32_t>& pixels)
{
    const bool hasalpha = l.alphasample >= 0 && l.colours < 4;
    const size_t count = pixels.size();
    if (l.photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) == 0) return false;
        // The map has 2^bits entries of 16 bits; indices past it cannot occur
        // for depths up to 16.
        const uint64_t entries = uint64_t{1} << std::min<unsigned>(l.bits, 16);
        std::vector<uint32_t> map(static_cast<size_t>(entries));
        // Some writers store 8-bit values in the map: if no entry exceeds
        // 255, the map is read as 8-bit.
        bool eightbit = true;
        for (uint64_t i = 0; i < entries; ++i) {
            if (red[i] > 255 || green[i] > 255 || blue[i] > 255) eightbit = false;
        }
        auto scale = [eightbit](uint32_t v) { return eightbit ? v : narrow16(v); };
        for (uint64_t i = 0; i < entries; ++i) map[i] = (scale(red[i]) << 16) | (scale(green[i]) << 8) | scale(blue[i]);
        for (size_t i = 0; i < count; ++i) {
            const uint32_t w = pixels[i];
            const uint32_t index = w & 0xFFFF;
            const uint32_t rgb = index < entries ? map[index] : 0;
            const uint32_t a = hasalpha ? w >> 24 : 255;
            pixels[i] = premultipliedword((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255, a);
        }
        return true;
    }
    // Lab pixels are sRGB already; a profile would describe the Lab.
    const bool lab = l.photometric == PHOTOMETRIC_CIELAB || l.photometric == PHOTOMETRIC_ICCLAB;
    const std::span<const uint8_t> icc = lab ? std::span<const uint8_t>() : iccprofile(tif);
    if (l.photometric == PHOTOMETRIC_SEPARATED) {
        const ColourToSrgb profile(icc, ColourLayout::Cmyk);
        if (profile.usable()) {
            profile.convert(pixels.data(), pixels.data(), count);
            for (uint32_t& w : pixels) w = 0xFF000000u | ((w & 255) << 16) | (w & 0xFF00u) | ((w >> 16) & 255);
        } else {
            for (uint32_t& w : pixels)
                w = 0xFF000000u | cmyktorgbword(w & 255, (w >> 8) & 255, (w >> 16) & 255, w >> 24);
        }
        return true;
    }
    const bool grey = l.colours == 1;
    if (grey) {
        for (uint32_t& w : pixels) {
            uint32_t v = w & 255;
            if (l.photometric == PHOTOMETRIC_MINISWHITE) v = 255 - v;
            w = (w & 0xFF000000u) | (v << 16) | (v << 8) | v;
        }
    }
    // Words are now red, green, blue in bytes 0 to 2 (grey in all three).
    if (!icc.empty()) {
        const ColourToSrgb profile(icc, grey ? ColourLayout::Greyx : ColourLayout::Rgbx);
        if (profile.usable()) profile.convert(pixels.data(), pixels.data(), count);
    }
    for (uint32_t& w : pixels) {
        const uint32_t r = w & 255, g = (w >> 8) & 255, b = (w >> 16) & 255;
        const uint32_t a = hasalpha ? w >> 24 : 255;
        if (hasalpha && l.associated) {
            w = clampedtoalpha((a << 24) | (r << 16) | (g << 8) | b);
        } else {
            w = premultipliedword(r, g, b, a);
        }
    }
    return true;
}

// Shows the stored rows upright as the Orientation tag says, all eight
// values (the quarter turns 5 to 8 swap width and height), as ImageMagick's
// -auto-orient does.
void orient(PlatformPicture& picture, uint16_t orientation) { orientpicture(picture, orientation); }

bool readlayout(TIFF* tif, TiffLayout& l)
{
    if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width) == 0 ||
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height) == 0) {
        return false;
    }
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &l.orientation);
    if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric) == 0) {
        l.photometric = l.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    }
    return true;
}

// Whether the samples are unpacked here: the plain colour spaces at depths
// libtiff hands over as they are stored.
bool plainlayout(TIFF* tif, TiffLayout& l)
{
    switch (l.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK: l.colours = 1; break;
    case PHOTOMETRIC_PALETTE: l.colours = 1; break;
    case PHOTOMETRIC_RGB: l.colours = 3; break;
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
        // Integer samples of 8 or 16 bits, as Photoshop and ImageMagick
        // write them.
        if ((l.bits != 8 && l.bits != 16) || l.format == SAMPLEFORMAT_IEEEFP) return false;
        l.colours = 3;
        break;
    case PHOTOMETRIC_SEPARATED: {
        uint16_t inkset = INKSET_CMYK;
        TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkset);
        if (inkset != INKSET_CMYK) return false;
        l.colours = 4;
        break;
    }
    default: return false;
    }
    if (l.samples < l.colours) return false;
    if (l.format == SAMPLEFORMAT_IEEEFP) {
        if (l.bits != 16 && l.bits != 32 && l.bits != 64) return false;
        if (l.photometric == PHOTOMETRIC_PALETTE) return false;
    } else if (l.bits < 1 || l.bits > 32 || (l.photometric == PHOTOMETRIC_PALETTE && l.bits > 16)) {
        return false;
    }
    // The first extra sample is the transparency when the file says it is
    // alpha, or names no meaning; a picture with more samples than colours
    // and no extra sample field has its alpha there too.
    if (l.samples > l.colours) {
        uint16_t extras = 0;
        uint16_t* kinds = nullptr;
        if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extras, &kinds) != 0 && extras > 0 && kinds != nullptr) {
            l.alphasample = l.colours;
            l.associated = kinds[0] == EXTRASAMPLE_ASSOCALPHA;
        } else {
            l.alphasample = l.colours;
        }
    }
    return true;
}

// The white point of a Lab file as XYZ with Y = 1; D50 when the file names
// none or an impossible one (Photoshop's files name none and mean D50).
cmsCIEXYZ labwhite(TIFF* tif)
{
    cmsCIEXYZ white = *cmsD50_XYZ();
    float* xy = nullptr;
    if (TIFFGetField(tif, TIFFTAG_WHITEPOINT, &xy) == 0 || xy == nullptr) return white;
    const double x = xy[0], y = xy[1];
    if (!(x > 0 && y > 0 && x + y < 1)) return white;  // also NaN
    const cmsCIExyY given{x, y, 1.0};
    cmsxyY2XYZ(&white, &given);
    return white;
}

// Converts the 16-bit Lab samples (relative to the file's white) into the
// colour bytes of the pixels, alpha kept: to XYZ under that white, through
// the Bradford adaptation to D50 (linear, so its matrix is Little CMS's
// adaptation of the three unit vectors), then Little CMS's conversion of
// D50 Lab to sRGB in double precision. ImageMagick writes D65 Lab; taking
// it as D50 gave a saturated blue 88 levels of red, and narrowing the
// samples to 8 bits before the conversion still 22.
bool labtopixels(TIFF* tif, const uint16_t* lab, std::vector<uint32_t>& pixels)
{
    const cmsCIEXYZ white = labwhite(tif);
    const cmsCIEXYZ* d50 = cmsD50_XYZ();
    double m[3][3];
    for (int k = 0; k < 3; ++k) {
        const cmsCIEXYZ unit{k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0};
        cmsCIEXYZ column;
        if (!cmsAdaptToIlluminant(&column, &white, d50, &unit)) return false;
        m[0][k] = column.X;
        m[1][k] = column.Y;
        m[2][k] = column.Z;
    }
    cmsHPROFILE labprofile = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = nullptr;
    if (labprofile != nullptr && srgb != nullptr) {
        transform = cmsCreateTransform(labprofile, TYPE_Lab_DBL, srgb, TYPE_RGBA_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    }
    if (labprofile != nullptr) cmsCloseProfile(labprofile);
    if (srgb != nullptr) cmsCloseProfile(srgb);
    if (transform == nullptr) return false;
    // A batch of pixels at a time, so that the doubles stay small.
    constexpr size_t kBatch = 4096;
    std::vector<cmsCIELab> batch(kBatch);
    for (size_t at = 0; at < pixels.size(); at += kBatch) {
        const size_t n = std::min(kBatch, pixels.size() - at);
        for (size_t i = 0; i < n; ++i) {
            const uint16_t* v = lab + (at + i) * 3;
            const cmsCIELab given{v[0] * 100.0 / 65535.0, v[1] / 256.0 - 128.0, v[2] / 256.0 - 128.0};
            cmsCIEXYZ xyz;
            cmsLab2XYZ(&white, &xyz, &given);
            const cmsCIEXYZ adapted{m[0][0] * xyz.X + m[0][1] * xyz.Y + m[0][2] * xyz.Z,
                                    m[1][0] * xyz.X + m[1][1] * xyz.Y + m[1][2] * xyz.Z,
                                    m[2][0] * xyz.X + m[2][1] * xyz.Y + m[2][2] * xyz.Z};
            cmsXYZ2Lab(d50, &batch[i], &adapted);
        }
        // The fourth byte of each output pixel, the alpha, is left alone.
        cmsDoTransform(transform, batch.data(), pixels.data() + at, static_cast<cmsUInt32Number>(n));
    }
    cmsDeleteTransform(transform);
    return true;
}

std::optional<PlatformPicture> decodeplain(TIFF* tif, TiffLayout& l)
{
    PlatformPicture picture;
    picture.Width = l.width;
    picture.Height = l.height;
    allocatepixels(picture);
    // Pictures without alpha read as opaque: the alpha byte starts at 255.
    std::fill(picture.Pixels.begin(), picture.Pixels.end(), 0xFF000000u);
    SampleSink sink{picture.Pixels.data(), l.width, l.photometric == PHOTOMETRIC_PALETTE};
    const bool lab = l.photometric == PHOTOMETRIC_CIELAB || l.photometric == PHOTOMETRIC_ICCLAB;
    std::vector<uint16_t> labsamples;
    if (lab) {
        labsamples.resize(picture.Pixels.size() * 3);
        sink.lab = labsamples.data();
    }
    if (!readsamples(tif, l, sink)) return std::nullopt;
    if (lab && !labtopixels(tif, labsamples.data(), picture.Pixels)) return std::nullopt;
    if (!topixels(tif, l, picture.Pixels)) return std::nullopt;
    orient(picture, l.orientation);
    return picture;
}

std::optional<PlatformPicture> decodergba(TIFF* tif, const TiffLayout& l)
{
    char message[1024] = {};
    if (TIFFRGBAImageOK(tif, message) == 0) return std::nullopt;
    PlatformPicture picture;
    picture.Width = l.width;
    picture.Height = l.height;
    allocatepixels(picture);
    if (TIFFReadRGBAImageOriented(tif, l.width, l.height, picture.Pixels.data(), ORIENTATION_TOPLEFT, 1) == 0) {
        return std::nullopt;
    }
    // libtiff gives 0xAABBGGRR with associated alpha: red and blue trade
    // places, and colours above alpha (careless files) are clamped.
    for (uint32_t& w : picture.Pixels) {
        w = clampedtoalpha((w & 0xFF00FF00u) | ((w & 0xFFu) << 16) | ((w >> 16) & 0xFFu));
    }
    // libtiff's RGBA interface mirrors the quarter turns as if they were
    // orientations 1 to 4 (5 as 1, 6 as 2, ...); mirroring once more gives
    // the stored rows back, which are then turned upright.
    if (l.orientation >= ORIENTATION_LEFTTOP && l.orientation <= ORIENTATION_LEFTBOT) {
        orient(picture, static_cast<uint16_t>(l.orientation - 4));
        orient(picture, l.orientation);
    }
    return picture;
}

}  // namespace

bool istifffile(const ByteArray& bytes)
{
    if (bytes.size() < 4) return false;
    const bool little = bytes[0] == 'I' && bytes[1] == 'I' && (bytes[2] == 42 || bytes[2] == 43) && bytes[3] == 0;
    const bool big = bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && (bytes[3] == 42 || bytes[3] == 43);
    return little || big;
}

std::optional<PlatformPicture> platformdecodetiff(const ByteArray& bytes)
{
    const TiffFile file(bytes);
    if (file.tif == nullptr) return std::nullopt;
    TiffLayout layout;
    if (!readlayout(file.tif, layout) || platformpicturesizerefused(layout.width, layout.height)) return std::nullopt;
    if (!holdsitsdata(file.tif, bytes.size())) return std::nullopt;
    if (plainlayout(file.tif, layout)) return decodeplain(file.tif, layout);
    return decodergba(file.tif, layout);
}

// The one TIFF writer, through libtiff, into memory.

#include <algorithm>

#include "codecs/tiff_codec.h"
#include "codecs/tiff_memory.h"

namespace {

// What the file says about its samples, for each kind of rows.
struct TiffSampleLayout {
    uint16_t Bits = 8;
    uint16_t SamplesPerPixel = 1;
    uint16_t Photometric = PHOTOMETRIC_MINISBLACK;
    bool Alpha = false;
};

// Each case changes only what differs from the defaults, which already describe 8-bit grey: Grey
// changes nothing and Bilevel only the depth.
TiffSampleLayout tiffLayoutOf(SampleKind kind)
{
    TiffSampleLayout l;
    switch (kind) {
    case SampleKind::Bilevel: l.Bits = 1; break;
    // Four bits address 16 colours, the same 16 palette entries that tiffSetFields writes as the
    // colour map.
    case SampleKind::Indexed16:
        l.Bits = 4;
        l.Photometric = PHOTOMETRIC_PALETTE;
        break;
    case SampleKind::Grey: break;
    case SampleKind::Rgb:
        l.SamplesPerPixel = 3;
        l.Photometric = PHOTOMETRIC_RGB;
        break;
    case SampleKind::GreyAlpha:  // as RGB with alpha (see the header)
    case SampleKind::Rgba:
        l.SamplesPerPixel = 4;
        l.Photometric = PHOTOMETRIC_RGB;
        l.Alpha = true;
        break;
    }
    return l;
}

// Stops at the first field libtiff refuses and returns false. It has to run before tiffWriteRows,
// because libtiff needs the layout before it takes the first scanline.
bool tiffSetFields(TIFF* tif, const SampleRows& s, const TiffSampleLayout& l, const TiffWriteOptions& options)
{
    bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(s.Width)) &&
              TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(s.Rows * s.Repeat)) &&
              TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, l.Bits) &&
              TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, l.SamplesPerPixel) &&
              TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, l.Photometric) &&
              TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
              TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (ok && options.Resolution) {
        ok = TIFFSetField(tif, TIFFTAG_XRESOLUTION, 72.0) && TIFFSetField(tif, TIFFTAG_YRESOLUTION, 72.0) &&
             TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    if (ok && l.Alpha) {
        const uint16_t extra[1] = {s.Premultiplied ? uint16_t{EXTRASAMPLE_ASSOCALPHA}
                                                   : uint16_t{EXTRASAMPLE_UNASSALPHA}};
        ok = TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (ok && s.Kind == SampleKind::Indexed16) {
        // A colour map has 2^BitsPerSample entries of 16 bits each.
        uint16_t red[16], green[16], blue[16];
        for (int i = 0; i < 16; ++i) {
            // Multiplying by 257 repeats the byte in both halves of the 16-bit entry, so 0 stays
            // 0, 128 becomes 32896 (0x8080) and 255 becomes 65535.
            red[i] = static_cast<uint16_t>(((s.Palette[i] >> 16) & 255) * 257);
            green[i] = static_cast<uint16_t>(((s.Palette[i] >> 8) & 255) * 257);
            blue[i] = static_cast<uint16_t>((s.Palette[i] & 255) * 257);
        }
        ok = TIFFSetField(tif, TIFFTAG_COLORMAP, red, green, blue);
    }
    if (ok) {
        // Zero leaves the choice to libtiff. Its default depends on the size of a scanline, so
        // width, depth and samples must be set by now.
        const uint32_t strip = options.RowsPerStrip != 0 ? options.RowsPerStrip : TIFFDefaultStripSize(tif, 0);
        ok = TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, strip);
    }
    return ok;
}

// Grey, alpha pairs spread to red, green, blue, alpha in place, from the
// end of the row backwards so that nothing is overwritten early.
void tiffSpreadGreyAlpha(uint8_t* row, int64_t width)
{
    // With width 2, pixel 1 is read from bytes 2 and 3 and written to 4 to 7, then pixel 0 is read
    // from 0 and 1 and written to 0 to 3. Both values are copied out first because at pixel 0
    // source and target overlap.
    for (int64_t x = width - 1; x >= 0; --x) {
        const uint8_t grey = row[2 * x], a = row[2 * x + 1];
        uint8_t* p = row + 4 * x;
        p[0] = p[1] = p[2] = grey;
        p[3] = a;
    }
}

bool tiffWriteRows(TIFF* tif, const SampleRows& s, const TiffSampleLayout& l)
{
    // Room for the widest layout of a row: grey with alpha spread to four
    // samples.
    ByteArray row(static_cast<size_t>(s.Width * std::max<int64_t>(l.SamplesPerPixel, samplecount(s.Kind))));
    // Rounded up to whole bytes: 5 pixels of 4 bits are 20 bits and take 3 bytes.
    ByteArray packed(static_cast<size_t>((s.Width * l.Bits + 7) / 8));
    uint32_t out = 0;
    bool ok = true;
    for (int64_t y = 0; ok && y < s.Rows; ++y) {
        s.Fill(y, row.data());
        uint8_t* bytes = row.data();
        if (s.Kind == SampleKind::GreyAlpha) {
            tiffSpreadGreyAlpha(row.data(), s.Width);
        } else if (l.Bits < 8) {
            packsamples(row.data(), s.Width, l.Bits, packed.data());
            bytes = packed.data();
        }
        // The row counter runs on across source rows: with Repeat 3, source row 2 becomes file
        // rows 6 to 8, matching the height of Rows * Repeat.
        for (int64_t k = 0; ok && k < s.Repeat; ++k) ok = TIFFWriteScanline(tif, bytes, out++, 0) == 1;
    }
    return ok;
}

}  // namespace

ByteArray tiffencoderows(const SampleRows& rows, const TiffWriteOptions& options)
{
    if (!samplerowswritable(rows)) return {};
    TiffMemoryFile file;
    TIFF* tif = tiffopenmemorywrite(file);
    if (tif == nullptr) return {};
    const TiffSampleLayout layout = tiffLayoutOf(rows.Kind);
    bool ok = tiffSetFields(tif, rows, layout, options) && tiffWriteRows(tif, rows, layout);
    if (ok) ok = TIFFWriteDirectory(tif) == 1;
    // Closed on failure too, so the handle is released. Failed is read only afterwards, since
    // closing returns no result and may still write.
    TIFFClose(tif);
    if (!ok || file.Failed) return {};
    return std::move(file.Written);
}

// Strips of about 64 KiB (16,384 pixels of 4 bytes).
ByteArray platformencodetiff(const PlatformPicture& picture)
{
    if (!platformpictureconsistent(picture)) return {};
    SampleRows rows;
    rows.Kind = SampleKind::Rgba;
    rows.Premultiplied = true;
    rows.Width = picture.Width;
    rows.Rows = picture.Height;
    // Splits each 0xAARRGGBB word into R, G, B, A bytes: 0x80402010 becomes 40 20 10 80 in hex.
    // The picture is captured by reference, which holds because the rows are used up before this
    // function returns.
    rows.Fill = [&picture](int64_t y, uint8_t* out) {
        const uint32_t* in = picture.Pixels.data() + static_cast<size_t>(y * picture.Width);
        for (int64_t x = 0; x < picture.Width; ++x) {
            const uint32_t p = in[x];
            out[4 * x] = static_cast<uint8_t>(p >> 16);
            out[4 * x + 1] = static_cast<uint8_t>(p >> 8);
            out[4 * x + 2] = static_cast<uint8_t>(p);
            out[4 * x + 3] = static_cast<uint8_t>(p >> 24);
        }
    };
    TiffWriteOptions options;
    // A width of 100 gives 163 rows, or 65,200 bytes. Above 16,384 pixels the division gives 0,
    // which tiffSetFields would take as libtiff's default, hence the minimum of 1.
    options.RowsPerStrip = std::max<uint32_t>(1, 16384 / static_cast<uint32_t>(picture.Width));
    options.Resolution = false;
    return tiffencoderows(rows, options);
}

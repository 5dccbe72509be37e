// TIFF files through libtiff, written into memory through libtiff's client
// procedures. The messages of libtiff go to handlers of this file alone
// (through the open options), never to standard error.

#include "graphics/export_tiff.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>

#include "graphics/export_rows.h"
#include "records/palette.h"
#include "tools/log.h"

namespace {

// The file in memory: libtiff writes, seeks and reads back through it.
struct MemoryFile {
    ByteArray Bytes;
    uint64_t Position = 0;
    bool Failed = false;
};

tmsize_t onread(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* f = static_cast<MemoryFile*>(handle);
    if (size <= 0 || f->Position >= f->Bytes.size()) return 0;
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(size), f->Bytes.size() - f->Position);
    std::memcpy(buffer, f->Bytes.data() + f->Position, n);
    f->Position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t onwrite(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* f = static_cast<MemoryFile*>(handle);
    if (size < 0) return -1;
    const uint64_t end = f->Position + static_cast<uint64_t>(size);
    // A classic TIFF file cannot pass 4 GiB; nothing written here comes
    // near it (at most 2^28 pixels of 4 bytes).
    if (end > 0xFFFFFFFFu) {
        f->Failed = true;
        return -1;
    }
    try {
        if (end > f->Bytes.size()) f->Bytes.resize(end);
    } catch (...) {
        f->Failed = true;
        return -1;
    }
    std::memcpy(f->Bytes.data() + f->Position, buffer, static_cast<size_t>(size));
    f->Position = end;
    return size;
}

toff_t onseek(thandle_t handle, toff_t offset, int whence)
{
    auto* f = static_cast<MemoryFile*>(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR) base = f->Position;
    if (whence == SEEK_END) base = f->Bytes.size();
    const uint64_t target = base + offset;
    if (target > 0xFFFFFFFFu) return static_cast<toff_t>(-1);
    f->Position = target;
    return target;
}

int onclose(thandle_t) { return 0; }
toff_t onsize(thandle_t handle) { return static_cast<MemoryFile*>(handle)->Bytes.size(); }
int onmap(thandle_t, void**, toff_t*) { return 0; }
void onunmap(thandle_t, void*, toff_t) {}

// libtiff's messages are dropped: a failure is seen in the results of the
// calls and reported in one line of our own. Returning 1 keeps libtiff from
// passing the message on to its process-wide handlers.
int quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

bool encode(const exportrows::Source& s, MemoryFile& file)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
    TIFF* tif =
        TIFFClientOpenExt("export.tif", "w", &file, onread, onwrite, onseek, onclose, onsize, onmap, onunmap, options);
    TIFFOpenOptionsFree(options);
    if (tif == nullptr) return false;

    // Grey with alpha goes out as RGB with alpha (see the header).
    const bool greyAlpha = s.Base == g_FormatAGrey;
    uint16_t bits = 8, samplesPerPixel = static_cast<uint16_t>(greyAlpha ? 4 : exportrows::samples(s.Base));
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    switch (s.Base) {
    case g_FormatMonochrome: bits = 1; break;
    case g_Format16Color:
        bits = 4;
        photometric = PHOTOMETRIC_PALETTE;
        break;
    case g_FormatRGBColor:
    case g_FormatAGrey:
    case g_FormatARGBColor: photometric = PHOTOMETRIC_RGB; break;
    default: break;
    }
    bool ok =
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(s.OutWidth)) &&
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(s.OutHeight)) &&
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits) && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samplesPerPixel) &&
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric) &&
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
        TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) && TIFFSetField(tif, TIFFTAG_XRESOLUTION, 72.0) &&
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 72.0) && TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (ok && (s.Base == g_FormatAGrey || s.Base == g_FormatARGBColor)) {
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        ok = TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (ok && s.Base == g_Format16Color) {
        // A colour map has 2^BitsPerSample entries of 16 bits each.
        uint16_t red[16], green[16], blue[16];
        for (int i = 0; i < 16; ++i) {
            red[i] = static_cast<uint16_t>(g_PaletteRed[i] * 257);
            green[i] = static_cast<uint16_t>(g_PaletteGreen[i] * 257);
            blue[i] = static_cast<uint16_t>(g_PaletteBlue[i] * 257);
        }
        ok = TIFFSetField(tif, TIFFTAG_COLORMAP, red, green, blue);
    }
    if (ok) ok = TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));

    ByteArray row(static_cast<size_t>(s.OutWidth * samplesPerPixel));
    ByteArray packed(static_cast<size_t>((s.OutWidth * bits + 7) / 8));
    uint32_t out = 0;
    for (int64_t y = 0; ok && y < s.Height; ++y) {
        exportrows::row(s, y, row.data());
        uint8_t* bytes = row.data();
        if (greyAlpha) {
            // Grey, alpha pairs spread to red, green, blue, alpha, from the
            // end of the row backwards so that nothing is overwritten early.
            for (int64_t x = s.OutWidth - 1; x >= 0; --x) {
                const uint8_t grey = row[static_cast<size_t>(2 * x)], a = row[static_cast<size_t>(2 * x + 1)];
                uint8_t* p = row.data() + 4 * x;
                p[0] = p[1] = p[2] = grey;
                p[3] = a;
            }
        } else if (bits < 8) {
            exportrows::pack(row.data(), s.OutWidth, bits, packed.data());
            bytes = packed.data();
        }
        for (int64_t k = 0; ok && k < s.ScaleY; ++k) ok = TIFFWriteScanline(tif, bytes, out++, 0) == 1;
    }
    if (ok) ok = TIFFWriteDirectory(tif) == 1;
    TIFFClose(tif);
    return ok && !file.Failed;
}

}  // namespace

ByteArray g_GraphicToTIFF(const g_Graphic& graphic)
{
    const std::optional<exportrows::Source> source = exportrows::prepare(graphic, "g_GraphicToTIFF");
    if (!source) return {};
    MemoryFile file;
    if (!encode(*source, file)) {
        kplog("g_GraphicToTIFF: TIFF could not be written.");
        return {};
    }
    return std::move(file.Bytes);
}

#pragma once
// TIFF files: the reader and the writer, both through libtiff, which reads
// and writes them in memory through the one adapter of tiff_memory.h.

#include <cstdint>
#include <optional>

#include "codecs/picture_decode.h"
#include "codecs/sample_rows.h"

// Whether the bytes begin with a TIFF or BigTIFF header of either byte order.
bool istifffile(const ByteArray& bytes);

// TIFF through libtiff, first page only. Grey, RGB, palette and CMYK
// pictures of 1 to 32 bits an integer sample or 16, 32 and 64-bit floating
// point samples, contiguous or planar, in strips or tiles, are unpacked
// here; YCbCr (also JPEG and old-style JPEG compressed), CIE Lab and the
// LogL/LogLuv encodings go through libtiff's RGBA interface. An embedded
// ICC profile converts the colours to sRGB; CMYK without one takes the
// plain conversion. Associated alpha whose colour exceeds it is clamped.
std::optional<PlatformPicture> platformdecodetiff(const ByteArray& bytes);

// How the writer lays out the file beyond the samples.
struct TiffWriteOptions {
    uint32_t RowsPerStrip = 0;  // rows a strip; 0 takes libtiff's default strip of about 8 KiB
    bool Resolution = true;     // whether to name a resolution of 72 pixels an inch
};

// The TIFF file of rows of samples, LZW-compressed, each kind in its own
// kind of TIFF: Bilevel as 1-bit min-is-black, Indexed16 as a 4-bit
// palette picture with the 16 colours of Palette, Grey as 8-bit grey, Rgb
// as 8-bit RGB, Rgba as 8-bit RGB with an extra alpha sample (associated
// when the rows are Premultiplied, else unassociated), and GreyAlpha as
// Rgba with equal red, green and blue.
//
// Grey with alpha has no TIFF kind that the common readers agree on:
// libtiff's RGBA reader takes the grey of a grey-and-alpha file as it
// stands, whether the file calls its alpha associated or not, and Qt's TIFF
// reader drops associated alpha of grey. RGB with alpha reads back right
// everywhere, so grey with alpha is written as that.
//
// Empty when the rows are not writable (samplerowswritable) or libtiff fails.
ByteArray tiffencoderows(const SampleRows& rows, const TiffWriteOptions& options);

// The TIFF file of a picture: 8-bit RGB with associated alpha, so the
// premultiplied pixels are stored exactly as they are, in strips of about
// 64 KiB and without a resolution. Empty when the picture is inconsistent
// (Pixels not Width x Height) or empty.
ByteArray platformencodetiff(const PlatformPicture& picture);

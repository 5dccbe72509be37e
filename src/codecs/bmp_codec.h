#pragma once
// Windows and OS/2 bitmap (BMP) files: the one parser of their headers, the
// picture import's reader, the converter's reader of indexed files with its
// report, and the writer.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "codecs/picture_decode.h"
#include "codecs/sample_rows.h"

// The fields of the file header and the info header as the file holds
// them. A field that runs past the end of the file reads as 0; Length says
// how far the file goes. An info header of fewer than 13 bytes is OS/2's
// first kind (12 bytes: 16-bit sizes, 3-byte colour table entries), which
// has no fields past the bit count.
struct BmpHeaders {
    uint64_t Length = 0;  // bytes of the whole file
    uint32_t FileSize = 0;
    uint32_t Reserved = 0;
    uint32_t DataOffset = 0;  // where the pixels begin
    uint32_t InfoSize = 0;
    bool Os2 = false;
    uint32_t WidthWord = 0;  // the width and height as stored: 16 bits (OS/2) or 32
    uint32_t HeightWord = 0;
    uint32_t Planes = 0;
    uint32_t BitCount = 0;
    uint32_t Compression = 0;
    uint32_t SizeImage = 0;
    uint32_t XPelsPerMeter = 0;
    uint32_t YPelsPerMeter = 0;
    uint32_t ClrUsed = 0;
    uint32_t ClrImportant = 0;
};

// Reads both headers of a file (its first 54 bytes, as far as they go).
BmpHeaders bmpheaders(std::span<const uint8_t> file);

// Whether the bytes begin with "BM".
bool isbmpfile(const ByteArray& bytes);

// Windows and OS/2 BMP files: 1, 2, 4, 8 bits with a colour table, 16, 24
// and 32 bits, bit fields of any mask width up to 32 (each channel scaled
// to 0..255 exactly), alpha masks, run-length 4 and 8 bits, rows from the
// bottom or the top.
std::optional<PlatformPicture> platformdecodebmp(const ByteArray& bytes);

// The converter's own reader of indexed files with 1 or 4 bits a pixel,
// stored from the bottom up, with its rules and messages.
struct BmpIndexedPicture {
    int64_t Bits = 0;  // 1 or 4
    int64_t Width = 0;
    int64_t Height = 0;
    // One byte a pixel, the top row first: for 1 bit 0 black and 1 white (a
    // 0 bit of the file is white), for 4 bits the index. Empty when refused.
    ByteArray Pixels;
    std::string Report;   // the headers and colour table, when asked for (and the pixel dump)
    std::string Message;  // why the file was refused; empty when it was accepted
};

// Reads the bytes of a BMP file. With report the headers and the colour
// table are described in Report; with dump the pixel bytes are appended to
// it in hexadecimal, one file row a line. Empty bytes give nothing at all:
// no pixels and no message.
BmpIndexedPicture bmpreadindexed(const ByteArray& bytes, bool report, bool dump);

// The BMP file of rows of samples (uncompressed, rows from the bottom up,
// each row padded to a multiple of 4 bytes): Bilevel with 1 bit a pixel,
// Indexed16 with 4 bits and the 16 colours of Palette, Grey with 8 bits and
// a table of the 256 greys, Rgb with 24 bits, GreyAlpha and Rgba with 32
// bits (blue, green, red, straight alpha) under a version 4 header whose
// masks name the alpha byte.
//
// The 1-bit file stores white as bit 0 and black as bit 1, with a colour
// table saying so: readers that use the table and the converter's own
// reader (which ignores the table and takes 0 for white) see the same
// picture.
//
// No library is used: libpng and libtiff write only their own formats, and
// the format is a fixed header in front of the rows. Empty when the rows
// are not writable (samplerowswritable) or are premultiplied (BMP keeps
// straight alpha).
ByteArray bmpencoderows(const SampleRows& rows);

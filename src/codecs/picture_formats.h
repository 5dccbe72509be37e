#pragma once
// The table of picture formats the picture import reads, one row a format:
// its name, a test of the file's first bytes (its signature), and its
// reader. platformdecodepicture walks the rows in order and hands the file
// to the first row whose signature matches; that row's reader decides it.
// The file's name and extension play no part.
//
// Adding a format takes one row and one file:
//   1. Write the reader in its own file src/codecs/picture_decode_NAME.cpp,
//      declared in picture_decode_readers.h: a signature test
//      `bool isNAMEfile(const ByteArray&)` that looks only at the first
//      bytes (checking their count first), and a reader
//      `std::optional<PlatformPicture> platformdecodeNAME(const ByteArray&)`
//      that checks every size from the header before it reads or allocates,
//      refuses pictures above kPlatformLargestPicturePixels
//      (platformpicturesizerefused), and returns nothing for a damaged or
//      cut file (or the part that is there, where the format allows).
//   2. Add the row { "Name", isNAMEfile, platformdecodeNAME } to the table
//      in picture_formats.cpp. Rows with strict signatures come first; a
//      row whose signature is weak (two bytes, or text) goes after the
//      rows it could be mistaken for.
//   3. Add a fuzz harness and a seed corpus for the reader (fuzz/), and
//      tests against files Debian's tools write.
// The name is what the program shows the user when it names the format
// (for example when a file was recognised but could not be read).

#include <optional>
#include <span>

#include "codecs/picture_decode.h"

// What a reader is taken to need beside its picture when nothing else is
// known: another picture's worth, 4 bytes a pixel.
constexpr int64_t kDefaultWorkBytesPerPixel = 4;

struct PictureFormat {
    const char* Name;                                                  // shown to the user, e.g. "PNG"
    bool (*Sniff)(const ByteArray& bytes);                             // true when the first bytes carry its signature
    std::optional<PlatformPicture> (*Decode)(const ByteArray& bytes);  // the picture, or nothing
    // The memory the reader needs beside the picture's own 4 bytes a pixel,
    // in bytes a pixel, at most: its library's canvas and planes, its rows
    // of samples. The memory budget counts it (platformdecodeneed).
    int64_t WorkBytesPerPixel = kDefaultWorkBytesPerPixel;
};

// Every row, in the order they are tried.
std::span<const PictureFormat> pictureformats();

// The first row whose signature the bytes carry, or null when none does.
const PictureFormat* picturefileformat(const ByteArray& bytes);

// The file name extensions of the formats of the table, as an open
// panel's file-types text (comma-separated, without dots): the six of the
// first import first, then the others. Files are still read by their
// content; the extensions only let the panel offer them. The Apple IIgs
// pictures come without an extension of their own and are opened by
// content, from a disk or a drop.
const char* picturefiletypes();

// The bytes decoding a picture of pixels pixels with the reader of format
// needs: the picture's 4 bytes a pixel and the reader's own; INT64_MAX when
// that does not fit 63 bits.
int64_t platformdecodeneed(uint64_t pixels, const PictureFormat& format);

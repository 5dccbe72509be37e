#pragma once
// The one adapter through which libtiff reads and writes files in memory
// (its client procedures). libtiff's messages go to a handler of this
// adapter alone (through the open options), never to standard error: a
// failure is seen in the results of libtiff's calls.

#include <tiffio.h>

#include <cstdint>
#include <span>

#include "tools/bytes.h"

// The file libtiff works on: read from Source, or written into Written
// (which libtiff may also seek in and read back).
struct TiffMemoryFile {
    std::span<const uint8_t> Source;
    ByteArray Written;
    bool Writing = false;
    uint64_t Position = 0;
    bool Failed = false;  // a write could not be stored
};

// Opens file for reading (its Source) with libtiff; largest bounds every
// single allocation libtiff makes for the file. The file stays in memory,
// so libtiff reads uncompressed strips straight from it. Null when
// libtiff refuses the file.
TIFF* tiffopenmemoryread(TiffMemoryFile& file, tmsize_t largest);

// Opens file for writing into its Written bytes. A classic TIFF file cannot
// pass 4 GiB: writes and seeks beyond fail. Null when libtiff fails.
TIFF* tiffopenmemorywrite(TiffMemoryFile& file);

#pragma once
// The 64-byte header of .2mg disk images: it says where the disk's sectors
// lie in the file and in which order (DOS or ProDOS). The comment and
// creator chunks after the data are kept when the data is replaced.

#include <cstdint>
#include <span>
#include <string>

#include "tools/bytes.h"

struct TwoImgHeader {
    bool Present = false;   // the file starts with "2IMG"
    bool DosOrder = false;  // format 0: 16-sector DOS order; format 1: ProDOS block order
    size_t DataOffset = 0;  // where the disk's bytes lie in the file
    size_t DataLength = 0;
    std::string Error;  // a German line when the header is present but unusable
};

// The header of a .2mg file. A file without the "2IMG" mark gives
// Present false and no error. A header whose data chunk passes the end of
// the file, whose length is no whole number of 512-byte blocks, or whose
// data are nibbles (format 2), gives Error.
TwoImgHeader twoimgheader(std::span<const uint8_t> file);

// The .2mg file with its data chunk replaced by data of the same length;
// empty when the length differs.
ByteArray twoimgreplace(std::span<const uint8_t> file, const TwoImgHeader& header, const ByteArray& data);

#pragma once
// ShrinkIt (NuFX) archives of the Apple II: .shk, .sdk (one disk image) and
// .bxy (the archive inside a Binary II wrapper). Lists the records and
// extracts a record's data fork or disk image, stored plain or compressed
// with ShrinkIt's LZW/1 or LZW/2 (run-length coding under a 9- to 12-bit
// LZW), checking the archive's CRCs.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/bytes.h"

// One record of an archive: a file or a disk image.
struct NufxRecord {
    std::string Path;      // the record's file name, with '/' between folders, UTF-8
    uint8_t FileType = 0;  // ProDOS file type
    uint16_t AuxType = 0;  // ProDOS aux type
    uint64_t Length = 0;   // length of the data fork (or of the disk image) when extracted
    bool IsDisk = false;   // a disk image record: nufxextract gives the image in ProDOS block order
};

// The records of an archive. Error is a German line, empty on success; on a
// fault further on in the archive (a cut or damaged record) Records still
// holds the whole records before it.
struct NufxListing {
    std::vector<NufxRecord> Records;
    std::string Error;
};

// Lists the records of a NuFX archive, bare or inside a Binary II wrapper.
NufxListing nufxlist(std::span<const uint8_t> archive);

// The extracted data of one record. Error is a German line, empty on success.
struct NufxData {
    ByteArray Bytes;
    std::string Error;
};

// Extracts the data fork (or the disk image) of record number `record`
// (0-based, in the order of nufxlist). A record without either gives an
// empty array. Only the records up to the one asked for need to be whole.
NufxData nufxextract(std::span<const uint8_t> archive, size_t record);

// The largest data fork or disk image extracted, 64 MiB: twice the largest
// ProDOS volume. Larger records are refused before anything is allocated.
constexpr uint64_t kNufxLargestRecord = uint64_t{64} << 20;

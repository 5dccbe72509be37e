#pragma once
// The ProDOS file system of Apple II disk images: the volume directory and
// its subdirectories, seedling, sapling and tree files (sparse blocks read
// as zeros), the data fork of extended files, and a writer that formats a
// blank volume and adds files to its volume directory. Every function works
// on an image in block order: block b lies at b * 512. Every block number
// is checked against the volume and the image before it is read; every
// directory block is visited at most once, so a looping directory ends.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/bytes.h"

constexpr size_t kProdosBlockSize = 512;

// File types the workbench writes.
constexpr uint8_t kProdosTypeBinary = 0x06;  // BIN
constexpr uint8_t kProdosTypeFoto = 0x08;    // FOT: a picture of the screen
constexpr uint8_t kProdosTypeDirectory = 0x0f;

struct ProdosEntry {
    std::string Path;         // the name, with '/' between the folders above it
    uint8_t StorageType = 0;  // 1 seedling, 2 sapling, 3 tree, 5 extended, 13 directory, ...
    uint8_t FileType = 0;
    uint16_t AuxType = 0;
    uint16_t KeyBlock = 0;
    uint16_t BlocksUsed = 0;
    uint32_t Eof = 0;  // the length of the file (of the data fork of an extended file)
    bool IsDirectory = false;
};

struct ProdosCatalog {
    std::string VolumeName;
    uint16_t TotalBlocks = 0;
    uint32_t FreeBlocks = 0;
    std::vector<ProdosEntry> Entries;  // depth first: a folder, then what it holds
    std::string Error;                 // a German line; empty when every directory was read
};

// The catalog of a block-ordered image. The volume directory header must
// be whole (storage type $F, a name of 1 to 15 characters, entries of at
// least 39 bytes that fit a block, a block count that fits the image).
ProdosCatalog prodoscatalog(std::span<const uint8_t> image);

struct ProdosFile {
    ByteArray Bytes;    // the data fork, Eof bytes long
    std::string Error;  // a German line; empty on success
};

// The data fork of a file entry. A length the file's storage form cannot
// hold, or an index that points outside the volume, is refused.
ProdosFile prodosreadfile(std::span<const uint8_t> image, const ProdosEntry& entry);

// A ProDOS date and time (local time) in the four bytes of a directory
// entry: the date word (year in the century, month, day) then the time word
// (hour, minute), both little-endian.
uint32_t prodostimestamp(int year, int month, int day, int hour, int minute);

// A blank volume of blocks blocks (280 for a 140 KB, 1600 for an 800 KB
// disk; 16 to 65535) named name: empty boot blocks 0 and 1, a volume
// directory of four blocks from block 2, the block map from block 6. The
// name must pass prodosnameproblem; an unusable one gives an empty array.
ByteArray prodosformat(uint16_t blocks, const std::string& name, uint32_t timestamp);

// Whether name can be a ProDOS file or volume name: 1 to 15 characters,
// capital letters, digits and dots, the first a letter. Empty when it can,
// else the German reason.
std::string prodosnameproblem(const std::string& name);

struct ProdosWrite {
    ByteArray Image;    // the whole new image; empty on failure
    std::string Error;  // a German line; empty on success
};

// The image with a file added to its volume directory as a seedling (up to
// 512 bytes) or sapling (up to 128 KiB) file, its blocks taken from the
// block map in ascending order. Refused when the name breaks the rules, a
// file of that name exists, the volume has too few free blocks, the volume
// directory is full or the file is larger than 128 KiB; the input image is
// not changed.
ProdosWrite prodosaddfile(std::span<const uint8_t> image, const std::string& name, uint8_t fileType, uint16_t auxType,
                          const ByteArray& bytes, uint32_t timestamp);

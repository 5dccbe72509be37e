#pragma once
// The DOS 3.3 file system of Apple II disk images: the volume table of
// contents (track 17, sector 0), the catalog chain, the track/sector lists
// of each file, and a writer that formats a blank data disk and adds files.
// Every function works on an image in DOS sector order: the 256-byte sector
// s of track t lies at (t * 16 + s) * 256. Images of 35 to 50 tracks of 16
// sectors are read; pointers and counts are checked before they are
// followed, and every chain ends after as many steps as the image has
// sectors, so a looping or lying image is refused, never followed for ever.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/bytes.h"

constexpr size_t kDosSectorSize = 256;
constexpr size_t kDosSectorsPerTrack = 16;

// DOS 3.3 file types (bit 7 of the catalog byte marks a locked file).
constexpr uint8_t kDosTypeText = 0x00;
constexpr uint8_t kDosTypeInteger = 0x01;
constexpr uint8_t kDosTypeApplesoft = 0x02;
constexpr uint8_t kDosTypeBinary = 0x04;

struct DosEntry {
    std::string Name;  // the file name, trailing blanks removed, high bits cleared
    uint8_t Type = 0;  // file type without the lock bit
    bool Locked = false;
    uint16_t Sectors = 0;   // the sector count the catalog shows
    uint8_t ListTrack = 0;  // the first track/sector list sector
    uint8_t ListSector = 0;
};

struct DosCatalog {
    std::vector<DosEntry> Entries;  // the files in catalog order; deleted ones left out
    uint8_t VolumeNumber = 0;
    uint16_t Tracks = 0;
    uint32_t FreeSectors = 0;
    uint32_t CatalogSectors = 0;  // the catalog sectors linked, up to the end of the chain or its first damage
    std::string Error;            // a German line; empty when the catalog was read whole
};

// The catalog of a DOS-ordered image. The volume table must describe 16
// sectors of 256 bytes on 1 to 50 tracks that fit in the image, and every
// catalog sector and file entry must point inside it.
DosCatalog doscatalog(std::span<const uint8_t> image);

struct DosFile {
    ByteArray Bytes;    // every sector of the file in order, sparse ones as zeros
    std::string Error;  // a German line; empty on success
};

// All sectors of a file as its track/sector lists give them, up to the last
// one in use. A B, A or I file's own header is left in place (see
// dosbinarybody).
DosFile dosreadfile(std::span<const uint8_t> image, const DosEntry& entry);

// The body of a B file: the 4-byte header holds the load address and the
// length of the body (little-endian); the body is those bytes after it.
// Address is 0 and Error set when the header's length passes the sectors.
struct DosBinary {
    uint16_t Address = 0;
    ByteArray Body;
    std::string Error;
};
DosBinary dosbinarybody(const ByteArray& file);

// A blank data disk of tracks tracks (17 to 50) with volume number volume
// (1 to 254): the volume table, a catalog of 15 sectors on track 17 and no
// DOS image, so tracks 1 to 16 and 18 on are free for files (track 0
// cannot hold a file: a track number of 0 ends a list).
ByteArray dosformat(uint16_t tracks = 35, uint8_t volume = 254);

// Whether name can be a DOS 3.3 file name: 1 to 30 characters from the
// printable ASCII range, the first a letter, no comma. Empty when it can,
// else the German reason.
std::string dosnameproblem(const std::string& name);

struct DosWrite {
    ByteArray Image;    // the whole new image; empty on failure
    std::string Error;  // a German line; empty on success
};

// The image with a file added: its sectors are taken from the free map,
// its catalog entry is the first free one. The file bytes are stored as
// given (for a B file: header and body, see dosbinaryfile). Refused when
// the name breaks the rules, a file of that name exists, the disk has too
// few free sectors or the catalog is full; the input image is not changed.
DosWrite dosaddfile(std::span<const uint8_t> image, const std::string& name, uint8_t type, const ByteArray& bytes);

// A B file's bytes: the load address and the body's length, then the body.
// The body is at most 65535 bytes.
ByteArray dosbinaryfile(uint16_t address, const ByteArray& body);

#pragma once
// Apple II disk images as one kind of thing: a .dsk/.do/.po/.2mg image of
// 140 KB or 800 KB holding a DOS 3.3 or ProDOS file system (or both), opened
// by its content, its files listed alike and read one at a time; and the
// other way, a screen written as a file onto an image or a blank one.
// Which sector order an image without a header is in is found from its
// content: the order in which a volume directory or a catalog is whole.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "codecs/dos33.h"
#include "codecs/prodos.h"
#include "codecs/twoimg.h"
#include "tools/bytes.h"

// The largest image opened: 32 MiB, the largest ProDOS volume.
constexpr size_t kVolumeLargestImage = size_t{65536} * kProdosBlockSize;

struct VolumeEntry {
    std::string Name;      // the file name; ProDOS names with '/' between folders
    std::string System;    // "DOS 3.3", "ProDOS" or "ShrinkIt" (a record of an archive)
    std::string TypeName;  // "B", "T", "A", "I", ... or "BIN", "FOT", "TXT", "DIR", "$C1", ...
    uint8_t FileType = 0;  // the DOS 3.3 type (without the lock bit) or the ProDOS type
    uint32_t Aux = 0;      // ProDOS aux type; the load address of a DOS 3.3 B file
    bool HasAux = false;   // false for DOS 3.3 files other than B
    uint64_t Size = 0;     // the bytes volumeread gives
    bool IsDirectory = false;
    bool IsDisk = false;  // an archive's disk image record: reading it gives an image in block order
};

struct Volume {
    std::string Description;  // e.g. "DOS 3.3, 140 KB, DOS-Sektorfolge"
    bool HasDos = false;
    bool HasProdos = false;
    bool DosOrder = false;  // the file's sectors lie in DOS order
    TwoImgHeader TwoImg;    // Present when the file is a .2mg image
    ByteArray Sectors;      // the disk in DOS order (5.25-inch disks only)
    ByteArray Blocks;       // the disk in ProDOS block order
    DosCatalog Dos;
    ProdosCatalog Prodos;
    bool FromArchive = false;          // a ShrinkIt archive: its records, or the one disk image it holds
    ByteArray Archive;                 // the archive's bytes, when its records are the entries
    std::vector<VolumeEntry> Entries;  // DOS 3.3 files first, then ProDOS files (or the archive's records)
    std::string Error;                 // a German line; empty when the image was opened
};

// Whether the bytes start like a disk image or archive this layer knows
// (a .2mg header, a ShrinkIt or Binary II mark) or have the size of a
// 140 KB or 800 KB image. Cheap: nothing is read beyond the size and mark.
bool volumelooksopenable(std::span<const uint8_t> file);

// Opens an image or archive from its bytes. name is the file's name; its
// extension (.po) only decides between two sector orders that both read
// whole. An archive that holds one disk image (a .sdk) opens as that disk;
// any other archive lists its records.
Volume volumeopen(std::span<const uint8_t> file, const std::string& name);

struct VolumeData {
    ByteArray Bytes;    // the file; a DOS 3.3 B file without its 4-byte header
    std::string Error;  // a German line; empty on success
};

// The bytes of entry number index (0-based) of an opened volume.
VolumeData volumeread(const Volume& volume, size_t index);

// The kinds of blank disk the writer formats.
enum class VolumeBlank { Dos140, Prodos140, Prodos800 };

struct VolumeWrite {
    ByteArray File;      // the whole new image file; empty on failure
    std::string System;  // the file system written to
    std::string Error;   // a German line; empty on success
};

// A blank image file of the given kind, laid out as the file name's
// extension asks: .po in block order, .do and .dsk in DOS order, .2mg with
// a header. An 800 KB disk is only written in block order. volumeName names
// a ProDOS volume.
VolumeWrite volumeblank(VolumeBlank kind, const std::string& fileName, const std::string& volumeName,
                        uint32_t timestamp);

// The image file with a screen added as a file named name: on DOS 3.3 a B
// file loading at $2000, on ProDOS a BIN file with aux type $2000. The
// file's sector order and .2mg header are kept. An image holding both file
// systems, or none this layer writes, and an archive, are refused.
VolumeWrite volumeaddscreen(std::span<const uint8_t> file, const std::string& fileName, const std::string& name,
                            const ByteArray& screen, uint32_t timestamp);

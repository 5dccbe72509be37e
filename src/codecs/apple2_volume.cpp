// Apple II disk images opened by content, listed and read alike, and
// screens written onto them (see apple2_volume.h).

#include "codecs/apple2_volume.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "codecs/nufx.h"

namespace {

// Opens Apple II disk images and archives into a Volume, reads single entries back, and builds new
// image files. An image without a header is parsed in DOS order and in block order where its size
// leaves that open, and the reading with the greater weight is kept. The Volume then holds the
// disk in block order and, for small disks, also in DOS order, so each file system code works on
// the copy it expects. Entry numbers tie listing to reading: volumeread finds a file by its
// position, so the listing functions must add exactly one entry per catalog entry or record.
// Writers change one of these copies and turn the result back into the file's own order and
// header.
constexpr size_t kTrackBytes = kDosSectorsPerTrack * kDosSectorSize;  // 4096
constexpr size_t kDisk140 = 35 * kTrackBytes;                         // 143,360
constexpr size_t kDisk800 = 1600 * kProdosBlockSize;                  // 819,200
constexpr uint16_t kLoadAddress = 0x2000;

// Where each 256-byte half-block of a track in block order lies in DOS
// order: block b of a track is made of the DOS sectors at positions 2b and
// 2b+1 of this table.
constexpr std::array<uint8_t, 16> kBlockToDos = {0, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 15};

// The image in the other order; toBlocks reads DOS order and gives block order.
ByteArray reorder(std::span<const uint8_t> image, bool toBlocks)
{
    // Block 1, for example, is the half-blocks p = 2 and 3, taken from DOS sectors 13 and 12. The
    // table is its own inverse (1 gives 14, 14 gives 1), so both directions move the same sectors;
    // a changed table must keep that or keep toBlocks right at every caller.
    ByteArray out(image.size(), 0);
    for (size_t track = 0; track + kTrackBytes <= image.size(); track += kTrackBytes) {
        for (size_t p = 0; p < kDosSectorsPerTrack; ++p) {
            const size_t block = track + p * kDosSectorSize, dos = track + kBlockToDos[p] * kDosSectorSize;
            const size_t from = toBlocks ? dos : block, to = toBlocks ? block : dos;
            std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(from), kDosSectorSize,
                        out.begin() + static_cast<std::ptrdiff_t>(to));
        }
    }
    return out;
}

// Compares without regard to case in name only: "DISK.PO" ends with ".po", but tail itself must be
// given in lower case.
bool endswith(const std::string& name, const std::string& tail)
{
    if (name.size() < tail.size()) return false;
    return std::equal(tail.begin(), tail.end(), name.end() - static_cast<std::ptrdiff_t>(tail.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

bool isarchive(std::span<const uint8_t> file)
{
    // The size tests come first, so that a file shorter than the mark is not read past its end.
    static constexpr uint8_t kShrinkIt[6] = {0x4e, 0xf5, 0x46, 0xe9, 0x6c, 0xe5};  // "NuFile", alternate high bits
    static constexpr uint8_t kBinaryII[3] = {0x0a, 0x47, 0x4c};
    return (file.size() >= 6 && std::equal(kShrinkIt, kShrinkIt + 6, file.begin())) ||
           (file.size() >= 3 && std::equal(kBinaryII, kBinaryII + 3, file.begin()));
}

// One way of reading the disk: its two orders and what each file system finds.
struct Reading {
    // Sectors stays empty when the disk is too large or uneven for a DOS order copy; Dos is then
    // never filled, and dos() must not take its empty Error for a whole catalog.
    ByteArray Sectors, Blocks;
    DosCatalog Dos;
    ProdosCatalog Prodos;
    bool dos() const { return !Sectors.empty() && Dos.Error.empty(); }
    bool prodos() const { return Prodos.Error.empty(); }
    // A whole volume directory weighs most. The volume table and the first
    // catalog sector lie in the same place in both orders, but a catalog
    // chain read in the wrong order soon ends, so the longer chain (even
    // one that ends in damage) wins over a whole but shorter one.
    uint32_t weight() const { return (prodos() ? 1000u : 0u) + 2 * Dos.CatalogSectors + (dos() ? 1u : 0u); }
};

// Parses the disk under one assumed order. Both file systems are tried on it, since one disk can
// hold both.
Reading read(std::span<const uint8_t> disk, bool dosOrder)
{
    Reading r;
    // At most 50 whole tracks (204,800 bytes): a 140 KB disk has 35 and passes, an 800 KB disk has
    // 200 and gets no DOS order copy when it lies in block order.
    const bool floppy = disk.size() % kTrackBytes == 0 && disk.size() <= 50 * kTrackBytes;
    if (dosOrder) {
        r.Sectors.assign(disk.begin(), disk.end());
        r.Blocks = reorder(disk, true);
    } else {
        r.Blocks.assign(disk.begin(), disk.end());
        if (floppy) r.Sectors = reorder(disk, false);
    }
    if (!r.Sectors.empty()) r.Dos = doscatalog(r.Sectors);
    r.Prodos = prodoscatalog(r.Blocks);
    return r;
}

std::string dostypename(uint8_t type)
{
    switch (type) {
    case 0x00: return "T";
    case 0x01: return "I";
    case 0x02: return "A";
    case 0x04: return "B";
    case 0x08: return "S";
    case 0x10: return "R";
    case 0x20: return "AA";
    case 0x40: return "BB";
    default: return "?";
    }
}

std::string prodostypename(uint8_t type)
{
    switch (type) {
    case 0x04: return "TXT";
    case 0x06: return "BIN";
    case 0x07: return "FNT";
    case 0x08: return "FOT";
    case 0x0f: return "DIR";
    case 0xfc: return "BAS";
    case 0xff: return "SYS";
    default: break;
    }
    // Room for "$", two hex digits and the closing zero; a uint8_t never needs more, as in "$C1".
    char text[4];
    std::snprintf(text, sizeof text, "$%02X", type);
    return text;
}

void listdos(Volume& v)
{
    for (const DosEntry& d : v.Dos.Entries) {
        VolumeEntry e;
        e.Name = d.Name;
        e.System = "DOS 3.3";
        e.TypeName = dostypename(d.Type);
        e.FileType = d.Type;
        // The file is read in full just to learn its size. A read error is not reported here: the
        // entry is listed all the same, which keeps the numbering, and volumeread gives the error.
        const DosFile file = dosreadfile(v.Sectors, d);
        e.Size = file.Bytes.size();
        if (d.Type == kDosTypeBinary) {
            const DosBinary b = dosbinarybody(file.Bytes);
            e.HasAux = b.Error.empty();
            e.Aux = b.Address;
            // With a whole header the size is that of the body, matching what volumeread hands out
            // for a B file.
            if (e.HasAux) e.Size = b.Body.size();
        }
        v.Entries.push_back(e);
    }
}

void listprodos(Volume& v)
{
    // Folders get an entry too; leaving them out would shift the numbers volumeread counts by.
    for (const ProdosEntry& p : v.Prodos.Entries) {
        VolumeEntry e;
        e.Name = p.Path;
        e.System = "ProDOS";
        e.TypeName = prodostypename(p.FileType);
        e.FileType = p.FileType;
        e.Aux = p.AuxType;
        e.HasAux = true;
        e.Size = p.Eof;
        e.IsDirectory = p.IsDirectory;
        v.Entries.push_back(e);
    }
}

std::string describe(const Volume& v, size_t bytes)
{
    // Expects at least one file system to be present. bytes is the disk without a .2mg header, so
    // 143,360 gives 140 KB.
    std::string systems = v.HasDos && v.HasProdos ? "DOS 3.3 und ProDOS" : v.HasDos ? "DOS 3.3" : "ProDOS";
    if (v.HasProdos) systems += " (Volume /" + v.Prodos.VolumeName + ")";
    return systems + ", " + std::to_string(bytes / 1024) + " KB, " +
           (v.DosOrder ? "DOS-Sektorfolge" : "ProDOS-Blockfolge");
}

// Declared ahead because openarchive calls it. It does not look for archives itself, so an archive
// packed as a disk record is not opened in turn.
Volume openimage(std::span<const uint8_t> file, const std::string& name);

// An archive of one disk image opens as that disk; any other lists its
// records, a disk image among them read as an image file.
Volume openarchive(std::span<const uint8_t> file)
{
    Volume v;
    v.FromArchive = true;
    const NufxListing listing = nufxlist(file);
    // An error with no records fails the opening; an error after some records leaves these listed
    // and is added to the description.
    if (listing.Records.empty()) {
        v.Error = listing.Error.empty() ? "Das Archiv enthält keine Dateien." : listing.Error;
        return v;
    }
    if (listing.Records.size() == 1 && listing.Records[0].IsDisk) {
        const NufxData disk = nufxextract(file, 0);
        if (!disk.Error.empty()) return v.Error = disk.Error, v;
        // Disk records are in block order, so ".po" is appended to settle a tie between the two
        // readings that way.
        Volume inner = openimage(disk.Bytes, listing.Records[0].Path + ".po");
        inner.FromArchive = true;
        if (inner.Error.empty())
            inner.Description = "ShrinkIt-Archiv mit Diskette " + listing.Records[0].Path + ": " + inner.Description;
        return inner;
    }
    for (const NufxRecord& r : listing.Records) {
        VolumeEntry e;
        e.Name = r.Path;
        e.System = "ShrinkIt";
        e.TypeName = r.IsDisk ? "Disk" : prodostypename(r.FileType);
        e.FileType = r.FileType;
        e.Aux = r.AuxType;
        e.HasAux = !r.IsDisk;
        e.Size = r.Length;
        e.IsDisk = r.IsDisk;
        v.Entries.push_back(e);
    }
    // The bytes are copied because file is only a view, and volumeread extracts records from them
    // later, using the entry number as the record number.
    v.Archive.assign(file.begin(), file.end());
    v.Description = "ShrinkIt-Archiv, " + std::to_string(v.Entries.size()) + " Dateien";
    if (!listing.Error.empty()) v.Description += " (" + listing.Error + ")";
    return v;
}

}  // namespace

// Narrower than volumeopen, which also takes other sizes in whole 512-byte blocks without a
// header; false therefore does not mean that opening would fail.
bool volumelooksopenable(std::span<const uint8_t> file)
{
    return twoimgheader(file).Present || isarchive(file) || file.size() == kDisk140 || file.size() == kDisk800;
}

Volume volumeopen(std::span<const uint8_t> file, const std::string& name)
{
    if (isarchive(file)) return openarchive(file);
    return openimage(file, name);
}

namespace {

Volume openimage(std::span<const uint8_t> file, const std::string& name)
{
    Volume v;
    v.TwoImg = twoimgheader(file);
    std::span<const uint8_t> disk = file;
    if (v.TwoImg.Present) {
        // Has to come before subspan, which does not check its bounds: offset and length are used
        // only from a header without an error.
        if (!v.TwoImg.Error.empty()) return v.Error = v.TwoImg.Error, v;
        disk = file.subspan(v.TwoImg.DataOffset, v.TwoImg.DataLength);
    }
    if (disk.size() % kProdosBlockSize != 0 || disk.size() < kDisk140 || disk.size() > kVolumeLargestImage) {
        v.Error = "Die Datei ist kein Apple II Disketten-Abbild (" + std::to_string(disk.size()) + " Bytes).";
        return v;
    }
    Reading r;
    // Only a 140 KB image without a header is tried both ways. A .2mg header states its order, and
    // any other size without one is taken as block order.
    if (v.TwoImg.Present || disk.size() != kDisk140) {
        v.DosOrder = v.TwoImg.Present && v.TwoImg.DosOrder;
        r = read(disk, v.DosOrder);
    } else {
        Reading dos = read(disk, true), blocks = read(disk, false);
        const bool preferBlocks = endswith(name, ".po");
        // The name matters only on equal weights: 31 against 3 picks the 31 whatever the
        // extension, while 31 against 31 picks DOS order unless the name ends in ".po".
        v.DosOrder = dos.weight() > blocks.weight() || (dos.weight() == blocks.weight() && !preferBlocks);
        r = std::move(v.DosOrder ? dos : blocks);
    }
    v.HasDos = r.dos();
    v.HasProdos = r.prodos();
    if (!v.HasDos && !v.HasProdos) {
        // A file system whose header was whole but whose directory was not
        // says why; otherwise the image holds neither.
        v.Error = r.Prodos.TotalBlocks != 0 ? r.Prodos.Error
                  : r.Dos.Tracks != 0       ? r.Dos.Error
                                            : "Das Abbild enthält weder ein DOS 3.3 noch ein ProDOS Dateisystem.";
        return v;
    }
    v.Sectors = std::move(r.Sectors);
    v.Blocks = std::move(r.Blocks);
    v.Dos = std::move(r.Dos);
    v.Prodos = std::move(r.Prodos);
    // DOS files must be listed first, because volumeread subtracts their count to find a ProDOS
    // file. Both listings read the copies moved into v above.
    if (v.HasDos) listdos(v);
    if (v.HasProdos) listprodos(v);
    v.Description = describe(v, disk.size());
    return v;
}

}  // namespace

VolumeData volumeread(const Volume& v, size_t index)
{
    if (index >= v.Entries.size()) return {{}, "Diese Nummer gibt es auf der Diskette nicht."};
    const VolumeEntry& e = v.Entries[index];
    if (e.IsDirectory) return {{}, e.Name + " ist ein Ordner."};
    if (e.System == "ShrinkIt") {
        NufxData d = nufxextract(v.Archive, index);
        return {std::move(d.Bytes), d.Error};
    }
    if (e.System == "DOS 3.3") {
        DosFile file = dosreadfile(v.Sectors, v.Dos.Entries[index]);
        // Files other than B are returned as stored, and after a read error whatever bytes were
        // obtained go out together with the message.
        if (!file.Error.empty() || e.FileType != kDosTypeBinary) return {std::move(file.Bytes), file.Error};
        DosBinary b = dosbinarybody(file.Bytes);
        return {std::move(b.Body), b.Error};
    }
    // With 5 DOS files, entry 7 is ProDOS entry 2. Dos is kept even when HasDos is false, but its
    // files are not listed then and must not be counted.
    const size_t first = v.HasDos ? v.Dos.Entries.size() : 0;
    ProdosFile file = prodosreadfile(v.Blocks, v.Prodos.Entries[index - first]);
    return {std::move(file.Bytes), file.Error};
}

namespace {

// The disk bytes laid out as the file had them (order and .2mg header).
ByteArray container(const Volume& v, std::span<const uint8_t> original, bool dos, const ByteArray& image)
{
    // dos tells the order of image, v.DosOrder that of the file. A ProDOS image going back into a
    // DOS order file (true against false) is reordered from blocks to sectors; equal orders need
    // no change.
    ByteArray disk = v.DosOrder == dos ? image : reorder(image, dos);
    // original must be the bytes v was opened from, since v.TwoImg describes their layout.
    if (v.TwoImg.Present) return twoimgreplace(original, v.TwoImg, disk);
    return disk;
}

ByteArray twoimgwrap(const ByteArray& disk, bool dosOrder)
{
    ByteArray file(64, 0);
    // Stores the low byte first: 143,360 (0x23000) becomes 00 30 02 00.
    const auto put32 = [&](size_t at, uint32_t value) {
        for (size_t i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    std::copy_n("2IMGRBCH", 8, file.begin());
    file[8] = 64;
    file[10] = 1;
    put32(12, dosOrder ? 0 : 1);
    // The block count is given for block order only, 280 for a 140 KB disk, and stays 0 in DOS
    // order.
    put32(20, dosOrder ? 0 : static_cast<uint32_t>(disk.size() / kProdosBlockSize));
    put32(24, 64);
    put32(28, static_cast<uint32_t>(disk.size()));
    file.insert(file.end(), disk.begin(), disk.end());
    return file;
}

}  // namespace

VolumeWrite volumeblank(VolumeBlank kind, const std::string& fileName, const std::string& volumeName,
                        uint32_t timestamp)
{
    const bool dos = kind == VolumeBlank::Dos140;
    const ByteArray image =
        dos ? dosformat() : prodosformat(kind == VolumeBlank::Prodos800 ? 1600 : 280, volumeName, timestamp);
    // An empty image is answered as a refused volume name, with prodosnameproblem giving the
    // reason.
    if (image.empty()) return {{}, "ProDOS", prodosnameproblem(volumeName)};
    const std::string system = dos ? "DOS 3.3" : "ProDOS";
    const bool twoImg = endswith(fileName, ".2mg") || endswith(fileName, ".2img");
    // A .2mg file keeps the order native to its file system, so nothing is reordered for it.
    // Otherwise only ".po" means block order; a name without an extension gets DOS order, which
    // also refuses an 800 KB disk.
    const bool dosOrder = twoImg ? dos : !endswith(fileName, ".po");
    if (dosOrder && kind == VolumeBlank::Prodos800) {
        return {{}, system, "Ein 800-KB-Abbild wird nur in ProDOS-Blockfolge geschrieben (.po oder .2mg)."};
    }
    const ByteArray disk = dosOrder == dos ? image : reorder(image, dos);
    return {twoImg ? twoimgwrap(disk, dosOrder) : disk, system, {}};
}

VolumeWrite volumeaddscreen(std::span<const uint8_t> file, const std::string& fileName, const std::string& name,
                            const ByteArray& screen, uint32_t timestamp)
{
    // Checked before opening, because volumeopen would present an archive with a single disk as an
    // ordinary volume, and the result could not be put back into the archive.
    if (isarchive(file))
        return {{}, {}, "In ShrinkIt-Archive wird nicht geschrieben: das Bild gehört auf eine Diskette."};
    const Volume v = volumeopen(file, fileName);
    if (!v.Error.empty()) return {{}, {}, v.Error};
    if (v.HasDos && v.HasProdos) {
        return {{},
                {},
                "Auf eine Diskette mit DOS 3.3 und ProDOS zugleich wird nicht geschrieben: beide verwalten dieselben "
                "Sektoren."};
    }
    // Exactly one file system is left at this point. DOS 3.3 carries the load address inside the
    // file, so dosbinaryfile wraps the screen; ProDOS keeps it in the aux type and gets the screen
    // as it is.
    if (v.HasDos) {
        DosWrite w = dosaddfile(v.Sectors, name, kDosTypeBinary, dosbinaryfile(kLoadAddress, screen));
        if (!w.Error.empty()) return {{}, "DOS 3.3", w.Error};
        // The flag must name the order of the copy that was written: true for Sectors here, false
        // for Blocks below.
        return {container(v, file, true, w.Image), "DOS 3.3", {}};
    }
    ProdosWrite w = prodosaddfile(v.Blocks, name, kProdosTypeBinary, kLoadAddress, screen, timestamp);
    if (!w.Error.empty()) return {{}, "ProDOS", w.Error};
    return {container(v, file, false, w.Image), "ProDOS", {}};
}

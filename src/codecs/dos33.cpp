// The DOS 3.3 file system: reading the catalog and files of a DOS-ordered
// image, formatting a blank data disk, adding a file. No Debian library
// reads or writes this file system, so the few structures are read here
// directly, each pointer checked against the volume table's geometry.

#include "codecs/dos33.h"

#include <algorithm>

namespace {

constexpr size_t kVtocTrack = 17;
constexpr size_t kEntriesPerCatalogSector = 7;
constexpr size_t kEntryOffset = 0x0b;
constexpr size_t kEntrySize = 35;
constexpr size_t kNameLength = 30;
constexpr size_t kPairsPerList = 122;
constexpr size_t kFirstPair = 0x0c;
constexpr size_t kFreeMap = 0x38;
// A file longer than this (16 MiB, 256 times the largest B file) is refused:
// a sparse list could otherwise describe a file far larger than any disk.
constexpr size_t kLargestFile = size_t{1} << 24;

// The geometry of an image as its volume table describes it.
struct Geometry {
    size_t Tracks = 0;
    std::span<const uint8_t> Image;

    size_t sectors() const { return Tracks * kDosSectorsPerTrack; }
    bool inside(unsigned track, unsigned sector) const { return track < Tracks && sector < kDosSectorsPerTrack; }
    size_t index(unsigned track, unsigned sector) const { return track * kDosSectorsPerTrack + sector; }
    std::span<const uint8_t> sector(unsigned track, unsigned sector) const
    {
        return Image.subspan(index(track, sector) * kDosSectorSize, kDosSectorSize);
    }
};

std::string place(unsigned track, unsigned sector)
{
    return "Spur " + std::to_string(track) + ", Sektor " + std::to_string(sector);
}

// The geometry, or the reason the volume table is no DOS 3.3 table.
std::string readgeometry(std::span<const uint8_t> image, Geometry& g)
{
    const size_t vtoc = kVtocTrack * kDosSectorsPerTrack * kDosSectorSize;
    if (image.size() < vtoc + kDosSectorSize) return "DOS 3.3: Das Abbild ist zu kurz für ein Inhaltsverzeichnis.";
    const auto v = image.subspan(vtoc, kDosSectorSize);
    const unsigned tracks = v[0x34];
    const unsigned bytes = v[0x36] | (v[0x37] << 8);
    if (v[0x35] != kDosSectorsPerTrack || bytes != kDosSectorSize || tracks <= kVtocTrack || tracks > 50 ||
        v[0x27] != kPairsPerList) {
        return "DOS 3.3: Spur 17 enthält kein gültiges Inhaltsverzeichnis.";
    }
    g.Tracks = tracks;  // a volume table is there, even when the image is too short for it
    if (size_t{tracks} * kDosSectorsPerTrack * kDosSectorSize > image.size()) {
        return "DOS 3.3: Das Inhaltsverzeichnis nennt mehr Spuren, als das Abbild enthält.";
    }
    g.Tracks = tracks;
    g.Image = image;
    return {};
}

std::string entryname(std::span<const uint8_t> entry)
{
    std::string name;
    for (size_t i = 0; i < kNameLength; ++i) {
        const char c = static_cast<char>(entry[3 + i] & 0x7f);
        name += c < 0x20 ? '?' : c;
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

uint32_t countfree(const Geometry& g)
{
    const auto v = g.sector(kVtocTrack, 0);
    uint32_t free = 0;
    for (size_t t = 0; t < g.Tracks; ++t) {
        free += static_cast<uint32_t>(__builtin_popcount(v[kFreeMap + 4 * t]) +
                                      __builtin_popcount(v[kFreeMap + 4 * t + 1]));
    }
    return free;
}

// Walks the catalog chain from the volume table, calling visit(sector
// index in the image, offset of the entry in the image) for every entry
// slot until visit returns false. Returns the reason when a pointer leaves
// the disk or the chain comes back to a sector it passed.
template <typename Visit>
std::string walkcatalog(const Geometry& g, Visit visit)
{
    std::vector<bool> seen(g.sectors(), false);
    const auto v = g.sector(kVtocTrack, 0);
    unsigned track = v[1], sector = v[2];
    while (track != 0) {
        if (!g.inside(track, sector))
            return "DOS 3.3: Der Katalog zeigt außerhalb der Diskette (" + place(track, sector) + ").";
        if (seen[g.index(track, sector)]) return "DOS 3.3: Die Katalogkette läuft im Kreis.";
        seen[g.index(track, sector)] = true;
        const size_t base = g.index(track, sector) * kDosSectorSize;
        for (size_t e = 0; e < kEntriesPerCatalogSector; ++e) {
            if (!visit(base + kEntryOffset + e * kEntrySize)) return {};
        }
        const auto s = g.sector(track, sector);
        track = s[1];
        sector = s[2];
    }
    return {};
}

}  // namespace

DosCatalog doscatalog(std::span<const uint8_t> image)
{
    DosCatalog catalog;
    Geometry g;
    catalog.Error = readgeometry(image, g);
    catalog.Tracks = static_cast<uint16_t>(g.Tracks);
    if (!catalog.Error.empty()) return catalog;
    catalog.VolumeNumber = g.sector(kVtocTrack, 0)[6];
    catalog.FreeSectors = countfree(g);
    std::string bad;
    catalog.Error = walkcatalog(g, [&](size_t offset) {
        const auto e = image.subspan(offset, kEntrySize);
        if (e[0] == 0) return false;    // never used: the catalog ends here
        if (e[0] == 0xff) return true;  // deleted
        if (!g.inside(e[0], e[1])) {
            bad = "DOS 3.3: Der Eintrag " + entryname(e) + " zeigt außerhalb der Diskette (" + place(e[0], e[1]) + ").";
            return false;
        }
        DosEntry entry;
        entry.Name = entryname(e);
        entry.Type = e[2] & 0x7f;
        entry.Locked = (e[2] & 0x80) != 0;
        entry.Sectors = static_cast<uint16_t>(e[0x21] | (e[0x22] << 8));
        entry.ListTrack = e[0];
        entry.ListSector = e[1];
        catalog.Entries.push_back(entry);
        return true;
    });
    if (catalog.Error.empty()) catalog.Error = bad;
    walkcatalog(g, [&](size_t offset) {
        catalog.CatalogSectors += offset % kDosSectorSize == kEntryOffset ? 1 : 0;
        return true;
    });
    if (!catalog.Error.empty()) catalog.Entries.clear();
    return catalog;
}

DosFile dosreadfile(std::span<const uint8_t> image, const DosEntry& entry)
{
    DosFile file;
    Geometry g;
    file.Error = readgeometry(image, g);
    if (!file.Error.empty()) return file;
    // Every sector (list or data) may belong to the file once; the walk
    // therefore ends after at most as many steps as the disk has sectors.
    std::vector<bool> seen(g.sectors(), false);
    unsigned track = entry.ListTrack, sector = entry.ListSector;
    size_t position = 0;  // the file sector the next pair describes
    while (track != 0) {
        if (!g.inside(track, sector))
            return {{}, "DOS 3.3: Die Sektorliste von " + entry.Name + " zeigt außerhalb der Diskette."};
        if (seen[g.index(track, sector)])
            return {{}, "DOS 3.3: Die Sektorliste von " + entry.Name + " läuft im Kreis."};
        seen[g.index(track, sector)] = true;
        const auto list = g.sector(track, sector);
        for (size_t p = 0; p < kPairsPerList; ++p, ++position) {
            const unsigned t = list[kFirstPair + 2 * p], s = list[kFirstPair + 2 * p + 1];
            if (t == 0) continue;  // a sparse sector
            if (!g.inside(t, s) || seen[g.index(t, s)]) {
                return {{},
                        "DOS 3.3: Die Sektorliste von " + entry.Name + " nennt einen ungültigen Sektor (" +
                            place(t, s) + ")."};
            }
            if ((position + 1) * kDosSectorSize > kLargestFile)
                return {{}, "DOS 3.3: Die Datei " + entry.Name + " ist zu groß."};
            seen[g.index(t, s)] = true;
            file.Bytes.resize((position + 1) * kDosSectorSize, 0);
            const auto data = g.sector(t, s);
            std::copy(data.begin(), data.end(),
                      file.Bytes.begin() + static_cast<std::ptrdiff_t>(position * kDosSectorSize));
        }
        track = list[1];
        sector = list[2];
    }
    return file;
}

DosBinary dosbinarybody(const ByteArray& file)
{
    DosBinary b;
    if (file.size() < 4) {
        b.Error = "DOS 3.3: Die B-Datei ist kürzer als ihr Kopf.";
        return b;
    }
    const size_t length = file[2] | (file[3] << 8);
    if (length > file.size() - 4) {
        b.Error = "DOS 3.3: Die Länge im Kopf der B-Datei ist größer als die Datei.";
        return b;
    }
    b.Address = static_cast<uint16_t>(file[0] | (file[1] << 8));
    b.Body.assign(file.begin() + 4, file.begin() + 4 + static_cast<std::ptrdiff_t>(length));
    return b;
}

ByteArray dosformat(uint16_t tracks, uint8_t volume)
{
    tracks = std::clamp<uint16_t>(tracks, kVtocTrack + 1, 50);
    ByteArray image(size_t{tracks} * kDosSectorsPerTrack * kDosSectorSize, 0);
    uint8_t* v = image.data() + kVtocTrack * kDosSectorsPerTrack * kDosSectorSize;
    v[0] = 4;
    v[1] = kVtocTrack;
    v[2] = kDosSectorsPerTrack - 1;
    v[3] = 3;
    v[6] = volume == 0 || volume == 255 ? 254 : volume;
    v[0x27] = kPairsPerList;
    v[0x30] = kVtocTrack + 1;
    v[0x31] = 1;
    v[0x34] = static_cast<uint8_t>(tracks);
    v[0x35] = kDosSectorsPerTrack;
    v[0x36] = 0x00;
    v[0x37] = 0x01;
    for (size_t t = 1; t < tracks; ++t) {
        if (t == kVtocTrack) continue;
        v[kFreeMap + 4 * t] = 0xff;
        v[kFreeMap + 4 * t + 1] = 0xff;
    }
    // The catalog runs from sector 15 down to sector 1 of track 17.
    for (size_t s = kDosSectorsPerTrack - 1; s >= 2; --s) {
        uint8_t* c = image.data() + (kVtocTrack * kDosSectorsPerTrack + s) * kDosSectorSize;
        c[1] = kVtocTrack;
        c[2] = static_cast<uint8_t>(s - 1);
    }
    return image;
}

std::string dosnameproblem(const std::string& name)
{
    if (name.empty() || name.size() > kNameLength) return "Ein DOS 3.3 Dateiname hat 1 bis 30 Zeichen.";
    if (name[0] < 'A' || name[0] > 'Z') return "Ein DOS 3.3 Dateiname beginnt mit einem Buchstaben.";
    for (const char c : name) {
        if (c < 0x20 || c > 0x5f || c == ',') {
            return "Ein DOS 3.3 Dateiname besteht aus Großbuchstaben, Ziffern und Satzzeichen außer dem Komma.";
        }
    }
    if (name.back() == ' ') return "Ein DOS 3.3 Dateiname endet nicht mit einem Leerzeichen.";
    return {};
}

ByteArray dosbinaryfile(uint16_t address, const ByteArray& body)
{
    const size_t length = std::min<size_t>(body.size(), 0xffff);
    ByteArray file{static_cast<uint8_t>(address & 0xff), static_cast<uint8_t>(address >> 8),
                   static_cast<uint8_t>(length & 0xff), static_cast<uint8_t>(length >> 8)};
    file.insert(file.end(), body.begin(), body.begin() + static_cast<std::ptrdiff_t>(length));
    return file;
}

namespace {

// Takes count free sectors from the volume table's map: the tracks above
// the catalog first, then those below it, each from its highest sector
// down, as DOS itself fills a disk. Returns fewer when the disk is full.
std::vector<size_t> allocate(ByteArray& image, const Geometry& g, size_t count)
{
    uint8_t* v = image.data() + kVtocTrack * kDosSectorsPerTrack * kDosSectorSize;
    std::vector<size_t> order;
    for (size_t t = kVtocTrack + 1; t < g.Tracks; ++t) order.push_back(t);
    for (size_t t = kVtocTrack - 1; t >= 1; --t) order.push_back(t);
    std::vector<size_t> taken;
    for (const size_t t : order) {
        for (size_t s = kDosSectorsPerTrack; s-- > 0 && taken.size() < count;) {
            uint8_t& bits = v[kFreeMap + 4 * t + (s >= 8 ? 0 : 1)];
            const uint8_t bit = static_cast<uint8_t>(1u << (s % 8));
            if ((bits & bit) == 0) continue;
            bits = static_cast<uint8_t>(bits & ~bit);
            taken.push_back(g.index(static_cast<unsigned>(t), static_cast<unsigned>(s)));
            v[0x30] = static_cast<uint8_t>(t);
        }
    }
    return taken;
}

// Writes the track/sector lists and data sectors of a file into the sectors
// taken (lists first, then data).
void writesectors(ByteArray& image, const std::vector<size_t>& taken, size_t lists, const ByteArray& bytes)
{
    const auto at = [&](size_t index) { return image.data() + index * kDosSectorSize; };
    for (size_t l = 0; l < lists; ++l) {
        uint8_t* list = at(taken[l]);
        std::fill(list, list + kDosSectorSize, 0);
        if (l + 1 < lists) {
            list[1] = static_cast<uint8_t>(taken[l + 1] / kDosSectorsPerTrack);
            list[2] = static_cast<uint8_t>(taken[l + 1] % kDosSectorsPerTrack);
        }
        const size_t first = l * kPairsPerList;
        list[5] = static_cast<uint8_t>(first & 0xff);
        list[6] = static_cast<uint8_t>(first >> 8);
    }
    for (size_t d = 0; lists + d < taken.size(); ++d) {
        const size_t index = taken[lists + d];
        uint8_t* list = at(taken[d / kPairsPerList]);
        list[kFirstPair + 2 * (d % kPairsPerList)] = static_cast<uint8_t>(index / kDosSectorsPerTrack);
        list[kFirstPair + 2 * (d % kPairsPerList) + 1] = static_cast<uint8_t>(index % kDosSectorsPerTrack);
        uint8_t* data = at(index);
        std::fill(data, data + kDosSectorSize, 0);
        const size_t from = d * kDosSectorSize, n = std::min(kDosSectorSize, bytes.size() - from);
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                  bytes.begin() + static_cast<std::ptrdiff_t>(from + n), data);
    }
}

}  // namespace

DosWrite dosaddfile(std::span<const uint8_t> original, const std::string& name, uint8_t type, const ByteArray& bytes)
{
    if (std::string problem = dosnameproblem(name); !problem.empty()) return {{}, problem};
    const DosCatalog catalog = doscatalog(original);
    if (!catalog.Error.empty()) return {{}, catalog.Error};
    for (const DosEntry& e : catalog.Entries) {
        if (e.Name == name) return {{}, "DOS 3.3: Eine Datei " + name + " gibt es auf der Diskette schon."};
    }
    ByteArray image(original.begin(), original.end());
    Geometry g;
    readgeometry(image, g);
    size_t slot = 0;
    walkcatalog(g, [&](size_t offset) {
        if (image[offset] != 0 && image[offset] != 0xff) return true;
        slot = offset;
        return false;
    });
    if (slot == 0) return {{}, "DOS 3.3: Der Katalog der Diskette ist voll."};
    const size_t data = (bytes.size() + kDosSectorSize - 1) / kDosSectorSize;
    const size_t lists = std::max<size_t>(1, (data + kPairsPerList - 1) / kPairsPerList);
    if (lists + data > catalog.FreeSectors) {
        return {{},
                "DOS 3.3: Die Diskette ist zu voll: " + std::to_string(lists + data) + " Sektoren nötig, " +
                    std::to_string(catalog.FreeSectors) + " frei."};
    }
    const std::vector<size_t> taken = allocate(image, g, lists + data);
    if (taken.size() < lists + data) {
        return {{},
                "DOS 3.3: Die Diskette ist zu voll: " + std::to_string(lists + data) + " Sektoren nötig, " +
                    std::to_string(taken.size()) + " frei."};
    }
    writesectors(image, taken, lists, bytes);
    uint8_t* e = image.data() + slot;
    e[0] = static_cast<uint8_t>(taken[0] / kDosSectorsPerTrack);
    e[1] = static_cast<uint8_t>(taken[0] % kDosSectorsPerTrack);
    e[2] = type;
    for (size_t i = 0; i < kNameLength; ++i) e[3 + i] = static_cast<uint8_t>((i < name.size() ? name[i] : ' ') | 0x80);
    e[0x21] = static_cast<uint8_t>(taken.size() & 0xff);
    e[0x22] = static_cast<uint8_t>(taken.size() >> 8);
    return {image, {}};
}

// The ProDOS file system: reading directories and files of a block-ordered
// image, formatting a blank volume, adding a file. No Debian library reads
// or writes this file system, so its few structures are read here, each
// block number checked against the volume before it is followed.

#include "codecs/prodos.h"

#include <algorithm>
#include <functional>

namespace {

constexpr uint16_t kVolumeDirectory = 2;
constexpr uint16_t kVolumeDirectoryBlocks = 4;
constexpr uint16_t kBitmapBlock = 6;
constexpr size_t kHeader = 4;  // the first entry follows the two block links
constexpr size_t kEntryLength = 0x27;
constexpr size_t kEntriesPerBlock = 0x0d;
constexpr size_t kSaplingMost = 256 * kProdosBlockSize;
// Folders nested deeper than this are refused: a ProDOS path of at most 64
// characters holds at most 32 names.
constexpr int kDeepestFolder = 32;

uint16_t word(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

void putword(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v & 0xff);
    p[1] = static_cast<uint8_t>((v >> 8) & 0xff);
}

// The volume as far as the directory walk needs it.
struct Volume {
    std::span<const uint8_t> Image;
    uint16_t Blocks = 0;  // the blocks both the header and the image hold

    bool inside(uint32_t block) const { return block < Blocks; }
    std::span<const uint8_t> block(uint32_t b) const { return Image.subspan(b * kProdosBlockSize, kProdosBlockSize); }
};

std::string entryname(std::span<const uint8_t> entry)
{
    std::string name;
    for (size_t i = 0; i < (entry[0] & 0x0fu); ++i) {
        const char c = static_cast<char>(entry[1 + i] & 0x7f);
        name += c < 0x20 ? '?' : c;
    }
    return name;
}

// Reads one directory (from its key block) into the catalog, folders
// depth first. seen marks directory blocks already read, across the
// whole volume, so every block is read once at most.
class DirectoryWalk {
public:
    DirectoryWalk(const Volume& v, ProdosCatalog& c) : volume_(v), catalog_(c), seen_(v.Blocks, false) {}

    std::string walk(uint32_t key, const std::string& prefix, int depth)
    {
        if (depth > kDeepestFolder) return "ProDOS: Die Ordner sind zu tief verschachtelt.";
        size_t length = 0, perBlock = 0;
        size_t index = 1;  // entry 0 of the first block is the header
        for (uint32_t b = key; b != 0;) {
            if (!volume_.inside(b))
                return "ProDOS: Ein Verzeichnis zeigt außerhalb des Volumes (Block " + std::to_string(b) + ").";
            if (seen_[b]) return "ProDOS: Eine Verzeichniskette läuft im Kreis.";
            seen_[b] = true;
            const auto block = volume_.block(b);
            if (b == key) {
                if ((block[kHeader] >> 4) != (depth == 0 ? 0x0f : 0x0e))
                    return "ProDOS: Ein Verzeichniskopf ist beschädigt.";
                length = block[kHeader + 0x1f];
                perBlock = block[kHeader + 0x20];
                if (length < kEntryLength || perBlock == 0 || length * perBlock > kProdosBlockSize - kHeader) {
                    return "ProDOS: Ein Verzeichniskopf ist beschädigt.";
                }
            }
            for (; index < perBlock; ++index) {
                if (std::string e = entry(block.subspan(kHeader + index * length, length), prefix, depth); !e.empty())
                    return e;
            }
            index = 0;
            b = word(block, 2);
        }
        return {};
    }

private:
    std::string entry(std::span<const uint8_t> e, const std::string& prefix, int depth)
    {
        const uint8_t storage = e[0] >> 4;
        if (storage == 0 || (e[0] & 0x0f) == 0) return {};  // deleted or unused
        ProdosEntry entry;
        entry.Path = prefix + entryname(e);
        entry.StorageType = storage;
        entry.FileType = e[0x10];
        entry.KeyBlock = word(e, 0x11);
        entry.BlocksUsed = word(e, 0x13);
        entry.Eof = static_cast<uint32_t>(e[0x15] | (e[0x16] << 8) | (e[0x17] << 16));
        entry.AuxType = word(e, 0x1f);
        entry.IsDirectory = storage == 0x0d;
        if (storage >= 0x0e) return "ProDOS: Ein Verzeichnis enthält einen zweiten Kopf.";
        if (storage == 5 && volume_.inside(entry.KeyBlock)) {  // the data fork's length, from the extended key block
            const auto k = volume_.block(entry.KeyBlock);
            entry.Eof = static_cast<uint32_t>(k[5] | (k[6] << 8) | (k[7] << 16));
        }
        catalog_.Entries.push_back(entry);
        if (entry.IsDirectory) return walk(entry.KeyBlock, entry.Path + "/", depth + 1);
        return {};
    }

    const Volume& volume_;
    ProdosCatalog& catalog_;
    std::vector<bool> seen_;
};

// The volume's header fields, or the reason the image holds no ProDOS volume.
std::string readvolume(std::span<const uint8_t> image, Volume& v, ProdosCatalog& c)
{
    const size_t imageBlocks = image.size() / kProdosBlockSize;
    if (imageBlocks <= kBitmapBlock) return "ProDOS: Das Abbild ist zu kurz für ein Volume.";
    const auto block = image.subspan(kVolumeDirectory * kProdosBlockSize, kProdosBlockSize);
    const auto h = block.subspan(kHeader);
    const uint16_t total = word(h, 0x25);
    if (word(block, 0) != 0 || (h[0] >> 4) != 0x0f || (h[0] & 0x0f) == 0 || !prodosnameproblem(entryname(h)).empty()) {
        return "ProDOS: Block 2 enthält kein Volume-Verzeichnis.";
    }
    c.TotalBlocks = total;  // a volume header is there, even when its block count is wrong
    if (total <= kBitmapBlock || total > imageBlocks)
        return "ProDOS: Die Blockzahl des Volumes passt nicht zum Abbild.";
    const uint16_t bitmap = word(h, 0x23);
    const uint32_t bitmapBlocks = (total + 4095u) / 4096u;
    if (bitmap == 0 || bitmap + bitmapBlocks > total) return "ProDOS: Die Blockbelegung liegt außerhalb des Volumes.";
    v.Image = image;
    v.Blocks = total;
    c.VolumeName = entryname(h);
    c.TotalBlocks = total;
    for (uint32_t b = 0; b < total; ++b) {
        if ((image[bitmap * kProdosBlockSize + b / 8] & (0x80u >> (b % 8))) != 0) ++c.FreeBlocks;
    }
    return {};
}

}  // namespace

ProdosCatalog prodoscatalog(std::span<const uint8_t> image)
{
    ProdosCatalog catalog;
    Volume volume;
    catalog.Error = readvolume(image, volume, catalog);
    if (catalog.Error.empty()) catalog.Error = DirectoryWalk(volume, catalog).walk(kVolumeDirectory, "", 0);
    if (!catalog.Error.empty()) catalog.Entries.clear();
    return catalog;
}

namespace {

// The block number at position i of an index block (low bytes in the
// first half, high bytes in the second).
uint16_t indexed(std::span<const uint8_t> index, size_t i)
{
    return static_cast<uint16_t>(index[i] | (index[256 + i] << 8));
}

// Copies the data blocks of a seedling (1), sapling (2) or tree (3) into
// out, which is already the file's length and zero-filled.
std::string readforks(const Volume& v, uint8_t storage, uint16_t key, ByteArray& out, const std::string& name)
{
    const size_t blocks = (out.size() + kProdosBlockSize - 1) / kProdosBlockSize;
    const size_t most = storage == 1 ? 1 : storage == 2 ? 256 : 256 * 128;
    if (blocks > most) return "ProDOS: Die Länge von " + name + " passt nicht zu ihrer Speicherform.";
    const std::string outside = "ProDOS: " + name + " zeigt außerhalb des Volumes.";
    if (!v.inside(key) || key < kVolumeDirectory) return outside;
    for (size_t i = 0; i < blocks; ++i) {
        uint16_t data = key;
        if (storage == 3) {
            const uint16_t index = indexed(v.block(key), i / 256);
            if (index == 0) continue;
            if (!v.inside(index)) return outside;
            data = indexed(v.block(index), i % 256);
        } else if (storage == 2) {
            data = indexed(v.block(key), i);
        }
        if (data == 0) continue;  // a sparse block reads as zeros
        if (!v.inside(data)) return outside;
        const size_t n = std::min(kProdosBlockSize, out.size() - i * kProdosBlockSize);
        const auto src = v.block(data);
        std::copy(src.begin(), src.begin() + static_cast<std::ptrdiff_t>(n),
                  out.begin() + static_cast<std::ptrdiff_t>(i * kProdosBlockSize));
    }
    return {};
}

}  // namespace

ProdosFile prodosreadfile(std::span<const uint8_t> image, const ProdosEntry& entry)
{
    ProdosFile file;
    ProdosCatalog header;
    Volume v;
    if (file.Error = readvolume(image, v, header); !file.Error.empty()) return file;
    uint8_t storage = entry.StorageType;
    uint16_t key = entry.KeyBlock;
    uint32_t eof = entry.Eof;
    if (storage == 5) {  // an extended file: the data fork's own entry is at the start of its key block
        if (!v.inside(key)) return {{}, "ProDOS: " + entry.Path + " zeigt außerhalb des Volumes."};
        const auto k = v.block(key);
        storage = k[0];
        key = word(k, 1);
        eof = static_cast<uint32_t>(k[5] | (k[6] << 8) | (k[7] << 16));
    }
    if (storage < 1 || storage > 3) return {{}, "ProDOS: " + entry.Path + " ist keine lesbare Datei."};
    file.Bytes.assign(eof, 0);
    file.Error = readforks(v, storage, key, file.Bytes, entry.Path);
    if (!file.Error.empty()) file.Bytes.clear();
    return file;
}

uint32_t prodostimestamp(int year, int month, int day, int hour, int minute)
{
    const uint32_t date = static_cast<uint32_t>(((year % 100) << 9) | ((month & 0x0f) << 5) | (day & 0x1f));
    const uint32_t time = static_cast<uint32_t>(((hour & 0x1f) << 8) | (minute & 0x3f));
    return date | (time << 16);
}

std::string prodosnameproblem(const std::string& name)
{
    if (name.empty() || name.size() > 15) return "Ein ProDOS Name hat 1 bis 15 Zeichen.";
    if (name[0] < 'A' || name[0] > 'Z') return "Ein ProDOS Name beginnt mit einem Großbuchstaben.";
    for (const char c : name) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.')) {
            return "Ein ProDOS Name besteht aus Großbuchstaben, Ziffern und Punkten.";
        }
    }
    return {};
}

namespace {

void putname(uint8_t* e, uint8_t storage, const std::string& name)
{
    e[0] = static_cast<uint8_t>((storage << 4) | name.size());
    std::copy(name.begin(), name.end(), e + 1);
}

void puttime(uint8_t* p, uint32_t timestamp)
{
    putword(p, timestamp & 0xffff);
    putword(p + 2, timestamp >> 16);
}

// Takes count free blocks from the block map in ascending order; fewer
// when the volume is full.
std::vector<uint16_t> allocate(ByteArray& image, uint16_t bitmap, uint16_t total, size_t count)
{
    std::vector<uint16_t> taken;
    for (uint32_t b = 0; b < total && taken.size() < count; ++b) {
        uint8_t& bits = image[bitmap * kProdosBlockSize + b / 8];
        const uint8_t bit = static_cast<uint8_t>(0x80u >> (b % 8));
        if ((bits & bit) == 0) continue;
        bits = static_cast<uint8_t>(bits & ~bit);
        taken.push_back(static_cast<uint16_t>(b));
    }
    return taken;
}

// The offset of the first free entry of the volume directory, or 0.
size_t freeslot(std::span<const uint8_t> image)
{
    std::vector<bool> seen(image.size() / kProdosBlockSize, false);
    size_t index = 1;
    const size_t length = image[kVolumeDirectory * kProdosBlockSize + kHeader + 0x1f];
    const size_t perBlock = image[kVolumeDirectory * kProdosBlockSize + kHeader + 0x20];
    for (uint32_t b = kVolumeDirectory; b != 0 && b < seen.size() && !seen[b]; index = 0) {
        seen[b] = true;
        for (; index < perBlock; ++index) {
            const size_t at = b * kProdosBlockSize + kHeader + index * length;
            if (image[at] == 0 || (image[at] >> 4) == 0) return at;
        }
        b = word(image, b * kProdosBlockSize + 2);
    }
    return 0;
}

// Writes the file's data (and index block) into the blocks taken: a
// seedling's one block holds the data, a sapling's first block is the index.
void writeblocks(ByteArray& image, const std::vector<uint16_t>& taken, bool sapling, const ByteArray& bytes)
{
    const size_t first = sapling ? 1 : 0;
    for (const uint16_t b : taken)
        std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(b * kProdosBlockSize), kProdosBlockSize, 0);
    for (size_t i = first; i < taken.size(); ++i) {
        const size_t from = (i - first) * kProdosBlockSize, n = std::min(kProdosBlockSize, bytes.size() - from);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), n,
                    image.begin() + static_cast<std::ptrdiff_t>(taken[i] * kProdosBlockSize));
        if (sapling) {
            uint8_t* index = image.data() + taken[0] * kProdosBlockSize;
            index[i - 1] = static_cast<uint8_t>(taken[i] & 0xff);
            index[256 + i - 1] = static_cast<uint8_t>(taken[i] >> 8);
        }
    }
}

}  // namespace

ByteArray prodosformat(uint16_t blocks, const std::string& name, uint32_t timestamp)
{
    if (blocks < 16 || !prodosnameproblem(name).empty()) return {};
    ByteArray image(size_t{blocks} * kProdosBlockSize, 0);
    for (uint16_t i = 0; i < kVolumeDirectoryBlocks; ++i) {
        uint8_t* b = image.data() + (kVolumeDirectory + i) * kProdosBlockSize;
        putword(b, i == 0 ? 0 : kVolumeDirectory + i - 1);
        putword(b + 2, i + 1 == kVolumeDirectoryBlocks ? 0 : kVolumeDirectory + i + 1);
    }
    uint8_t* h = image.data() + kVolumeDirectory * kProdosBlockSize + kHeader;
    putname(h, 0x0f, name);
    puttime(h + 0x18, timestamp);
    h[0x1e] = 0xc3;  // destroy, rename, write and read enabled
    h[0x1f] = kEntryLength;
    h[0x20] = kEntriesPerBlock;
    putword(h + 0x23, kBitmapBlock);
    putword(h + 0x25, blocks);
    const uint32_t used = kBitmapBlock + (blocks + 4095u) / 4096u;
    for (uint32_t b = used; b < blocks; ++b)
        image[kBitmapBlock * kProdosBlockSize + b / 8] |= static_cast<uint8_t>(0x80u >> (b % 8));
    return image;
}

ProdosWrite prodosaddfile(std::span<const uint8_t> original, const std::string& name, uint8_t fileType,
                          uint16_t auxType, const ByteArray& bytes, uint32_t timestamp)
{
    if (std::string problem = prodosnameproblem(name); !problem.empty()) return {{}, problem};
    if (bytes.size() > kSaplingMost) return {{}, "ProDOS: Dateien über 128 KB werden nicht geschrieben."};
    const ProdosCatalog catalog = prodoscatalog(original);
    if (!catalog.Error.empty()) return {{}, catalog.Error};
    for (const ProdosEntry& e : catalog.Entries) {
        if (e.Path == name) return {{}, "ProDOS: Eine Datei " + name + " gibt es auf dem Volume schon."};
    }
    ByteArray image(original.begin(), original.end());
    const size_t slot = freeslot(image);
    if (slot == 0) return {{}, "ProDOS: Das Volume-Verzeichnis ist voll."};
    const bool sapling = bytes.size() > kProdosBlockSize;
    const size_t needed =
        (sapling ? 1 : 0) + std::max<size_t>(1, (bytes.size() + kProdosBlockSize - 1) / kProdosBlockSize);
    uint8_t* h = image.data() + kVolumeDirectory * kProdosBlockSize + kHeader;
    const std::vector<uint16_t> taken =
        allocate(image, word(image, kVolumeDirectory * kProdosBlockSize + kHeader + 0x23), catalog.TotalBlocks, needed);
    if (taken.size() < needed) {
        return {{},
                "ProDOS: Das Volume ist zu voll: " + std::to_string(needed) + " Blöcke nötig, " +
                    std::to_string(catalog.FreeBlocks) + " frei."};
    }
    writeblocks(image, taken, sapling, bytes);
    uint8_t* e = image.data() + slot;
    std::fill_n(e, kEntryLength, 0);
    putname(e, sapling ? 2 : 1, name);
    e[0x10] = fileType;
    putword(e + 0x11, taken[0]);
    putword(e + 0x13, static_cast<uint32_t>(taken.size()));
    putword(e + 0x15, bytes.size() & 0xffff);
    e[0x17] = static_cast<uint8_t>(bytes.size() >> 16);
    puttime(e + 0x18, timestamp);
    e[0x1e] = 0xe3;  // destroy, rename, backup, write and read enabled
    putword(e + 0x1f, auxType);
    puttime(e + 0x21, timestamp);
    putword(e + 0x25, kVolumeDirectory);
    putword(h + 0x21, word(image, kVolumeDirectory * kProdosBlockSize + kHeader + 0x21) + 1u);
    return {image, {}};
}

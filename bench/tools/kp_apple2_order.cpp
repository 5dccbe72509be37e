// kp_apple2_order FILE...: for each double hi-res screen, what the
// bank-order detector weighs in each order and what it decides, for the
// report in apple2_quality.sh. A FILE is a screen (16384 bytes, a DOS
// header allowed), or a ProDOS disk image in block order (.po, .2mg) or a
// ShrinkIt disk archive (.sdk): then every file of 16384 or 16388 bytes on
// the disk is tried as a screen. Other files are skipped with a note.
//
// The ProDOS walk here is a report tool's minimal one (directories,
// seedling and sapling files, sparse blocks; tree files are larger than
// any screen), kept out of the program on purpose.
#include <cstdio>
#include <functional>
#include <string>

#include "codecs/nufx.h"
#include "graphics/import_apple2.h"
#include "tools/files.h"

namespace {

void report(const std::string& name, const ByteArray& screen)
{
    const g_Apple2OrderMeasures m = g_Apple2MeasureBankOrder(screen);
    const g_Apple2BankOrder order = g_Apple2DetectBankOrder(screen);
    const char* reasons[] = {"default", "content", "mark"};
    std::printf("%s: cells main %lld aux %lld, composite main %lld aux %lld -> %s first (%s)\n", name.c_str(),
                static_cast<long long>(m.CellsMainFirst), static_cast<long long>(m.CellsAuxFirst),
                static_cast<long long>(m.CompositeMainFirst), static_cast<long long>(m.CompositeAuxFirst),
                order.AuxFirst ? "aux" : "main", reasons[order.Reason]);
}

// A ProDOS volume of 512-byte blocks.
struct Volume {
    ByteArray Bytes;
    size_t blocks() const { return Bytes.size() / 512; }
    const uint8_t* block(size_t n) const { return n < blocks() ? Bytes.data() + n * 512 : nullptr; }
};

size_t word(const uint8_t* p) { return static_cast<size_t>(p[0] | (p[1] << 8)); }

// The data of a seedling or sapling file of `length` bytes.
ByteArray fileData(const Volume& v, int storage, size_t key, size_t length)
{
    ByteArray out(length, 0);
    auto copy = [&](size_t index, size_t blockNumber) {
        const uint8_t* b = blockNumber == 0 ? nullptr : v.block(blockNumber);
        for (size_t i = 0; i < 512 && index * 512 + i < length; ++i) out[index * 512 + i] = b ? b[i] : 0;
    };
    if (storage == 1) {
        copy(0, key);
    } else {
        const uint8_t* index = v.block(key);
        if (index == nullptr) return {};
        for (size_t i = 0; i < 256 && i * 512 < length; ++i) copy(i, index[i] | (index[256 + i] << 8));
    }
    return out;
}

// Calls found(path, data) for every seedling or sapling file of a wanted
// length under the directory whose key block is `key`.
void walk(const Volume& v, size_t key, const std::string& path, int depth,
          const std::function<void(const std::string&, const ByteArray&)>& found)
{
    bool first = true;
    for (size_t b = key, guard = 0; b != 0 && guard < 1000; ++guard) {
        const uint8_t* block = v.block(b);
        if (block == nullptr) return;
        for (size_t e = 0; e < 13; ++e) {
            const uint8_t* entry = block + 4 + e * 39;
            if (first && e == 0) continue;  // the directory's header
            const int storage = entry[0] >> 4;
            const std::string name(reinterpret_cast<const char*>(entry + 1), entry[0] & 15);
            const size_t pointer = word(entry + 0x11);
            const size_t length = entry[0x15] | (entry[0x16] << 8) | (static_cast<size_t>(entry[0x17]) << 16);
            if (storage == 0xD && depth < 16) walk(v, pointer, path + name + "/", depth + 1, found);
            if ((storage == 1 || storage == 2) && (length == 16384 || length == 16388)) {
                found(path + name, fileData(v, storage, pointer, length));
            }
        }
        first = false;
        b = word(block + 2);
    }
}

bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void disk(const std::string& name, ByteArray image)
{
    if (endsWith(name, ".2mg") && image.size() > 64) {
        const size_t offset = image[24] | (image[25] << 8) | (image[26] << 16);
        image.erase(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(std::min(offset, image.size())));
    }
    const Volume v{std::move(image)};
    walk(v, 2, name + ":", 0, [](const std::string& path, const ByteArray& data) {
        const ByteArray screen = g_Apple2Screen(data);
        if (screen.size() == 16384) report(path, screen);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const ByteArray bytes = getbinaryfromfile(name);
        if (endsWith(name, ".sdk")) {
            const std::span<const uint8_t> archive(bytes.data(), bytes.size());
            const NufxListing listing = nufxlist(archive);
            for (size_t r = 0; r < listing.Records.size(); ++r) {
                if (listing.Records[r].IsDisk)
                    disk(name + "/" + listing.Records[r].Path, nufxextract(archive, r).Bytes);
            }
            continue;
        }
        if (endsWith(name, ".po") || endsWith(name, ".2mg")) {
            disk(name, bytes);
            continue;
        }
        const ByteArray screen = g_Apple2Screen(bytes);
        if (screen.size() != 16384) {
            std::printf("%s: no double hi-res screen\n", argv[i]);
            continue;
        }
        report(name, screen);
    }
    return 0;
}

#include "support/prodos_files.h"

#include <cstdint>

namespace {

constexpr size_t kBlock = 512;

size_t word(const ByteArray& v, size_t at) { return at + 1 < v.size() ? v[at] | v[at + 1] << 8 : 0; }

// The block as bytes; zeros for block 0 (a sparse block) or one past the end.
ByteArray block(const ByteArray& volume, size_t number)
{
    if (number == 0 || (number + 1) * kBlock > volume.size()) return ByteArray(kBlock, 0);
    return ByteArray(volume.begin() + number * kBlock, volume.begin() + (number + 1) * kBlock);
}

// The data blocks an index block names (low bytes first, then high bytes).
void appendindex(const ByteArray& volume, size_t index, ByteArray& out)
{
    const ByteArray names = block(volume, index);
    for (size_t i = 0; i < 256; ++i) {
        const ByteArray b = block(volume, names[i] | names[256 + i] << 8);
        out.insert(out.end(), b.begin(), b.end());
    }
}

ByteArray filedata(const ByteArray& volume, unsigned storage, size_t key, size_t eof)
{
    ByteArray out;
    if (storage == 1) out = block(volume, key);
    if (storage == 2) appendindex(volume, key, out);
    if (storage == 3) {
        const ByteArray master = block(volume, key);
        for (size_t i = 0; i < 128 && out.size() < eof; ++i) appendindex(volume, master[i] | master[256 + i] << 8, out);
    }
    out.resize(eof, 0);
    return out;
}

}  // namespace

ByteArray prodostestfile(const ByteArray& volume, const std::string& path)
{
    size_t directory = 2;
    std::string rest = path;
    for (;;) {
        const size_t slash = rest.find('/');
        const std::string name = rest.substr(0, slash);
        bool found = false;
        for (size_t b = directory, guard = 0; b != 0 && !found && guard < 1000;
             b = word(volume, b * kBlock + 2), ++guard) {
            for (size_t e = 0; e < 13 && !found; ++e) {
                const size_t at = b * kBlock + 4 + 39 * e;
                if (at + 39 > volume.size()) break;
                const unsigned storage = volume[at] >> 4, length = volume[at] & 15;
                if (storage == 0 || storage >= 0xE ||
                    std::string(volume.begin() + at + 1, volume.begin() + at + 1 + length) != name)
                    continue;
                found = true;
                const size_t key = word(volume, at + 17);
                const size_t eof = volume[at + 21] | volume[at + 22] << 8 | volume[at + 23] << 16;
                if (slash == std::string::npos)
                    return storage == 0xD ? ByteArray{} : filedata(volume, storage, key, eof);
                directory = key;
                rest = rest.substr(slash + 1);
            }
        }
        if (!found) return {};
    }
}

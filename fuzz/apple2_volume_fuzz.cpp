// Disk images opened by content. The input is opened as it is (a .2mg
// header, a wrong size), and laid at the start of a 140 KB image, which is
// tried in both sector orders; every entry is read and a screen added.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "codecs/apple2_volume.h"

namespace {

void exercise(const ByteArray& file)
{
    const Volume v = volumeopen(file, "fuzz.dsk");
    if (!v.Error.empty()) return;
    for (size_t i = 0; i < v.Entries.size(); ++i) {
        const VolumeData d = volumeread(v, i);
        if (d.Error.empty() && !v.Entries[i].IsDirectory && d.Bytes.size() != v.Entries[i].Size) std::abort();
    }
    const VolumeWrite w = volumeaddscreen(file, "fuzz.dsk", "FUZZ", ByteArray(8192, 0x55), 0);
    if (w.Error.empty() && w.File.size() != file.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ByteArray raw(data, data + size);
    exercise(raw);
    ByteArray disk(143360, 0);
    std::copy_n(data, std::min(size, disk.size()), disk.begin());
    exercise(disk);
    return 0;
}

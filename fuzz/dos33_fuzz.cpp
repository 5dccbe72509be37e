// The DOS 3.3 reader and writer. The input is laid over a blank 35-track
// image from track 17 on (the volume table and catalog first, then the
// files' tracks), so short inputs reach the catalog and file walks; every
// file listed is read, and a file is added to the image when it reads.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "codecs/dos33.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ByteArray image(35 * 16 * 256, 0);
    const size_t from = 17 * 16 * 256;
    std::copy_n(data, std::min(size, image.size() - from), image.begin() + static_cast<std::ptrdiff_t>(from));
    const DosCatalog catalog = doscatalog(image);
    if (!catalog.Error.empty() && !catalog.Entries.empty()) std::abort();
    for (const DosEntry& e : catalog.Entries) {
        const DosFile f = dosreadfile(image, e);
        if (f.Bytes.size() > (size_t{1} << 24)) std::abort();
        if (e.Type == kDosTypeBinary) dosbinarybody(f.Bytes);
    }
    if (catalog.Error.empty()) {
        const DosWrite w = dosaddfile(image, "FUZZ", kDosTypeBinary, dosbinaryfile(0x2000, ByteArray(300, 1)));
        if (w.Error.empty() && doscatalog(w.Image).Entries.size() != catalog.Entries.size() + 1) std::abort();
    }
    return 0;
}

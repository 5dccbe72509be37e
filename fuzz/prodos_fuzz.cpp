// The ProDOS reader and writer. The input is laid over a blank 280-block
// image from block 2 on (the volume directory first), so short inputs reach
// the directory and file walks; every file listed is read, and a file is
// added when the volume reads.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "codecs/prodos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ByteArray image(280 * kProdosBlockSize, 0);
    const size_t from = 2 * kProdosBlockSize;
    std::copy_n(data, std::min(size, image.size() - from), image.begin() + static_cast<std::ptrdiff_t>(from));
    const ProdosCatalog catalog = prodoscatalog(image);
    if (!catalog.Error.empty() && !catalog.Entries.empty()) std::abort();
    for (const ProdosEntry& e : catalog.Entries) {
        if (e.IsDirectory) continue;
        const ProdosFile f = prodosreadfile(image, e);
        if (f.Error.empty() && f.Bytes.size() != e.Eof) std::abort();
    }
    if (catalog.Error.empty()) {
        const ProdosWrite w = prodosaddfile(image, "FUZZ", kProdosTypeBinary, 0x2000, ByteArray(600, 1), 0);
        if (w.Error.empty() && prodoscatalog(w.Image).Entries.size() != catalog.Entries.size() + 1) std::abort();
    }
    return 0;
}

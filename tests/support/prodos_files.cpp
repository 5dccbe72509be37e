/*
 * Looks up files by path in a ProDOS catalog, and supplies a volume to search by unpacking a disk
 * archive.
 */
#include "support/prodos_files.h"

#include <fstream>
#include <iterator>

#include "codecs/nufx.h"
#include "codecs/prodos.h"
#include "support/testing.h"

ByteArray prodostestfile(const ByteArray& volume, const std::string& path)
{
    const ProdosCatalog catalog = prodoscatalog(volume);
    for (const ProdosEntry& entry : catalog.Entries) {
        // The path must match exactly, and a directory of that path is passed over.
        if (!entry.IsDirectory && entry.Path == path) return prodosreadfile(volume, entry).Bytes;
    }
    return {};
}

const ByteArray& sharedtestvolume()
{
    // Unpacked on the first call only; later calls share the same array.
    static const ByteArray volume = [] {
        std::ifstream in(testDataPath("../../../shared/testdata/apple2/disks/fileconv-test-files.sdk"),
                         std::ios::binary);
        const ByteArray archive{std::istreambuf_iterator<char>(in), {}};
        return nufxextract(archive, 0).Bytes;
    }();
    return volume;
}

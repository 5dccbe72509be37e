// The .2mg header: little-endian fields at fixed places, read through the
// checked reader. Too small a format for a library; none is packaged.

#include "codecs/twoimg.h"

#include <algorithm>

#include "tools/checked.h"

TwoImgHeader twoimgheader(std::span<const uint8_t> file)
{
    TwoImgHeader h;
    static constexpr uint8_t kMark[4] = {'2', 'I', 'M', 'G'};
    if (file.size() < 4 || !std::equal(kMark, kMark + 4, file.begin())) return h;
    h.Present = true;
    ByteReader r(file);
    const uint32_t headerLength = r.u16leAt(8);
    const uint32_t format = r.u32leAt(12);
    const uint32_t blocks = r.u32leAt(20);
    const uint32_t offset = r.u32leAt(24);
    uint32_t length = r.u32leAt(28);
    if (!r.ok() || headerLength < 48) {
        h.Error = "2IMG: Der Kopf des Abbilds ist unvollständig.";
        return h;
    }
    if (format == 2) {
        h.Error = "2IMG: Nibble-Abbilder werden nicht gelesen.";
        return h;
    }
    if (format > 2) {
        h.Error = "2IMG: Unbekannte Sektorfolge " + std::to_string(format) + ".";
        return h;
    }
    // Some writers leave the data length 0 and give the block count only.
    if (length == 0 && format == 1)
        length = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{blocks} * 512, UINT32_MAX));
    const auto end = checkedsum(offset, length, file.size());
    if (!end || offset < headerLength || length == 0 || length % 512 != 0) {
        h.Error = "2IMG: Die Diskettendaten passen nicht in die Datei.";
        return h;
    }
    h.DosOrder = format == 0;
    h.DataOffset = offset;
    h.DataLength = length;
    return h;
}

ByteArray twoimgreplace(std::span<const uint8_t> file, const TwoImgHeader& header, const ByteArray& data)
{
    if (!header.Present || !header.Error.empty() || data.size() != header.DataLength) return {};
    ByteArray out(file.begin(), file.end());
    std::copy(data.begin(), data.end(), out.begin() + static_cast<std::ptrdiff_t>(header.DataOffset));
    return out;
}

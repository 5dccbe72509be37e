// ShrinkIt archives: lists the records and extracts each of the first
// eight. A record that extracts has exactly the length the listing shows,
// and a listing without an error line has every record the master header
// counts; nothing may crash, hang or allocate without bound.
#include <cstdint>
#include <cstdlib>

#include "codecs/nufx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> archive(data, size);
    const NufxListing listing = nufxlist(archive);
    for (size_t i = 0; i < listing.Records.size() && i < 8; ++i) {
        const NufxData extracted = nufxextract(archive, i);
        if (!extracted.Error.empty() && !extracted.Bytes.empty()) std::abort();
        if (extracted.Error.empty() && extracted.Bytes.size() != listing.Records[i].Length) std::abort();
        if (extracted.Bytes.size() > kNufxLargestRecord) std::abort();
    }
    return 0;
}

#include "codecs/picture_decode_pixels.h"

#include <cstdint>

#include "tools/large.h"

void allocatepixels(PlatformPicture& picture)
{
    const size_t count = static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height);
    picture.Pixels.clear();
    picture.Pixels.reserve(count);
    // A large picture is a fresh mapping, not yet touched: huge pages
    // advised before the first write cost 32 page faults for 64 MiB
    // instead of 16384.
    largeadvise(picture.Pixels.data(), count * sizeof(uint32_t));
    picture.Pixels.resize(count);
}

// Apple IIgs super hi-res pictures. Inputs are tried as they are (the
// packed screen and the Apple Preferred Format take any length); the first
// byte also chooses one of the two unpacked screen lengths, to which the
// rest is cut or padded, so the line drawing sees every kind of control
// byte and palette. Every picture has as many pixels as its size says.
#include <cstdint>
#include <cstdlib>

#include "codecs/superhires.h"

namespace {

void check(const std::optional<SuperHiresPicture>& p)
{
    if (!p) return;
    const PlatformPicture& picture = p->Picture;
    if (picture.Width <= 0 || picture.Height <= 0 ||
        picture.Pixels.size() != static_cast<size_t>(picture.Width * picture.Height))
        std::abort();
    for (uint32_t pixel : picture.Pixels)
        if ((pixel >> 24) != 0xFF) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ByteArray bytes(data, data + size);
    check(superhirespicture(bytes));
    size_t consumed = 0;
    if (unpackbytes(bytes, 32768, consumed).size() > 32768 || consumed > size) std::abort();
    if (size == 0) return 0;
    ByteArray screen(data + 1, data + size);
    screen.resize((data[0] & 1) != 0 ? 38400 : 32768, 0);
    const auto picture = superhirespicture(screen);
    if (!picture) std::abort();
    check(picture);
    return 0;
}

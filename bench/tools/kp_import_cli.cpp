// kp_import_cli FILE [--out]: reads a picture file, decodes it with the
// platform's decoder and imports it as an aRGB graphic (the work of the
// converter's "open picture" command). With --out the graphic's bytes are
// written to standard output, like ImageMagick's `convert FILE rgba:-`;
// without it only the size is printed. Exit status 1 when the file cannot
// be imported.
#include <cstdio>
#include <cstring>

#include "graphics/platform_image.h"
#include "codecs/picture_decode.h"
#include "tools/files.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kp_import_cli FILE [--out]\n");
        return 2;
    }
    const ByteArray bytes = getbinaryfromfile(argv[1]);
    const g_Graphic g = g_NSImageToGraphic(platformdecodepicture(bytes));
    if (g.Data.empty()) return 1;
    if (argc > 2 && std::strcmp(argv[2], "--out") == 0) {
        std::fwrite(g.Data.data(), 1, g.Data.size(), stdout);
    } else {
        std::printf("%lld x %lld, %zu bytes\n", static_cast<long long>(g.Width), static_cast<long long>(g.Height),
                    g.Data.size());
    }
    return 0;
}

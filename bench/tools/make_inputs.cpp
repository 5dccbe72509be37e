// kp_bench_inputs DIR: writes the codec benchmarks' pictures as raw files
// (natural_argb.bin, cartoon_argb.bin, natural_grey.bin, big_argb.bin) so
// that outside programs can be timed on the very same bytes.
#include <cstdio>
#include <string>

#include "bench_pictures.h"

static bool write(const std::string& path, const ByteArray& data)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kp_bench_inputs DIR\n");
        return 2;
    }
    using namespace benchpictures;
    const std::string dir = argv[1];
    const ByteArray natural = naturalARGB(1280, 1280);
    const bool ok =
        write(dir + "/natural_argb.bin", natural) && write(dir + "/cartoon_argb.bin", cartoonARGB(1280, 1280)) &&
        write(dir + "/natural_grey.bin", greyOf(natural)) && write(dir + "/big_argb.bin", naturalARGB(4096, 4096));
    return ok ? 0 : 1;
}

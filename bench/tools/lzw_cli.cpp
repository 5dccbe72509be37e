// kp_lzw_cli c|d IN OUT: LZW-compresses (c) or decompresses (d) a whole file
// as a stored stream (width byte and packed codes), for the whole-command
// comparison with compress and uncompress in compress_peer.sh.
#include <cstdio>
#include <string>

#include "tools/lzw.h"

static bool readAll(const char* path, ByteArray& out)
{
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    // Read in one piece when the size is known: growing the array 64 KiB at
    // a time copied the input over and over.
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size > 0 && std::fseek(f, 0, SEEK_SET) == 0) {
            out.resize(size_t(size));
            out.resize(std::fread(out.data(), 1, out.size(), f));
        } else {
            std::rewind(f);
        }
    }
    unsigned char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return true;
}

static bool writeAll(const char* path, const ByteArray& data)
{
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

int main(int argc, char** argv)
{
    if (argc != 4 || (std::string(argv[1]) != "c" && std::string(argv[1]) != "d")) {
        std::fprintf(stderr, "usage: kp_lzw_cli c|d IN OUT\n");
        return 2;
    }
    ByteArray in;
    if (!readAll(argv[2], in)) return 1;
    if (argv[1][0] == 'c') return writeAll(argv[3], lzwcompress(in)) ? 0 : 1;
    bool valid = false;
    const ByteArray out = lzwdecompress(in, size_t(1) << 32, &valid);
    if (!valid) return 1;
    return writeAll(argv[3], out) ? 0 : 1;
}

// kp_lzw_cli c|d IN OUT: LZW-compresses (c) or decompresses (d) a whole file
// as a stored stream (width byte and packed codes), for the whole-command
// comparison with compress and uncompress in compress_peer.sh.
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/lzw.h"

// The input file, mapped read-only: the codec reads it where the system
// keeps it, with no copy into an array (which cost a zero fill, a copy and
// a page fault every 4 KiB before the codec even started).
class MappedFile {
public:
    explicit MappedFile(const char* path)
    {
        fd_ = open(path, O_RDONLY);
        if (fd_ < 0) return;
        struct stat st;
        if (fstat(fd_, &st) != 0) return;
        size_ = size_t(st.st_size);
        ok_ = true;
        if (size_ == 0) return;
        void* p = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd_, 0);
        if (p == MAP_FAILED) {
            ok_ = false;
            return;
        }
        data_ = static_cast<const uint8_t*>(p);
    }
    ~MappedFile()
    {
        if (data_ != nullptr) munmap(const_cast<uint8_t*>(data_), size_);
        if (fd_ >= 0) close(fd_);
    }
    bool ok() const { return ok_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    int fd_ = -1;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool ok_ = false;
};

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
    const MappedFile in(argv[2]);
    if (!in.ok()) return 1;
    if (argv[1][0] == 'c') return writeAll(argv[3], lzwcompress(in.data(), in.size())) ? 0 : 1;
    bool valid = false;
    const ByteArray out = lzwdecompress(in.data(), in.size(), size_t(1) << 32, &valid);
    if (!valid) return 1;
    return writeAll(argv[3], out) ? 0 : 1;
}

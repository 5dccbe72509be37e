#include "tools/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "tools/log.h"

namespace {

// The system's description of an error number; strerror_r, unlike
// strerror, may be called from several threads at once.
std::string describeError(int code)
{
    char buffer[256];
    buffer[0] = '\0';
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return text != nullptr ? std::string(text) : std::string();
#else
    if (strerror_r(code, buffer, sizeof buffer) != 0) return "Unknown error " + std::to_string(code);
    return buffer;
#endif
}

void logError(const char* operation, int code)
{
    kplog(std::string(operation) + ": Error #" + std::to_string(code) + " " + describeError(code));
}

// A path holding a zero byte would silently name a shorter path at the
// system interface; such paths are refused.
bool hasZeroByte(const std::string& path) { return path.find('\0') != std::string::npos; }

class FileCloser {
public:
    explicit FileCloser(int fd) : fd_(fd) {}
    ~FileCloser()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    int fd_;
};

// Reads a whole file. Returns 0 and fills out, or returns the error number.
int readWholeFile(const std::string& path, ByteArray& out)
{
    out.clear();
    if (hasZeroByte(path)) return EINVAL;
    // O_NONBLOCK keeps the open from waiting for a writer when the path
    // names a pipe; such paths are refused just below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    FileCloser closer(fd);
    struct stat info;
    if (::fstat(fd, &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    // Only regular files are read: a device or a pipe may never end (think
    // of /dev/zero), and reading it whole would never finish.
    if (!S_ISREG(info.st_mode)) return EINVAL;
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    try {
        // The size the system reports is only a first guess: the file may
        // change while it is read, and special files report 0. Reading goes
        // on until the end of the file whatever the guess was.
        size_t guess = 0;
        if (info.st_size > 0 && static_cast<uint64_t>(info.st_size) < out.max_size())
            guess = static_cast<size_t>(info.st_size);
        constexpr size_t Chunk = 65536;
        size_t filled = 0;
        out.resize(guess > 0 ? guess : Chunk);
        for (;;) {
            if (filled == out.size()) {
                // The buffer is full, which is the usual case when the guess
                // was right. A small probe tells the end of the file from
                // more data, so a whole file is never copied into a larger
                // buffer and then back into one of its own size.
                uint8_t probe[4096];
                ssize_t more = ::read(fd, probe, sizeof probe);
                if (more < 0) {
                    if (errno == EINTR) continue;
                    int code = errno;
                    out.clear();
                    return code;
                }
                if (more == 0) break;
                out.resize(out.size() + std::max(Chunk, out.size() / 2));
                std::memcpy(out.data() + filled, probe, static_cast<size_t>(more));
                filled += static_cast<size_t>(more);
                continue;
            }
            ssize_t got = ::read(fd, out.data() + filled, out.size() - filled);
            if (got < 0) {
                if (errno == EINTR) continue;
                int code = errno;
                out.clear();
                return code;
            }
            if (got == 0) break;
            filled += static_cast<size_t>(got);
        }
        // Only a buffer that grew past the file is trimmed; the copy that
        // trimming costs is kept for that case.
        if (filled != out.size()) {
            out.resize(filled);
            out.shrink_to_fit();
        }
    } catch (const std::bad_alloc&) {
        out = ByteArray();
        return ENOMEM;
    } catch (const std::length_error&) {
        out = ByteArray();
        return EFBIG;
    }
    return 0;
}

ByteArray readFileLogged(const std::string& path, const char* operation)
{
    ByteArray bytes;
    int code = readWholeFile(path, bytes);
    if (code != 0) {
        logError(operation, code);
        return {};
    }
    return bytes;
}

// A name for the temporary file beside the target: hidden, derived from the
// target's name (cut so that the whole name stays well below the 255-byte
// limit of a file name), with a suffix that differs between calls.
std::string temporaryName(const std::string& folder, const std::string& name)
{
    static std::atomic<uint64_t> counter{0};
    uint64_t mix = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    mix ^= static_cast<uint64_t>(::getpid()) << 32;
    mix += counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15ull;
    mix ^= mix >> 29;
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 8; ++i) {
        suffix.push_back(Letters[mix % 36]);
        mix /= 36;
    }
    return folder + "." + name.substr(0, 200) + ".tmp-" + suffix;
}

// Writes all bytes to fd. Returns 0 or the error number.
int writeAll(int fd, std::span<const uint8_t> bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (put == 0) return EIO;
        done += static_cast<size_t>(put);
    }
    return 0;
}

// Flushes a folder's entries, so that a rename in it survives a crash. Some
// file systems cannot sync folders; that is no reason to fail the save.
void syncFolder(const std::string& folder)
{
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

int replaceFile(const std::string& path, std::span<const std::span<const uint8_t>> parts)
{
    if (path.empty()) return ENOENT;
    if (hasZeroByte(path)) return EINVAL;

    // A symbolic link stays a link: the file it points to is replaced.
    std::string target = path;
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }

    bool keepMode = false;
    mode_t mode = 0;
    if (::stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return EISDIR;
        // Devices, pipes and sockets are not files to be replaced: renaming
        // a fresh file over, say, a device node would destroy it.
        if (!S_ISREG(info.st_mode)) return EINVAL;
        keepMode = true;
        mode = info.st_mode & 07777;
    }

    std::string folder;
    std::string name = target;
    size_t slash = target.rfind('/');
    if (slash != std::string::npos) {
        folder = target.substr(0, slash + 1);
        name = target.substr(slash + 1);
    }
    if (name.empty()) return EISDIR;

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = temporaryName(folder, name);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return errno;
    }
    if (fd < 0) return EEXIST;

    int code = 0;
    if (keepMode) ::fchmod(fd, mode);
    for (const std::span<const uint8_t> part : parts) {
        if (code == 0) code = writeAll(fd, part);
    }
    if (code == 0 && ::fsync(fd) != 0) code = errno;
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) code = errno;
    if (code != 0) {
        ::unlink(temporary.c_str());
        return code;
    }
    syncFolder(folder);
    return 0;
}

}  // namespace

ByteArray getbinaryfromfile(const std::string& path) { return readFileLogged(path, "getbinaryfromfile"); }

ByteArray gettextfromfile(const std::string& path) { return readFileLogged(path, "gettextfromfile"); }

int64_t setbinarytofile(const std::string& path, const ByteArray& bytes)
{
    const std::span<const uint8_t> whole(bytes);
    int code = replaceFile(path, std::span(&whole, 1));
    if (code != 0) logError("setbinarytofile", code);
    return code;
}

int64_t setbinarypartstofile(const std::string& path, std::span<const std::span<const uint8_t>> parts)
{
    int code = replaceFile(path, parts);
    if (code != 0) logError("setbinarytofile", code);
    return code;
}

int64_t fileexists(const std::string& path)
{
    if (path.empty()) return -1;
    if (hasZeroByte(path)) return 0;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return 0;
    return S_ISDIR(info.st_mode) ? 2 : 1;
}

std::string filenamefrompath(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string extensionfrompath(const std::string& path)
{
    const std::string name = filenamefrompath(path);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return "";
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

std::string filenamewithoutextension(const std::string& path)
{
    // "/" and "." are single bytes that never occur inside a multi-byte
    // character, so the walk can go byte by byte.
    size_t end = path.size();
    size_t i = end;
    while (i > 0 && path[i - 1] != '.' && path[i - 1] != '/') --i;
    if (i == 0 || path[i - 1] == '/') return path.substr(i, end - i);
    // Stopped at the last "."; the name is what lies before it, back to the
    // previous "/" or the start.
    end = i - 1;
    i = end;
    while (i > 0 && path[i - 1] != '/') --i;
    return path.substr(i, end - i);
}

std::string folderfrompath(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

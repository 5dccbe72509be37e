#include "codecs/tiff_memory.h"

#include <algorithm>
#include <cstring>

#include "tools/checked.h"

namespace {

// The largest position of a file written (a classic TIFF file's limit).
constexpr uint64_t kTiffLargestWritten = 0xFFFFFFFFu;

tmsize_t tiffMemoryRead(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* f = static_cast<TiffMemoryFile*>(handle);
    const std::span<const uint8_t> bytes = f->Writing ? std::span<const uint8_t>(f->Written) : f->Source;
    if (size <= 0 || f->Position >= bytes.size()) return 0;
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(size), bytes.size() - f->Position);
    std::memcpy(buffer, bytes.data() + f->Position, static_cast<size_t>(n));
    f->Position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t tiffMemoryWrite(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* f = static_cast<TiffMemoryFile*>(handle);
    if (!f->Writing || size < 0) return -1;
    const auto end = checkedsum(static_cast<int64_t>(f->Position), size, kTiffLargestWritten);
    if (!end) {
        f->Failed = true;
        return -1;
    }
    try {
        if (*end > f->Written.size()) f->Written.resize(static_cast<size_t>(*end));
    } catch (...) {
        f->Failed = true;
        return -1;
    }
    if (size > 0) std::memcpy(f->Written.data() + f->Position, buffer, static_cast<size_t>(size));
    f->Position = *end;
    return size;
}

toff_t tiffMemorySize(thandle_t handle)
{
    const auto* f = static_cast<TiffMemoryFile*>(handle);
    return f->Writing ? f->Written.size() : f->Source.size();
}

// A file read is never left: a seek past its end stops at the end (reads
// there give nothing). A file written may be sought past its end up to the
// 4 GiB limit; the gap is filled with zeros by the next write.
toff_t tiffMemorySeek(thandle_t handle, toff_t offset, int whence)
{
    auto* f = static_cast<TiffMemoryFile*>(handle);
    const uint64_t size = tiffMemorySize(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR) base = f->Position;
    if (whence == SEEK_END) base = size;
    const auto target = checkedsum(static_cast<int64_t>(base), static_cast<int64_t>(offset & 0x7FFFFFFFFFFFFFFFull));
    if (!f->Writing) {
        f->Position = target && *target <= size ? *target : size;
        return f->Position;
    }
    if (!target || *target > kTiffLargestWritten) return static_cast<toff_t>(-1);
    f->Position = *target;
    return f->Position;
}

int tiffMemoryClose(thandle_t) { return 0; }

// A file read is in memory already: libtiff reads uncompressed strips
// straight from it instead of copying them. A file written is not mapped.
int tiffMemoryMap(thandle_t handle, void** base, toff_t* size)
{
    auto* f = static_cast<TiffMemoryFile*>(handle);
    if (f->Writing) return 0;
    *base = const_cast<uint8_t*>(f->Source.data());
    *size = f->Source.size();
    return 1;
}

void tiffMemoryUnmap(thandle_t, void*, toff_t) {}

// Returning 1 keeps libtiff from passing the message on to its process-wide
// handlers.
int tiffMemoryQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

TIFF* tiffMemoryOpen(TiffMemoryFile& file, const char* mode, tmsize_t largest)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return nullptr;
    if (largest > 0) TIFFOpenOptionsSetMaxSingleMemAlloc(options, largest);
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffMemoryQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffMemoryQuiet, nullptr);
    TIFF* tif = TIFFClientOpenExt("picture", mode, &file, tiffMemoryRead, tiffMemoryWrite, tiffMemorySeek,
                                  tiffMemoryClose, tiffMemorySize, tiffMemoryMap, tiffMemoryUnmap, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

}  // namespace

TIFF* tiffopenmemoryread(TiffMemoryFile& file, tmsize_t largest)
{
    file.Writing = false;
    file.Position = 0;
    return tiffMemoryOpen(file, "r", largest);
}

TIFF* tiffopenmemorywrite(TiffMemoryFile& file)
{
    file.Writing = true;
    file.Position = 0;
    file.Written.clear();
    return tiffMemoryOpen(file, "w", 0);
}

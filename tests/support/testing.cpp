/*
 * Gathers independent helpers for tests: resetting the runtime, finding and reading fixtures,
 * building graphic and PNG bytes, making temporary folders and comparing results. Most keep no
 * state; the temporary folders are listed in a shared vector, which an exit handler walks to
 * delete them. A file that cannot be opened or a folder that cannot be made shows as an empty
 * result.
 */
#include "support/testing.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "events/queues.h"
#include "windows/lifecycle.h"
#include "windows/memory.h"

void t_ResetRuntimeForTesting()
{
    t_ResetWindowMemory();
    t_QueueReset(t_EventQueue);
    t_QueueReset(t_MouseEventQueue);
    t_QueueReset(t_MenuEventQueue);
    t_QueueReset(t_FileEventQueue);
}

std::string resourcePath(const std::string& name) { return std::string(KP_RESOURCES_DIR) + "/" + name; }

std::string testDataPath(const std::string& relative) { return std::string(KP_TEST_DATA) + "/" + relative; }

ByteArray readTestData(const std::string& relative)
{
    std::ifstream in(testDataPath(relative), std::ios::binary);
    if (!in) return {};
    return ByteArray(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ByteArray graphicFileHeader(uint8_t headerSize, uint8_t format, uint32_t size, uint16_t width, uint16_t height)
{
    ByteArray b = {headerSize,
                   'k',
                   'p',
                   'g',
                   'r',
                   format,
                   static_cast<uint8_t>(size >> 24),
                   static_cast<uint8_t>(size >> 16),
                   static_cast<uint8_t>(size >> 8),
                   static_cast<uint8_t>(size),
                   static_cast<uint8_t>(width >> 8),
                   static_cast<uint8_t>(width),
                   static_cast<uint8_t>(height >> 8),
                   static_cast<uint8_t>(height),
                   0x11,
                   0};
    // Only ever grows the array: 20 gives four zeros more, while 10 keeps all 16 bytes and still
    // writes 10 as the size byte.
    if (headerSize > b.size()) b.resize(headerSize, 0);
    return b;
}

ByteArray pngChunk(const char* type, const ByteArray& data)
{
    // The length field counts the data alone, so 13 bytes of data make a chunk of 25. The type
    // must have at least 4 characters.
    const auto size = static_cast<uint32_t>(data.size());
    ByteArray c;
    c.reserve(12 + data.size());
    for (int shift = 24; shift >= 0; shift -= 8) c.push_back(static_cast<uint8_t>(size >> shift));
    for (int i = 0; i < 4; ++i) c.push_back(static_cast<uint8_t>(type[i]));
    c.insert(c.end(), data.begin(), data.end());
    // The CRC covers the type and the data (bitwise CRC-32, polynomial
    // 0xEDB88320, as the PNG format defines it).
    uint32_t crc = 0xFFFFFFFFu;
    // Starts at 4 to leave out the length field.
    for (size_t i = 4; i < c.size(); ++i) {
        crc ^= c[i];
        // The subtraction gives a mask of all ones when the low bit is set and zero otherwise, so
        // the polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    c.insert(c.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
    return c;
}

ByteArray pngWithChunksAfterHeader(const ByteArray& png, const ByteArray& chunks)
{
    // Signature (8 bytes) and the IHDR chunk (25 bytes).
    constexpr size_t kAfterHeader = 33;
    // A file too short to hold both parts comes back unchanged, without the chunks.
    if (png.size() < kAfterHeader) return png;
    ByteArray out(png.begin(), png.begin() + kAfterHeader);
    out.insert(out.end(), chunks.begin(), chunks.end());
    out.insert(out.end(), png.begin() + kAfterHeader, png.end());
    return out;
}

namespace {
// Held while makeTempFolder tests and extends the list, so that calls from several threads
// register the exit handler once.
std::mutex tempMutex;
std::vector<std::string>& tempFolders()
{
    static std::vector<std::string> folders;
    return folders;
}
void removeTempFolders()
{
    // With an error code, remove_all reports a failed deletion without throwing, and the loop goes
    // on to the next folder.
    std::error_code ec;
    for (const auto& f : tempFolders()) std::filesystem::remove_all(f, ec);
}
}  // namespace

std::string makeTempFolder()
{
    std::lock_guard<std::mutex> lock(tempMutex);
    std::string pattern = (std::filesystem::temp_directory_path() / "kptest-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer that ends in a
    // null byte.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* made = mkdtemp(buf.data());
    if (made == nullptr) return {};
    // The call to tempFolders builds the vector before the handler is registered. Exit runs in
    // reverse order, so the handler still finds the list alive.
    if (tempFolders().empty()) std::atexit(removeTempFolders);
    tempFolders().emplace_back(made);
    return made;
}

bool containsLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

int largestdifference(const PlatformPicture& a, const PlatformPicture& b)
{
    // 999 lies above 255, the largest real difference, so a test against any tolerance up to 255
    // fails on a size mismatch.
    if (a.Width != b.Width || a.Height != b.Height || a.Pixels.size() != b.Pixels.size()) return 999;
    int largest = 0;
    for (size_t i = 0; i < a.Pixels.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            // The casts to int come before the subtraction, which would wrap around in unsigned
            // arithmetic. Pixels 0x00102030 and 0x00102530 differ by 5, from 0x20 against 0x25.
            const int d = std::abs(static_cast<int>((a.Pixels[i] >> shift) & 255) -
                                   static_cast<int>((b.Pixels[i] >> shift) & 255));
            largest = std::max(largest, d);
        }
    }
    return largest;
}

#include "support/testing.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

std::string testDataPath(const std::string& relative)
{
    return std::string(KP_TEST_DATA) + "/" + relative;
}

ByteArray readTestData(const std::string& relative)
{
    std::ifstream in(testDataPath(relative), std::ios::binary);
    if (!in) return {};
    return ByteArray(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ByteArray graphicFileHeader(uint8_t headerSize, uint8_t format, uint32_t size, uint16_t width, uint16_t height)
{
    ByteArray b = {headerSize, 'k', 'p', 'g', 'r', format,
                   static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16),
                   static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size),
                   static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width),
                   static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height), 0x11, 0};
    if (headerSize > b.size()) b.resize(headerSize, 0);
    return b;
}

namespace {
std::mutex tempMutex;
std::vector<std::string>& tempFolders()
{
    static std::vector<std::string> folders;
    return folders;
}
void removeTempFolders()
{
    std::error_code ec;
    for (const auto& f : tempFolders()) std::filesystem::remove_all(f, ec);
}
}  // namespace

std::string makeTempFolder()
{
    std::lock_guard<std::mutex> lock(tempMutex);
    std::string pattern = (std::filesystem::temp_directory_path() / "kptest-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* made = mkdtemp(buf.data());
    if (made == nullptr) return {};
    if (tempFolders().empty()) std::atexit(removeTempFolders);
    tempFolders().emplace_back(made);
    return made;
}

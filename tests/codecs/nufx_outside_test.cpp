// The archive reader against an outside one: NuLib2 (Debian's nulib2)
// extracts the shared test archives, and every record we list must be a
// file it wrote, with the same type, aux type and bytes. Skipped where
// nulib2 is not installed (scripts/install-deps.sh installs it).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <unistd.h>

#include "codecs/nufx.h"
#include "support/testing.h"

namespace {

ByteArray fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return ByteArray(std::istreambuf_iterator<char>(in), {});
}

// What NuLib2 extracts with -e: a file NAME#TTAAAA (type, aux type in
// hexadecimal) for each data fork, NAME#TTAAAAi for a disk image and
// NAME#TTAAAAr for a resource fork; by type and aux type, each with the
// bytes of every file of that kind.
std::multimap<std::string, ByteArray> nulib2Extracts(const std::string& archive)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("nufx-outside-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string command = "cd '" + folder.string() + "' && nulib2 -xe '" + archive + "' >/dev/null 2>&1";
    std::multimap<std::string, ByteArray> files;
    if (std::system(command.c_str()) == 0) {
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            const size_t hash = name.rfind('#');
            if (hash == std::string::npos || name.size() < hash + 7) continue;
            const std::string kind = name.substr(hash + 1);  // TTAAAA, then i or r
            if (kind.size() == 7 && kind[6] == 'r') continue;
            files.emplace(kind, fileBytes(e.path()));
        }
    }
    std::filesystem::remove_all(folder);
    return files;
}

std::string kindOf(const NufxRecord& r)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02x%04x%s", r.FileType, r.AuxType, r.IsDisk ? "i" : "");
    return text;
}

}  // namespace

TEST(NufxOutside, Nulib2ExtractsWhatWeListAndRead)
{
    if (std::system("command -v nulib2 >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "nulib2 is not installed";
    }
    for (const char* name : {"fileconv-test-files.sdk", "nufx-SIMPLE.DOS.SDK", "nufx-Samples.BXY"}) {
        SCOPED_TRACE(name);
        const std::string path = testDataPath(std::string("../../../shared/testdata/apple2/disks/") + name);
        const ByteArray archive = fileBytes(path);
        if (archive.empty()) GTEST_SKIP() << "shared test data missing";
        const NufxListing listing = nufxlist(archive);
        ASSERT_EQ(listing.Error, "");
        std::multimap<std::string, ByteArray> outside = nulib2Extracts(std::filesystem::absolute(path).string());
        ASSERT_EQ(outside.size(), listing.Records.size());
        for (size_t i = 0; i < listing.Records.size(); ++i) {
            const NufxRecord& r = listing.Records[i];
            SCOPED_TRACE(r.Path);
            const NufxData data = nufxextract(archive, i);
            ASSERT_EQ(data.Error, "");
            EXPECT_EQ(data.Bytes.size(), r.Length);
            const auto [from, to] = outside.equal_range(kindOf(r));
            auto same = from;
            while (same != to && same->second != data.Bytes) ++same;
            ASSERT_NE(same, to) << "nulib2 wrote no file of this kind with these bytes";
            outside.erase(same);
        }
    }
}

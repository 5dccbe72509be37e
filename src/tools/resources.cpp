#include "tools/resources.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// The folder holding the running executable, or an empty path when the
// system does not tell (no /proc).
std::filesystem::path executablefolder()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return exe.parent_path();
}

bool isfolder(const std::filesystem::path& p)
{
    std::error_code ec;
    return !p.empty() && std::filesystem::is_directory(p, ec);
}

}  // namespace

// The candidates, first match wins:
//  1. PICTOFRAME_RESOURCES, when set and not empty: lets tests, packagers
//     and users point at any folder without rebuilding.
//  2. <folder of the executable>/resources: the build tree, where the
//     configure step links the source resources beside the executables, so
//     a freshly built program finds the resources that belong to its source.
//  3. <folder of the executable>/../share/rasterbench: an installed program
//     (bin/ beside share/).
//  4. The source folder's resources, compiled in: the last resort for test
//     executables that live in sub-folders of the build tree.
std::string resourcefolder()
{
    if (const char* env = std::getenv("PICTOFRAME_RESOURCES"); env != nullptr && env[0] != '\0') {
        return std::string(env);
    }
    const std::filesystem::path exe = executablefolder();
    if (!exe.empty()) {
        if (isfolder(exe / "resources")) return (exe / "resources").string();
        const std::filesystem::path installed = exe / ".." / "share" / "rasterbench";
        if (isfolder(installed)) return installed.lexically_normal().string();
    }
    return std::string(KP_SOURCE_RESOURCES);
}

bool resourcenameissafe(const std::string& name)
{
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '/' || c == '\0') return false;
    }
    return true;
}

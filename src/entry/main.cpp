// The executable's entry, free of Qt: --help and --version print and end,
// convert and info run the command line's converter, --headless the batch
// mode; without any of them the desktop workbench is started by replacing
// this process with rasterbench-desktop (the Qt shell, src/desktop/shell/main.cpp).
//
// Why two executables: an executable that links Qt loads some seventy
// shared libraries (Qt's widgets, network, D-Bus, ICU, fonts, GL) before
// main runs, which costs tens of milliseconds of every start. A converter
// run over thousands of files pays that each time for nothing, since the
// converter, the batch mode and the core (with its picture readers) do
// without Qt.
//
// The entry lives in a layer of its own above the program and below the
// desktop, so that every build has it, the builds without the desktop (the
// sanitizer builds) as well: there the command line and the batch mode work
// as everywhere, and a start without arguments says that the workbench is
// not installed.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "entry/dispatch.h"

namespace {

// The folder of this executable, with its final "/"; empty when unknown.
std::string ExecutableFolder()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return "";
    return exe.parent_path().string() + "/";
}

// A companion file of the executable: beside it in the build tree, in
// ../libexec/rasterbench/ when installed. Empty when neither exists.
std::string Companion(const std::string& name)
{
    const std::string folder = ExecutableFolder();
    if (folder.empty()) return "";
    for (const std::string& path : {folder + name, folder + "../libexec/rasterbench/" + name}) {
        if (access(path.c_str(), F_OK) == 0) return path;
    }
    return "";
}

}  // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> status = RasterbenchRunWithoutDesktop(argc, argv)) return *status;
    const std::string desktop = Companion("rasterbench-desktop");
    if (desktop.empty()) {
        std::fputs("rasterbench: rasterbench-desktop, the desktop workbench, is not installed beside rasterbench\n",
                   stderr);
        return 1;
    }
    execv(desktop.c_str(), argv);
    std::fprintf(stderr, "rasterbench: %s cannot be started: %s\n", desktop.c_str(), std::strerror(errno));
    return 1;
}

// A save into a folder that may not be written leaves the old file as it
// was, also when the tests run as the superuser: permissions do not stop
// the superuser, so the save runs in a child process that has become an
// ordinary user first.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tools/files.h"
#include "tools/log.h"

namespace {

// The user and group "nobody" on Debian; any id without rights works.
constexpr uid_t kOrdinaryUser = 65534;
constexpr gid_t kOrdinaryGroup = 65534;

// Runs the save in a child as an ordinary user. The child's exit status:
// 0 when setbinarytofile reported permission denied (13) with exactly its
// one log line, 1 for another result, 2 for other lines, 3 when the child
// could not give up its rights.
int saveAsOrdinaryUser(const std::string& path, const ByteArray& bytes)
{
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setresgid(kOrdinaryGroup, kOrdinaryGroup, kOrdinaryGroup) != 0 ||
             setresuid(kOrdinaryUser, kOrdinaryUser, kOrdinaryUser) != 0)) {
            _exit(3);
        }
        int64_t result;
        std::vector<std::string> lines;
        {
            LogCapture capture;
            result = setbinarytofile(path, bytes);
            lines = capture.lines();
        }
        if (result != 13) _exit(1);
        if (lines != std::vector<std::string>{"setbinarytofile: Error #13 Permission denied"}) _exit(2);
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(AtomicSave, ReadOnlyFolderKeepsTheOldFileForEveryUser)
{
    // Straight under /tmp, so that the ordinary user can reach the folder
    // (a test folder inside a private one could not be reached at all).
    char pattern[] = "/tmp/atomic_save.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string path = folder + "/alt.gr";
    ASSERT_EQ(setbinarytofile(path, {9, 9, 9}), 0);
    // The folder belongs to the user the save runs as, who may read it but
    // not write into it; the file may be read by everyone.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(folder.c_str(), kOrdinaryUser, kOrdinaryGroup), 0);
        ASSERT_EQ(chown(path.c_str(), kOrdinaryUser, kOrdinaryGroup), 0);
    }
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const int status = saveAsOrdinaryUser(path, ByteArray(5000, 1));
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(getbinaryfromfile(path), (ByteArray{9, 9, 9}));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"alt.gr"});
    std::filesystem::remove_all(folder);
}

}  // namespace

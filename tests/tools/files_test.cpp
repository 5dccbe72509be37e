/*
 * Tests whole-file reading and writing, the existence check and the splitting of paths, against
 * real files in temporary folders. Failures are checked from two sides: writes return the system's
 * error number, and a LogCapture holds the line logged for it, while failed reads give an empty
 * array and a log line. Many tests end by listing the folder, because a write goes through a
 * temporary file that must not stay behind, whether the write succeeds or fails. Error numbers and
 * texts are those of Linux.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "support/testing.h"
#include "tools/files.h"
#include "tools/log.h"

namespace fs = std::filesystem;

namespace {

// Sorts the names because a directory iterator gives them in no fixed order. Hidden entries are
// listed too, so a leftover temporary file would show up even if its name began with a dot.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Fills the array with a pattern that steps by 7 and wraps at 256, so neighbouring bytes differ
// and lost or shifted data is noticed.
ByteArray sampleBytes(size_t count)
{
    ByteArray b(count);
    for (size_t i = 0; i < count; ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
    return b;
}

}  // namespace

TEST(Files, RoundTripReplacesTheFile)
{
    std::string folder = makeTempFolder();
    std::string path = folder + "/bild.gr";
    LogCapture capture;
    ByteArray big = sampleBytes(300000);
    ASSERT_EQ(setbinarytofile(path, big), 0);
    EXPECT_EQ(getbinaryfromfile(path), big);
    ByteArray small{1, 2, 3};
    // Writing 3 bytes over 300000 shows that nothing of the longer file remains behind the new
    // end.
    ASSERT_EQ(setbinarytofile(path, small), 0);
    EXPECT_EQ(getbinaryfromfile(path), small);
    EXPECT_EQ(gettextfromfile(path), small);
    // An empty file reads as an empty array, without a log line.
    ASSERT_EQ(setbinarytofile(path, {}), 0);
    EXPECT_TRUE(getbinaryfromfile(path).empty());
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_TRUE(capture.lines().empty());
    // No temporary file is left beside it.
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"bild.gr"});
}

TEST(Files, ReadFailuresLogTheSystemError)
{
    std::string folder = makeTempFolder();
    struct Case {
        std::string path;
        std::string binaryLine;
        std::string textLine;
    };
    // The explicit length of 4 keeps the zero byte inside the last path. A C call would stop there
    // and look for "/a", giving error 2; the expected error 22 shows that such a path is refused
    // as a whole.
    const Case cases[] = {
        {folder + "/missing", "getbinaryfromfile: Error #2 No such file or directory",
         "gettextfromfile: Error #2 No such file or directory"},
        {"", "getbinaryfromfile: Error #2 No such file or directory",
         "gettextfromfile: Error #2 No such file or directory"},
        {folder, "getbinaryfromfile: Error #21 Is a directory", "gettextfromfile: Error #21 Is a directory"},
        {folder + std::string("/a\0b", 4), "getbinaryfromfile: Error #22 Invalid argument",
         "gettextfromfile: Error #22 Invalid argument"},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps its two lines apart from those of the others; they
        // come in the order of the two calls.
        LogCapture capture;
        EXPECT_TRUE(getbinaryfromfile(c.path).empty());
        EXPECT_TRUE(gettextfromfile(c.path).empty());
        EXPECT_EQ(capture.lines(), (std::vector<std::string>{c.binaryLine, c.textLine})) << c.path;
    }
}

// Pipes and devices are refused rather than read until they end (which
// they may never do) or, when writing, replaced by a plain file.
TEST(Files, SpecialFilesAreRefused)
{
    std::string folder = makeTempFolder();
    std::string pipe = folder + "/rohr";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    LogCapture capture;
    EXPECT_TRUE(getbinaryfromfile(pipe).empty());
    // This device never reports an end, so reading until the end would not return.
    EXPECT_TRUE(getbinaryfromfile("/dev/zero").empty());
    EXPECT_EQ(setbinarytofile(pipe, {1, 2}), 22);
    const std::string invalid = "Error #22 Invalid argument";
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"getbinaryfromfile: " + invalid, "getbinaryfromfile: " + invalid,
                                        "setbinarytofile: " + invalid}));
    // lstat looks at the entry itself, which must still be the pipe and not a plain file put in
    // its place.
    struct stat info;
    ASSERT_EQ(lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"rohr"});
}

TEST(Files, ReadsFilesWithoutAReliableSize)
{
    // Special files report a size of 0; the reader goes on to the end.
    ByteArray version = getbinaryfromfile("/proc/self/status");
    // The content differs from run to run, so the test asks just for some bytes.
    EXPECT_GT(version.size(), 0u);
}

TEST(Files, WriteIntoMissingFolderFails)
{
    std::string folder = makeTempFolder();
    LogCapture capture;
    EXPECT_EQ(setbinarytofile(folder + "/nowhere/x.gr", {1, 2}), 2);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"setbinarytofile: Error #2 No such file or directory"});
    EXPECT_TRUE(namesIn(folder).empty());
}

TEST(Files, WriteOverAFolderFailsAndKeepsIt)
{
    std::string folder = makeTempFolder();
    fs::create_directory(folder + "/sub");
    LogCapture capture;
    EXPECT_EQ(setbinarytofile(folder + "/sub", {1}), 21);
    // The trailing slash leaves no file name after it, yet the answer is the same error 21 as for
    // the folder without it.
    EXPECT_EQ(setbinarytofile(folder + "/sub/", {1}), 21);
    EXPECT_EQ(setbinarytofile("", {1}), 2);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"setbinarytofile: Error #21 Is a directory",
                                                         "setbinarytofile: Error #21 Is a directory",
                                                         "setbinarytofile: Error #2 No such file or directory"}));
    EXPECT_EQ(fileexists(folder + "/sub"), 2);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"sub"});
}

// A write that fails halfway (here: the file size limit of the process is
// reached) leaves the old file exactly as it was and no temporary file.
TEST(Files, FailedWriteKeepsTheOldFile)
{
    std::string folder = makeTempFolder();
    std::string path = folder + "/alt.gr";
    ByteArray old = sampleBytes(100);
    ASSERT_EQ(setbinarytofile(path, old), 0);

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    // The limit lies between the 100 bytes of the old file and the 100000 of the new one, so the
    // write starts and then fails. Lowering just the soft limit lets the process raise it again
    // afterwards.
    limited.rlim_cur = 4096;
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with error 27, which the code under test can then report.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    int64_t result;
    std::vector<std::string> lines;
    {
        LogCapture capture;
        result = setbinarytofile(path, sampleBytes(100000));
        // The lines are copied out because the capture ends with this block, before the limit is
        // lifted and the results are compared.
        lines = capture.lines();
    }
    // Limit and signal handler go back before the expectations, so that a failing one cannot leave
    // the small limit in force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, 27);
    EXPECT_EQ(lines, std::vector<std::string>{"setbinarytofile: Error #27 File too large"});
    EXPECT_EQ(getbinaryfromfile(path), old);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"alt.gr"});
}

TEST(Files, ReadOnlyFolderKeepsTheOldFile)
{
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
    std::string folder = makeTempFolder();
    std::string path = folder + "/alt.gr";
    ASSERT_EQ(setbinarytofile(path, {9, 9}), 0);
    // The file itself stays writable; what is taken away is the right to create or rename entries
    // in its folder, which replacing it needs.
    chmod(folder.c_str(), 0555);
    LogCapture capture;
    EXPECT_EQ(setbinarytofile(path, {1, 2, 3}), 13);
    // Write permission returns before the checks, since without it the folder's contents could not
    // be deleted.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"setbinarytofile: Error #13 Permission denied"});
    EXPECT_EQ(getbinaryfromfile(path), (ByteArray{9, 9}));
}

TEST(Files, ReplaceKeepsModeAndSymbolicLinks)
{
    std::string folder = makeTempFolder();
    std::string path = folder + "/echt.gr";
    ASSERT_EQ(setbinarytofile(path, {1}), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(setbinarytofile(path, {2}), 0);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions. 0640 was set by hand, so
    // finding it again shows that the second write carried the old file's mode over.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    std::string link = folder + "/verweis.gr";
    // The target is relative, so it is resolved from the folder of the link and not from the
    // working directory.
    fs::create_symlink("echt.gr", link);
    ASSERT_EQ(setbinarytofile(link, {3, 4}), 0);
    // Renaming a new file onto the link would have replaced it and left echt.gr with its old byte.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(getbinaryfromfile(path), (ByteArray{3, 4}));
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"echt.gr", "verweis.gr"}));
}

TEST(Files, LongFileNamesStillWrite)
{
    // The temporary name is cut, so a name near the 255-byte limit works.
    std::string folder = makeTempFolder();
    // 250 bytes leave room for 5 more, so a temporary name made by adding a longer ending to the
    // full name would be refused.
    std::string path = folder + "/" + std::string(250, 'n');
    ASSERT_EQ(setbinarytofile(path, {5, 6}), 0);
    EXPECT_EQ(getbinaryfromfile(path), (ByteArray{5, 6}));
    EXPECT_EQ(namesIn(folder).size(), 1u);
}

TEST(Files, FileExists)
{
    std::string folder = makeTempFolder();
    ASSERT_EQ(setbinarytofile(folder + "/f", {1}), 0);
    // The answers are -1 for an empty path, 0 for nothing there, 1 for a file and 2 for a folder.
    EXPECT_EQ(fileexists(""), -1);
    EXPECT_EQ(fileexists(folder + "/none"), 0);
    EXPECT_EQ(fileexists(folder + "/f"), 1);
    EXPECT_EQ(fileexists(folder), 2);
    // Cut at its zero byte this path would name the existing file f, so 0 shows that the whole
    // string counts.
    EXPECT_EQ(fileexists(folder + std::string("/f\0x", 4)), 0);
}

TEST(Paths, SplitIntoFolderNameAndExtension)
{
    struct Case {
        std::string path, name, stem, folder;
    };
    // The folder keeps its final slash, so folder and name joined give the path back. The
    // extension starts at the last dot of the name, even when that is its first character: ".x"
    // has an empty stem. A dot in a folder, as in "/x.y/z", does not count.
    const Case cases[] = {
        {"/a/b.c.d", "b.c.d", "b.c", "/a/"},
        {"/a/b", "b", "b", "/a/"},
        {"/a/.x", ".x", "", "/a/"},
        {"/a/", "", "", "/a/"},
        {"bild.gr", "bild.gr", "bild", ""},
        {"bild", "bild", "bild", ""},
        {".profile", ".profile", "", ""},
        {"", "", "", ""},
        {"/", "", "", "/"},
        {"/x.y/z", "z", "z", "/x.y/"},
        {"/Bilder/Gr\u00FC\u00DFe.gr", "Gr\u00FC\u00DFe.gr", "Gr\u00FC\u00DFe", "/Bilder/"},
        {"a.", "a.", "a", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filenamefrompath(c.path), c.name) << c.path;
        EXPECT_EQ(filenamewithoutextension(c.path), c.stem) << c.path;
        EXPECT_EQ(folderfrompath(c.path), c.folder) << c.path;
    }
}

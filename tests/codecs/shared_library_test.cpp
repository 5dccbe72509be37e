// Libraries opened on first use: a library that is missing or lacks a
// function is reported once in the log and read as absent, never a crash;
// a library that is there is opened once and its functions found.

#include <gtest/gtest.h>

#include <string>

#include "codecs/shared_library.h"
#include "tools/log.h"

namespace {

TEST(SharedLibrary, AMissingLibraryIsReportedOnceAndReadAsAbsent)
{
    LogCapture log;
    EXPECT_EQ(openlibraryonce("libkp-no-such-library.so.0"), nullptr);
    EXPECT_EQ(openlibraryonce("libkp-no-such-library.so.0"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("openlibraryonce: libkp-no-such-library.so.0 could not be opened: ", 0), 0u)
        << log.lines()[0];
    EXPECT_EQ(libraryfunction(nullptr, "libkp-no-such-library.so.0", "anything"), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(SharedLibrary, APresentLibraryIsOpenedOnceAndAMissingFunctionNamed)
{
    LogCapture log;
    void* zlib = openlibraryonce("libz.so.1");
    ASSERT_NE(zlib, nullptr);
    EXPECT_EQ(openlibraryonce("libz.so.1"), zlib);
    EXPECT_NE(libraryfunction(zlib, "libz.so.1", "zlibVersion"), nullptr);
    EXPECT_EQ(libraryfunction(zlib, "libz.so.1", "kp_no_such_function"), nullptr);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"libraryfunction: libz.so.1 has no kp_no_such_function."});
}

}  // namespace

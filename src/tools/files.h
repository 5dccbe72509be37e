#pragma once
// Whole-file reading and writing, and path splitting.
//
// Failures are logged as one line: the operation's name, ": Error #", the
// system's error number, a blank and the system's description of it, e.g.
// "getbinaryfromfile: Error #2 No such file or directory".

#include <cstdint>
#include <span>
#include <string>

#include "tools/bytes.h"

// The whole file; an empty array on any error (missing file, no permission,
// a folder, a path with a zero byte), after logging the error. Only regular
// files are read: a device or a pipe, which may never end, gives error 22
// (EINVAL). An empty file
// gives an empty array without a log line.
ByteArray getbinaryfromfile(const std::string& path);

// The same reader, logging with the prefix "gettextfromfile"; the bytes are
// not converted in any way.
ByteArray gettextfromfile(const std::string& path);

// Replaces the file at path by the bytes: 0 on success, otherwise the
// system's error number, after logging the error. The bytes go to a
// temporary file in the same folder, which is flushed to the disk and then
// renamed over the old file, so a failed or interrupted write leaves the old
// file as it was; the temporary file is removed on failure. A replaced file
// keeps its permission bits; a symbolic link at path stays a link and the
// file it points to is replaced.
int64_t setbinarytofile(const std::string& path, const ByteArray& bytes);
// The same for a file made of several parts written one after the other
// (a header and the pixels it describes), so that a large file need not be
// put together in memory first; logs as setbinarytofile.
int64_t setbinarypartstofile(const std::string& path, std::span<const std::span<const uint8_t>> parts);

// -1 for an empty path, 0 if nothing exists there, 1 for a file, 2 for a
// folder (symbolic links are followed).
int64_t fileexists(const std::string& path);

// The text after the last "/"; the whole path if it has none.
std::string filenamefrompath(const std::string& path);

// The extension of the path's file name, ASCII letters lower-cased, without
// its dot; empty when the name has none (a leading dot alone, as in
// ".profile", is no extension).
std::string extensionfrompath(const std::string& path);

// The last path component without its last extension: /a/b.c.d gives b.c,
// /a/b gives b, /a/.x gives "", a path ending in "/" gives "".
std::string filenamewithoutextension(const std::string& path);

// The path up to and including the last "/"; "" if it has none.
std::string folderfrompath(const std::string& path);

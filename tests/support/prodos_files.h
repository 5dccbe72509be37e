#pragma once
// Real files out of the disk images of the shared test data, for the tests
// that take them: read through the workbench's own readers (codecs/nufx,
// codecs/prodos), so that the tests and the program read disks alike.

#include <string>

#include "tools/bytes.h"

// The data fork of the file at `path` ("FOLDER/NAME", names as the volume
// stores them) of a ProDOS volume image in block order, or an empty array
// when there is none or it cannot be read.
ByteArray prodostestfile(const ByteArray& volume, const std::string& path);

// The 800 KB ProDOS volume inside the shared test archive
// fileconv-test-files.sdk (its pictures, fonts and documents), or an empty
// array when the shared test data are missing.
const ByteArray& sharedtestvolume();

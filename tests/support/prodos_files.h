#pragma once
// Reads one file out of a ProDOS volume image in block order, for tests
// that take real files from the disk images of the shared test data.
// Trusts the image (test data only): seedling, sapling and tree files,
// sparse blocks as zeros, folders by name.

#include <string>

#include "tools/bytes.h"

// The data fork of the file at `path` ("FOLDER/NAME", names as the volume
// stores them), or an empty array when there is none.
ByteArray prodostestfile(const ByteArray& volume, const std::string& path);

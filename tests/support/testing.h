#pragma once
// Small helpers shared by the tests: where fixtures lie, and reading them.

#include <string>

#include "tools/bytes.h"

// Absolute path of a file under tests/data (e.g. "external/apple2/BARS.HR").
std::string testDataPath(const std::string& relative);
// The whole file under tests/data, or an empty array if it cannot be read.
ByteArray readTestData(const std::string& relative);
// A fresh, empty folder for one test's files; removed again at process exit.
std::string makeTempFolder();

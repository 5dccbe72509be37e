#pragma once
// Small helpers shared by the tests: where fixtures lie, and reading them.

#include <cstdint>
#include <string>
#include <vector>

#include "seam/platform.h"
#include "tools/bytes.h"

// Brings the whole runtime back to the state before t_InitMemory: the
// memory and windows as t_ResetWindowMemory leaves them, the event queues
// and current events empty. Only between tests that run one after another
// in one process; never while a program runs.
void t_ResetRuntimeForTesting();

// Absolute path of a file under tests/data (e.g. "external/apple2/BARS.HR").
std::string testDataPath(const std::string& relative);
// Absolute path of a file in the resources folder (e.g. "interface.json").
std::string resourcePath(const std::string& name);
// The whole file under tests/data, or an empty array if it cannot be read.
ByteArray readTestData(const std::string& relative);
// A fresh, empty folder for one test's files; removed again at process exit.
std::string makeTempFolder();
// A graphic file header: size byte, "kpgr", format, Size, Width, Height
// (big-endian), scale nibbles 0x11 and the reserved byte, then zeros up to
// headerSize bytes (a headerSize below 16 still gives all 16 bytes).
ByteArray graphicFileHeader(uint8_t headerSize, uint8_t format, uint32_t size, uint16_t width, uint16_t height);
// One PNG chunk: length, type, data and its CRC.
ByteArray pngChunk(const char* type, const ByteArray& data);
// The PNG file with the given chunks put right after its header chunk, so
// they come before the palette and the pixels as colour chunks must.
ByteArray pngWithChunksAfterHeader(const ByteArray& png, const ByteArray& chunks);
// Whether one of the lines is exactly the given line.
bool containsLine(const std::vector<std::string>& lines, const std::string& line);
// The largest difference of one 8-bit component between two pictures, or
// 999 when their sizes differ.
int largestdifference(const PlatformPicture& a, const PlatformPicture& b);

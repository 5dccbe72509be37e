#pragma once
// The layout of an Apple II hi-res screen bank in memory, shared by the
// readers and writers of screen pictures and by the composite monitor.

#include <cstddef>
#include <cstdint>

// Offset of screen row y (0..191) in the 8192 bytes of a bank: the screen
// interleaves groups of eight rows in 1 KiB steps, eight groups in 128-byte
// steps and the three thirds in 40-byte steps. The 8 bytes after each run of
// 120 are the screen holes.
inline size_t g_Apple2RowOffset(int64_t y)
{
    return static_cast<size_t>((y % 8) * 0x400 + ((y / 8) % 8) * 0x80 + (y / 64) * 0x28);
}

#pragma once
// The memory budget: the most bytes one step of the program may need, where
// a step is decoding a picture, removing the compression layers of a
// graphic, or converting or transforming the graphics. Each step works out
// what it needs from the sizes it knows before it starts (a picture's
// header, a graphic's width and height) and is refused when that is more
// than the budget, before anything large is allocated; so a small file
// whose header promises a huge picture costs nothing.
//
// The budget is one process-wide value (an atomic, readable and settable
// from any thread). It starts as the environment variable
// RASTERBENCH_MEMORY says, or else follows the machine: half of its
// physical memory, at least 256 MiB and at most 8 GiB. Half, because the
// desktop and other programs need the rest, and because several converters
// run side by side in a batch; at most 8 GiB, because the largest picture
// the import takes (268,435,456 pixels) needs less than that in every step.

#include <cstdint>
#include <optional>
#include <string>

// The budget in bytes.
int64_t memorybudget();
// Sets the budget; a value of 0 or less gives back the starting value.
void setmemorybudget(int64_t bytes);
// The starting value: RASTERBENCH_MEMORY when it holds a size that
// parsememorysize reads, otherwise the machine's share described above.
int64_t defaultmemorybudget();
// The machine's share alone: half the physical memory within 256 MiB and
// 8 GiB (8 GiB when the memory cannot be found out).
int64_t machinememorybudget();

// A size as a user writes it: a whole number of bytes, or a number followed
// by K, M or G (binary units, 1024, 1024^2, 1024^3; upper or lower case,
// an optional "B" or "iB" after it, e.g. "512M", "2G", "1500MiB").
// Nothing for anything else, for 0 and for sizes above 2^62.
std::optional<int64_t> parsememorysize(const std::string& text);

// True when a step that needs bytes (negative: a size that overflowed)
// fits the budget. A step that does not fit is noted for the calling
// thread, so that the program can say afterwards what it would have needed.
bool memorybudgetfits(int64_t bytes);
// The bytes of the last step this thread was refused since the last call
// (INT64_MAX for a size that overflowed); 0 when none was refused. Taking
// it clears it.
int64_t takememorybudgetrefusal();

#pragma once
// PackBits (Apple's run-length coding, also the Amiga's ByteRun1) read from
// a stream into a row at a time.

#include <cstddef>
#include <cstdint>
#include <span>

// Unpacks from in, starting at at, until out holds length bytes. A count
// byte n is followed by n + 1 bytes taken as they are (n 0 to 127), or by
// one byte repeated 1 - n times (n -1 to -127); -128 is skipped. A run that
// reaches past the row's end is cut at it when crossing is allowed
// (the rest of the run is lost, as the usual readers do), and is an error
// otherwise. Moves at past what was read; false when the input ends
// before the row is full or a run crosses the row's end unallowed.
bool unpackbitsrow(std::span<const uint8_t> in, size_t& at, uint8_t* out, size_t length, bool crossing);

#pragma once
// Small helpers for reading and writing single pixels in memory:
//
//   - packed monochrome rows: pixel x is bit 7 - (x mod 8) of byte x / 8
//     (the leftmost pixel in the most significant bit);
//   - packed 16-colour rows: pixel x is the high nibble of byte x / 2 when x
//     is even and the low nibble when x is odd;
//   - multi-byte values stored big-endian (most significant byte first), as
//     16-, 24- and 32-bit pixels and colour words are stored.
//
// The callers check the bounds: x must lie inside the row the pointer
// points to, and the pointers must have room for 2, 3 or 4 bytes.

#include <cstddef>
#include <cstdint>

// Packed monochrome: true when pixel x of the row is set.
inline bool getpackedbit(const uint8_t* row, size_t x) { return ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0; }

// Packed monochrome: sets (on) or clears pixel x of the row.
inline void setpackedbit(uint8_t* row, size_t x, bool on)
{
    const uint8_t mask = uint8_t(0x80u >> (x & 7));
    if (on) {
        row[x >> 3] = uint8_t(row[x >> 3] | mask);
    } else {
        row[x >> 3] = uint8_t(row[x >> 3] & ~mask);
    }
}

// Packed 16 colours: the colour index (0 to 15) of pixel x of the row.
inline uint8_t getpackednibble(const uint8_t* row, size_t x)
{
    const uint8_t b = row[x >> 1];
    return (x & 1) ? uint8_t(b & 0x0F) : uint8_t(b >> 4);
}

// Packed 16 colours: writes the low four bits of value as pixel x of the row,
// leaving the other nibble of the byte alone.
inline void setpackednibble(uint8_t* row, size_t x, uint8_t value)
{
    uint8_t& b = row[x >> 1];
    if (x & 1) {
        b = uint8_t((b & 0xF0) | (value & 0x0F));
    } else {
        b = uint8_t((b & 0x0F) | ((value & 0x0F) << 4));
    }
}

// Big-endian loads.
inline uint32_t loadbe16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
inline uint32_t loadbe24(const uint8_t* p) { return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]; }
inline uint32_t loadbe32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Little-endian loads.
inline uint32_t loadle16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
inline uint32_t loadle32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Big-endian stores of the low 16, 24 or 32 bits of value.
inline void storebe16(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value >> 8);
    p[1] = uint8_t(value);
}
inline void storebe24(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value >> 16);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value);
}
inline void storebe32(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

#pragma once
// The emulated memory: one flat array of 16,777,231 bytes (the address range
// 0x000000 ... 0xFFFFFF plus 15 further bytes), created once by t_InitMemory
// with every byte 255. Windows take their video and text-video blocks from
// the top downwards; the program may use everything at or below
// t_param_highmemory.
//
// Sharing. The array is allocated once at full size and never grows, shrinks
// or moves. The program thread writes it, the main thread reads it while it
// renders; a reader may see a picture that is being changed, which is by
// design. To keep that well defined, every access that can meet another
// thread goes through the relaxed atomic helpers below (t_MemoryLoad*,
// t_MemoryStore*): on the machines we build for they compile to plain moves.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// The highest address of the memory map.
inline constexpr int64_t t_param_topMemory = 0xFFFFFF;
// Bytes of the emulated memory.
inline constexpr int64_t t_MemorySize = 0x100000F;
// Addresses 0 ... 0xFFFF are never given to windows.
inline constexpr int64_t t_MemoryReserve = 0x10000;
// Block starts are rounded down with this mask (it also clears bit 11, so a
// block may be up to 3 K longer than requested).
inline constexpr uint32_t t_BlockMask = 0xFFFFF400u;

// The highest address that the program may use; every window block lies
// above it. 0xFFFFFF after t_InitMemory; changed only by t_InitWindow.
extern std::atomic<int64_t> t_param_highmemory;

// The start, the wait for it and the reset are the lifecycle unit's
// (windows/lifecycle.h). True once t_InitMemory has finished (acquire ordering): only then may the
// memory and the window table be touched.
bool t_IsReady();
// True once t_InitMemory has begun.
bool t_MemoryStarted();

// The base of the emulated memory (t_MemorySize bytes); null before
// t_InitMemory has created it.
uint8_t* t_MemoryBase();

// Relaxed atomic access to single bytes of the memory. The address must lie
// in 0 ... t_MemorySize - 1 and the memory must exist.
inline uint8_t t_MemoryLoad(int64_t address)
{
    return std::atomic_ref<uint8_t>(t_MemoryBase()[address]).load(std::memory_order_relaxed);
}
inline void t_MemoryStore(int64_t address, uint8_t value)
{
    std::atomic_ref<uint8_t>(t_MemoryBase()[address]).store(value, std::memory_order_relaxed);
}
// Copies count bytes out of / into the memory with relaxed atomic accesses
// (in whole aligned words where possible). The range must lie inside.
void t_MemoryRead(int64_t address, uint8_t* destination, size_t count);
void t_MemoryWrite(int64_t address, const uint8_t* source, size_t count);
void t_MemoryFill(int64_t address, uint8_t value, size_t count);

// The steps of the lifecycle unit (windows/lifecycle.h), which alone
// calls them. Marks the memory as started; false when it was started
// before.
bool t_MarkMemoryStarted();
// Creates the memory on first use and fills every byte with 255.
void t_FillMemory();
// Sets or clears readiness (release ordering).
void t_SetMemoryReady(bool ready);
// Clears the started mark (release ordering).
void t_ClearMemoryStarted();

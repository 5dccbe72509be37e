#pragma once
// Apple IIgs super hi-res pictures: the 32 KiB screen (ProDOS $C1/$0000),
// the same screen packed with PackBytes ($C0/$0001), the 3200-colour screen
// with a palette per line ($C1/$0002) and the Apple Preferred Format
// ($C0/$0002). Screens have 200 lines of 320 pixels (16 colours of the
// line's palette) or 640 pixels (4 colours each); colours are 4 bits per
// channel.
//
// Readers of our own: Debian packages no library for these formats.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "seam/platform.h"
#include "tools/bytes.h"

// A decoded picture and whether its lines are 640 pixels wide (each pixel
// half as wide as a 320-mode pixel). A screen that mixes both modes comes
// out 640 pixels wide with the 320-mode lines' pixels doubled.
struct SuperHiresPicture {
    PlatformPicture Picture;
    bool Mode640 = false;
};

// Undoes Apple's PackBytes on `packed` until `expected` bytes come out or
// the input ends: a flag byte's top two bits say what its low six bits
// (count - 1) count: 0 literal bytes, 1 repeats of one byte, 2 repeats of
// four bytes, 3 repeats of one byte four times. Sets consumed to the bytes
// read; the output is shorter than expected when the input ran out.
ByteArray unpackbytes(std::span<const uint8_t> packed, size_t expected, size_t& consumed);

// Signature tests: the exact lengths of the unpacked screens (32768 and
// 38400 bytes), a file that unpacks to exactly one screen with nothing
// left over, and a block structure whose blocks fill the file and hold a
// MAIN block.
bool issuperhiresscreen(const ByteArray& bytes);
bool issuperhires3200(const ByteArray& bytes);
bool issuperhirespacked(const ByteArray& bytes);
bool isapplepreferredformat(const ByteArray& bytes);

// The readers; nothing for bytes that fail their signature or are damaged.
std::optional<SuperHiresPicture> superhiresscreen(const ByteArray& bytes);
std::optional<SuperHiresPicture> superhires3200(const ByteArray& bytes);
std::optional<SuperHiresPicture> superhirespacked(const ByteArray& bytes);
std::optional<SuperHiresPicture> applepreferredformat(const ByteArray& bytes);

// Any of the four, tried in the order above; nothing when none reads it.
std::optional<SuperHiresPicture> superhirespicture(const ByteArray& bytes);

// The display zoom (horizontal, vertical) that shows a super hi-res picture
// with the shape its pixels had on the machine's 4 : 3 screen: 320 x 200
// at 4 x 5 and 640 x 200 at 2 x 5, both 1280 x 1000 on the screen as both
// modes filled the same screen. The exact factors (5 x 6 and 5 x 12) would
// make a 640-mode picture 3200 pixels wide; these are 4 % narrower than
// exact, closer than the 2 x 2 of the Apple II hi-res screens.
struct SuperHiresZoom {
    int64_t Width = 4, Height = 5;
};
SuperHiresZoom superhireszoom(bool mode640);

// The picture import's readers of the four formats (picture_formats.cpp).
std::optional<PlatformPicture> platformdecodesuperhiresscreen(const ByteArray& bytes);
std::optional<PlatformPicture> platformdecodesuperhires3200(const ByteArray& bytes);
std::optional<PlatformPicture> platformdecodesuperhirespacked(const ByteArray& bytes);
std::optional<PlatformPicture> platformdecodeapplepreferred(const ByteArray& bytes);

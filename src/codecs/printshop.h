#pragma once
// Print Shop clip art of the Apple II: 88 x 52 pixels, one bit a pixel
// from the top left, the leftmost pixel in a byte's high bit, 1 for ink.
// The monochrome picture is one such plane (572 bytes); Print Shop GS's
// colour picture three (yellow, magenta, cyan), whose bits together choose
// one of eight colours. The program printed and showed the pictures twice
// as wide and three times as high.
//
// The files carry no signature: what they are is told by their ProDOS
// type and aux type (or DOS 3.3 load address) and their length, which only
// a disk's catalog gives. A reader of our own: Debian has no library for
// these pictures.

#include <cstdint>
#include <optional>
#include <span>

#include "seam/platform.h"

constexpr int64_t kPrintShopWidth = 88;
constexpr int64_t kPrintShopHeight = 52;
constexpr size_t kPrintShopPlane = 572;  // 11 bytes a row

enum class PrintShopKind { None, Monochrome, Colour };

// What a catalog entry holds: a binary file (ProDOS BIN $06 or DOS 3.3 B)
// loading at $4800, $5800, $6800 or $7800 of 572 or 576 bytes, or a Print
// Shop GS file ($F8) with aux type $C313 (monochrome) or $C323 (colour),
// long enough for its planes.
PrintShopKind printshopkind(bool prodos, uint8_t fileType, uint32_t aux, uint64_t size);

// The picture, 88 x 52 opaque pixels; nothing when the bytes are too few
// for the kind. Bytes after the planes are ignored.
std::optional<PlatformPicture> printshoppicture(std::span<const uint8_t> bytes, PrintShopKind kind);

#pragma once
// The graphic record, its format codes and their display names.
//
// A format code is a base format (0..5) plus the codes of the layers applied
// to it: +10 packed, +20 run-length, +100 LZW. Layers are applied in the
// order packing, run-length, LZW and removed in reverse.

#include <cstdint>
#include <string>

#include "tools/bytes.h"

struct g_Graphic {
    int64_t HeaderSize = 16;  // header bytes in front of the pixel data in a file
    ByteArray Identifier;     // "kpgr"
    int64_t Format = 0;       // format code
    int64_t Size = 0;         // Width * Height pixels; layers leave it unchanged
    int64_t Width = 0;        // pixels per row
    int64_t Height = 0;       // rows
    int64_t ScaleWidth = 0;   // horizontal display zoom 1..15, 0 stands for 16
    int64_t ScaleHeight = 0;  // vertical display zoom, same encoding
    int64_t Reserved = 0;     // one meaningless byte in the file, carried along
    ByteArray Data;           // pixel data in the layout of Format
};

// The four bytes "kpgr", built once and shared.
const ByteArray& g_GraphicIdentifier();

// The empty graphic: HeaderSize 16, Identifier "kpgr", every integer 0,
// empty Data. Failed operations return it (or a near relative).
g_Graphic g_EmptyGraphic();

// Base formats.
constexpr int64_t g_FormatMonochrome = 0;
constexpr int64_t g_Format16Color = 1;
constexpr int64_t g_FormatGrey = 2;
constexpr int64_t g_FormatRGBColor = 3;
constexpr int64_t g_FormatAGrey = 4;
constexpr int64_t g_FormatARGBColor = 5;
// Packed (+10).
constexpr int64_t g_FormatPackedMonochrome = 10;
constexpr int64_t g_FormatPacked16Color = 11;
constexpr int64_t g_FormatPackedAGrey = 14;
constexpr int64_t g_FormatPackedARGBColor = 15;
// Run-length (+20).
constexpr int64_t g_FormatRLEMonochrome = 20;
constexpr int64_t g_FormatRLE16Color = 21;
constexpr int64_t g_FormatRLEGrey = 22;
constexpr int64_t g_FormatRLERGBColor = 23;
constexpr int64_t g_FormatRLEAGrey = 24;
constexpr int64_t g_FormatRLEARGBColor = 25;
constexpr int64_t g_FormatRLEPackedMonochrome = 30;
constexpr int64_t g_FormatRLEPacked16Color = 31;
constexpr int64_t g_FormatRLEPackedAGrey = 34;
constexpr int64_t g_FormatRLEPackedARGBColor = 35;
// LZW (+100).
constexpr int64_t g_FormatLZWMonochrome = 100;
constexpr int64_t g_FormatLZW16Color = 101;
constexpr int64_t g_FormatLZWGrey = 102;
constexpr int64_t g_FormatLZWRGBColor = 103;
constexpr int64_t g_FormatLZWAGrey = 104;
constexpr int64_t g_FormatLZWARGBColor = 105;
constexpr int64_t g_FormatLZWPackedMonochrome = 110;
constexpr int64_t g_FormatLZWPacked16Color = 111;
constexpr int64_t g_FormatLZWPackedAGrey = 114;
constexpr int64_t g_FormatLZWPackedARGBColor = 115;
constexpr int64_t g_FormatLZWRLEMonochrome = 120;
constexpr int64_t g_FormatLZWRLE16Color = 121;
constexpr int64_t g_FormatLZWRLEGrey = 122;
constexpr int64_t g_FormatLZWRLERGBColor = 123;
constexpr int64_t g_FormatLZWRLEAGrey = 124;
constexpr int64_t g_FormatLZWRLEARGBColor = 125;
constexpr int64_t g_FormatLZWRLEPackedMonochrome = 130;
constexpr int64_t g_FormatLZWRLEPacked16Color = 131;
constexpr int64_t g_FormatLZWRLEPackedAGrey = 134;
constexpr int64_t g_FormatLZWRLEPackedARGBColor = 135;

// The display name of a format code; "unbekannt" for codes without one.
std::string g_FormatName(int64_t format);

// True when the two graphics differ in any integer field or in any byte of
// Identifier or Data.
bool g_GraphicsDiffer(const g_Graphic& a, const g_Graphic& b);

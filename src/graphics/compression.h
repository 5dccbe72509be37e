#pragma once
// The compression layers of a graphic: bit packing, the run-length layer and
// the LZW layer, applied in this order from the inside out and removed in the
// reverse order. Each operation returns a new graphic whose Format tells the
// layers that remain; HeaderSize, Identifier, Size, Width, Height,
// ScaleWidth, ScaleHeight and Reserved pass through unchanged. A code that an
// operation does not accept comes back unchanged and without a message.
//
// Removing a layer never produces more bytes than the graphic's layout can
// hold (see layoutBytes in compression.cpp); hostile data that claim more
// give the graphic with the layer's code removed and empty Data, after one
// log line. Applying a layer is refused (graphic unchanged, one log line)
// when its removal could not give the same graphic back.

#include "graphics/graphic.h"

// 0, 1, 4, 5 -> 10, 11, 14, 15.
g_Graphic g_Pack(const g_Graphic& graphic);
// 10, 11, 14, 15 -> 0, 1, 4, 5.
g_Graphic g_UnPack(const g_Graphic& graphic);
// 0..5, 10, 11, 14, 15 -> code + 20.
g_Graphic g_CompressRLE(const g_Graphic& graphic);
// 20..25, 30, 31, 34, 35 -> code - 20.
g_Graphic g_DecompressRLE(const g_Graphic& graphic);
// 0..5, 10, 11, 14, 15, 20..25, 30, 31, 34, 35 -> code + 100.
g_Graphic g_CompressLZW(const g_Graphic& graphic);
// 100..105, 110, 111, 114, 115, 120..125, 130, 131, 134, 135 -> code - 100.
g_Graphic g_DecompressLZW(const g_Graphic& graphic);
// g_DecompressLZW, g_DecompressRLE, g_UnPack in turn: the base format.
g_Graphic g_RemoveCompressions(const g_Graphic& graphic);

// Bytes per pixel of a base format (0..5); 0 for any other code.
int64_t g_BytesPerPixel(int64_t baseFormat);

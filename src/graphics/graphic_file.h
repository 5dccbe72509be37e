#pragma once
// The graphic file (identifier "kpgr", extension "gr"): a 16-byte big-endian
// header followed by the record's Data.

#include <string>

#include "graphics/graphic.h"

// Reads a graphic file; on failure returns a graphic with empty Data after
// logging why.
g_Graphic g_LoadGraphic(const std::string& path);
// Parses the bytes of a graphic file (the reader behind g_LoadGraphic, also
// used on bytes that never were a file).
g_Graphic g_GraphicFromFileBytes(const ByteArray& bytes);
// Writes the graphic as a graphic file, in whatever format it has.
void g_SaveGraphic(const std::string& path, const g_Graphic& graphic);
// The bytes g_SaveGraphic writes.
ByteArray g_GraphicToFileBytes(const g_Graphic& graphic);

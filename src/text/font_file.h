#pragma once
// The font file (identifier "kpfn", extension "font") and the LZW layer of
// fonts.
//
// File layout, big-endian: byte 0 header size (16 in every file written
// here), bytes 1..4 the identifier, byte 5 the format, bytes 6..9 the size of
// the uncompressed glyph data, byte 10 Start, 11 End, 12 Width, 13 Height,
// bytes 14..15 Reserved, zero bytes up to the header size, then Data. Files
// are written under the LZW layer (formats 100 and 102); the readers accept
// both forms and always hand back an uncompressed font.

#include <string>

#include "records/font.h"

// Reads a font file; on failure the font has empty Data and a line was logged.
t_Font t_LoadFont(const std::string& path);
// Reads the font file of that name from the application's resources folder
// (see tools/resources.h). A name that would leave the folder is refused.
t_Font t_LoadFontResource(const std::string& name);
// Writes the font as a font file, with the LZW layer applied first. A font
// whose header cannot hold the fixed fields is refused with a log line and
// nothing is written; an existing file survives a failed write.
void t_SaveFont(const std::string& path, const t_Font& font);

// The LZW layer: 0 -> 100, 2 -> 102 and back; other formats pass unchanged.
t_Font t_CompressFont(const t_Font& font);
t_Font t_DecompressFont(const t_Font& font);

// Parses the bytes of a font file into a record without removing its LZW
// layer (t_LoadFont is this followed by t_DecompressFont). Messages carry the
// given operation name as their prefix.
t_Font t_FontFromFileBytes(const ByteArray& bytes, const std::string& operation = "t_LoadFont");
// The bytes t_SaveFont writes for a font that is already in its final
// format (no layer is added here); empty when the header cannot hold the
// fixed fields.
ByteArray t_FontToFileBytes(const t_Font& font);

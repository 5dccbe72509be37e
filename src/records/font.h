#pragma once
// The font record. Grey fonts (format 2) hold Width x Height coverage bytes
// per glyph, indexed by the character code itself (codes 0..End); monochrome
// fonts (format 0) hold Height rows of ceil(Width / 8) bytes per glyph,
// indexed from Start. Formats 100 and 102 are those under the LZW layer.

#include <cstdint>

#include "tools/bytes.h"

struct t_Font {
    int64_t HeaderSize = 16;  // header bytes in front of the glyph data in a file
    ByteArray Identifier;     // "kpfn"
    int64_t Format = 0;       // 0, 2, 100 or 102
    int64_t Size = 0;         // bytes of uncompressed glyph data
    uint8_t Start = 0;        // lowest drawable character code
    uint8_t End = 0;          // highest drawable character code
    int64_t Width = 0;        // cell width in pixels
    int64_t Height = 0;       // cell height in pixels
    int64_t Reserved = 0;     // carried along unchanged
    ByteArray Data;           // glyph data in the layout of Format
};

// The four bytes "kpfn", built once and shared.
const ByteArray& t_FontIdentifier();

// The empty font: HeaderSize 16, Identifier "kpfn", every integer 0, empty
// Data. Every window starts with it.
t_Font t_EmptyFont();

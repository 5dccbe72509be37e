#pragma once
// Apple IIgs QuickDraw II bitmap fonts (ProDOS file type $C8, aux type
// $0000): a Pascal string with the family name, the IIgs font header, and
// the Macintosh font record (little-endian integers; the strike's bits as
// on the Macintosh, the leftmost pixel in the high bit). The proportional
// glyphs are placed in cells of one size, each at the place its origin and
// kern give it, so that a program of fixed cells can draw them.
//
// A reader of our own: Debian packages no library for this format.

#include <cstdint>
#include <span>
#include <string>

#include "tools/bytes.h"

// The ProDOS file type of font files.
constexpr uint8_t kProdosTypeFont = 0xC8;

struct QuickDrawFont {
    std::string Family;  // the family name, Mac OS Roman bytes as UTF-8
    uint32_t FamilyNumber = 0;
    uint32_t Style = 0;  // bold 1, italic 2, underline 4, outline 8, shadow 16
    uint32_t PointSize = 0;
    uint8_t First = 0;  // the first and last character the font defines
    uint8_t Last = 0;
    int64_t CellWidth = 0;  // every glyph's cell, in pixels
    int64_t CellHeight = 0;
    int64_t Ascent = 0;  // rows above the base line
    int64_t Glyphs = 0;  // characters from First to Last that the font draws
    ByteArray Cells;     // Last - First + 1 cells of CellHeight rows of CellWidth bytes: 1 ink, 0 paper
    std::string Error;   // a German line; empty when the font was read
};

// The largest cell made: 255 pixels wide (the width field's byte) and 255
// high; the strike itself may be up to 65535 words wide.
constexpr int64_t kQuickDrawLargestCell = 255;

// Reads a font file. Every offset and length of the header is checked
// against the file before it is followed; a character whose offset/width
// entry is -1 is missing and gets an empty cell.
QuickDrawFont quickdrawfont(std::span<const uint8_t> file);

// Whether the bytes read as a font (quickdrawfont gives no error): the
// header's fixed fields must agree with each other, so that files of
// other kinds are seldom taken for one.
bool isquickdrawfont(std::span<const uint8_t> file);

#pragma once
// The tool library's character tables and its start-up routine.
//
// The four tables are built once by initkptools, at start-up before the
// program thread runs, and are read-only afterwards. Until initkptools has
// finished every table is an empty array, so a caller that may run earlier
// checks kptoolsinitialized() or the table's size before indexing it.

#include <cstdint>
#include <vector>

#include "tools/bytes.h"

// Builds the four tables, seeds the C library's random() generator with the
// current time and sets the initialised flag. Logs "initkptools: Start." and
// "initkptools: End.". Calling it again is harmless: the tables are built
// only the first time (their content never changes), so readers on other
// threads never see a table being rewritten.
void initkptools();

// True once initkptools has finished. Every table read after a true answer
// sees the complete tables (the flag is published with release ordering).
bool kptoolsinitialized();

// 256 entries: entry c is the upper-case code of Latin-1 code c.
const ByteArray& uppercasetable();
// 256 entries: entry c is the lower-case code of Latin-1 code c.
const ByteArray& lowercasetable();
// 256 entries: entry c is the value 0..15 of the hexadecimal digit c
// ("0".."9", "A".."F", "a".."f"), or -1 for any other code.
const std::vector<int64_t>& hexvaluetable();
// 16 entries: entry v is the ASCII digit of value v, "0".."9" then "A".."F".
const ByteArray& hexdigittable();

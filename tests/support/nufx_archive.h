#pragma once
// Builds small ShrinkIt (NuFX) archives for the tests of the archive reader
// and the seeds of its fuzz harness: plain threads, and LZW/1 and LZW/2
// threads whose chunks are stored without run-length coding and coded as
// one literal LZW code a byte (a valid stream that compresses nothing).

#include <cstdint>
#include <string>
#include <vector>

#include "tools/bytes.h"

struct NufxTestRecord {
    std::string Name;         // in the filename thread; ':' separates folders
    uint8_t FileType = 0x06;  // ProDOS BIN
    uint16_t AuxType = 0x2000;
    ByteArray Data;
    uint16_t Format = 0;   // 0 plain, 2 LZW/1, 3 LZW/2
    uint16_t Version = 3;  // record version; 3 stores a CRC of the data
    bool Disk = false;     // a disk image thread (Data is a whole number of 512-byte blocks)
    ByteArray Stored;      // when not empty, the thread's bytes as stored, in place of Data coded
};

// The archive with a valid master header, record headers and CRCs.
ByteArray nufxtestarchive(const std::vector<NufxTestRecord>& records);

// The CRC-16 (XMODEM) the archive uses.
uint16_t nufxtestcrc(const ByteArray& bytes, size_t from, size_t to, uint16_t seed);

// Rewrites the header CRC of the record that starts at `at`, after a test
// changed a field of it (thread count and filename length as the header says).
void nufxtestfixrecordcrc(ByteArray& archive, size_t at);

// The same archive inside a Binary II wrapper (a 128-byte header, the
// archive, padding to 128 bytes).
ByteArray nufxtestbinary2(const ByteArray& archive);

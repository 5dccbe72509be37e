/*
 * Lays out NuFX archives in memory from a list of record descriptions, with numbers low byte
 * first. nufxtestarchive writes the master header, then appendrecord adds each record, taking the
 * thread's bytes from compressed, which picks plain data or an LZW encoder. Fields that depend on
 * later bytes are patched in place once those exist, the master CRC last. A test that edits a
 * record calls nufxtestfixrecordcrc again.
 */
#include "support/nufx_archive.h"

#include <algorithm>

namespace {

void put16(ByteArray& b, size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put32(ByteArray& b, size_t at, uint32_t v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

void append16(ByteArray& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// Codes of 9 to 12 bits, least significant bit first.
struct BitWriter {
    ByteArray& Out;
    uint32_t Pending = 0;
    unsigned Bits = 0;
    void put(unsigned code, unsigned width)
    {
        // Fewer than 8 bits wait between calls, so a 12-bit code makes at most 19. Codes 0x41 and
        // 0x42 at 9 bits give the bytes 0x41 and 0x84, with 2 bits left waiting.
        Pending |= code << Bits;
        Bits += width;
        while (Bits >= 8) {
            Out.push_back(static_cast<uint8_t>(Pending));
            Pending >>= 8;
            Bits -= 8;
        }
    }
    void flush()
    {
        // Zero bits fill the last byte, so whatever follows starts on a byte boundary.
        if (Bits > 0) Out.push_back(static_cast<uint8_t>(Pending));
        Pending = 0;
        Bits = 0;
    }
};

unsigned codewidth(unsigned entry)
{
    // The width grows one entry early: 0x1FE still gives 9 bits, 0x1FF already 10.
    const unsigned n = entry + 1;
    return n < 0x200 ? 9 : n < 0x400 ? 10 : n < 0x800 ? 11 : 12;
}

// The table state the decoder keeps: the next free code, and whether the
// next code starts the table afresh (adds no entry).
struct LiteralCoder {
    unsigned Entry = 0x101;
    bool Fresh = true;
    void code(BitWriter& w, uint8_t byte, bool clearwhenfull)
    {
        // The clear code goes out at the full table's 12 bits; only after the reset are codes 9
        // bits wide again.
        if (clearwhenfull && Entry >= 4096) {
            w.put(0x100, codewidth(Entry));
            Entry = 0x101;
            Fresh = true;
        }
        w.put(byte, codewidth(Entry));
        // The first code after a fresh start has no predecessor to form an entry with.
        if (!Fresh && Entry < 4096) ++Entry;
        Fresh = false;
    }
};

ByteArray padded(const ByteArray& data)
{
    ByteArray p = data;
    // Rounds up to whole chunks: 4097 bytes become 8192, 4096 stay, and none stay none.
    p.resize((data.size() + 4095) / 4096 * 4096, 0);
    return p;
}

ByteArray lzw1(const ByteArray& data)
{
    const ByteArray p = padded(data);
    ByteArray out;
    append16(out, nufxtestcrc(p, 0, p.size(), 0));
    out.push_back(0);
    out.push_back(0xDB);
    for (size_t chunk = 0; chunk < p.size(); chunk += 4096) {
        append16(out, 4096);
        out.push_back(1);
        BitWriter w{out};
        // Each chunk restarts the table, so no clear code is needed: it fills after 3840 codes and
        // the last 256 stay at 12 bits.
        LiteralCoder coder;
        for (size_t i = chunk; i < chunk + 4096; ++i) coder.code(w, p[i], false);
        w.flush();
    }
    return out;
}

ByteArray lzw2(const ByteArray& data)
{
    const ByteArray p = padded(data);
    ByteArray out{0, 0xDB};
    // The table carries on from chunk to chunk, so the coder lives outside the loop while the bit
    // writer restarts inside it.
    LiteralCoder coder;
    for (size_t chunk = 0; chunk < p.size(); chunk += 4096) {
        const size_t start = out.size();
        append16(out, 0x8000 | 4096);
        append16(out, 0);
        BitWriter w{out};
        for (size_t i = chunk; i < chunk + 4096; ++i) coder.code(w, p[i], true);
        w.flush();
        // The length includes the chunk's own 4 header bytes and is known only after the flush.
        put16(out, start + 2, static_cast<uint32_t>(out.size() - start));
    }
    return out;
}

ByteArray compressed(const NufxTestRecord& r)
{
    if (!r.Stored.empty()) return r.Stored;
    if (r.Data.empty()) return {};
    if (r.Format == 2) return lzw1(r.Data);
    if (r.Format == 3) return lzw2(r.Data);
    return r.Data;
}

void appendrecord(ByteArray& a, const NufxTestRecord& r)
{
    const size_t at = a.size();
    const ByteArray name(r.Name.begin(), r.Name.end());
    const ByteArray data = compressed(r);
    ByteArray h(0x3C, 0);
    h[0] = 0x4E, h[1] = 0xF5, h[2] = 0x46, h[3] = 0xD8;
    put16(h, 6, 0x3C);
    put16(h, 8, r.Version);
    put32(h, 0x0A, 2);
    put16(h, 0x0E, 1);  // ProDOS
    h[0x10] = ':';
    h[0x12] = 0xE3;
    put32(h, 0x16, r.Disk ? 0 : r.FileType);
    // For a disk this field holds the block count: 819200 bytes give 1600.
    put32(h, 0x1A, r.Disk ? static_cast<uint32_t>(r.Data.size() / 512) : r.AuxType);
    put16(h, 0x1E, r.Disk ? 512 : 1);
    a.insert(a.end(), h.begin(), h.end());
    // The filename thread, with room to spare as archivers leave it.
    const uint32_t namethread[] = {3, 0, 0, 0};
    for (uint32_t v : namethread) append16(a, v);
    append16(a, static_cast<uint32_t>(name.size()));
    append16(a, 0);
    // The stored size must match the name plus the 8 zero bytes appended below.
    append16(a, static_cast<uint32_t>(name.size() + 8));
    append16(a, 0);
    uint32_t crc = 0;
    // Version 2 sums the bytes as stored, version 3 and up the data before compression; lower
    // versions keep 0.
    if (r.Version == 2) crc = nufxtestcrc(data, 0, data.size(), 0xFFFF);
    if (r.Version >= 3) crc = nufxtestcrc(r.Data, 0, r.Data.size(), 0xFFFF);
    append16(a, 2);
    append16(a, r.Format);
    append16(a, r.Disk ? 1 : 0);
    append16(a, crc);
    const uint32_t eof = r.Disk ? 0 : static_cast<uint32_t>(r.Data.size());
    append16(a, eof & 0xFFFF);
    append16(a, eof >> 16);
    append16(a, static_cast<uint32_t>(data.size()) & 0xFFFF);
    append16(a, static_cast<uint32_t>(data.size()) >> 16);
    // Both thread headers must be in place by now, as the CRC covers them but not the name or
    // data.
    nufxtestfixrecordcrc(a, at);
    a.insert(a.end(), name.begin(), name.end());
    a.resize(a.size() + 8, 0);
    a.insert(a.end(), data.begin(), data.end());
}

}  // namespace

uint16_t nufxtestcrc(const ByteArray& bytes, size_t from, size_t to, uint16_t seed)
{
    uint16_t crc = seed;
    for (size_t i = from; i < to; ++i) {
        // Bits go through from the top: with seed 0, the single byte 0x01 gives 0x1021.
        crc = static_cast<uint16_t>(crc ^ (bytes[i] << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

void nufxtestfixrecordcrc(ByteArray& archive, size_t at)
{
    const size_t attribs = archive[at + 6] | archive[at + 7] << 8;
    const size_t threads = archive[at + 0x0A] | archive[at + 0x0B] << 8;
    const size_t namelength = archive[at + attribs - 2] | archive[at + attribs - 1] << 8;
    // For a record from appendrecord this is 60 + 0 + 2 * 16 = 92 bytes past its start. The
    // minimum keeps a thread count raised by a test from reading past the archive.
    const size_t end = std::min(archive.size(), at + attribs + namelength + 16 * threads);
    put16(archive, at + 4, nufxtestcrc(archive, at + 6, end, 0));
}

ByteArray nufxtestarchive(const std::vector<NufxTestRecord>& records)
{
    ByteArray a(48, 0);
    const uint8_t magic[] = {0x4E, 0xF5, 0x46, 0xE9, 0x6C, 0xE5};
    std::copy(std::begin(magic), std::end(magic), a.begin());
    put32(a, 8, static_cast<uint32_t>(records.size()));
    put16(a, 0x1C, 2);
    for (const NufxTestRecord& r : records) appendrecord(a, r);
    put32(a, 0x26, static_cast<uint32_t>(a.size()));
    // Comes last because the sum covers the record count and the total length.
    put16(a, 6, nufxtestcrc(a, 8, 48, 0));
    return a;
}

ByteArray nufxtestbinary2(const ByteArray& archive)
{
    ByteArray b(128, 0);
    b[0] = 0x0A, b[1] = 0x47, b[2] = 0x4C, b[3] = 0xE3, b[4] = 0xE0;
    put16(b, 5, 0x8002);
    b[7] = 1;
    b[0x12] = 0x02;
    put16(b, 0x14, archive.size() & 0xFFFF);
    // The length takes 24 bits: 0x012345 is stored as 45 23 01.
    b[0x16] = static_cast<uint8_t>(archive.size() >> 16);
    const std::string name = "TEST.SHK";
    b[0x17] = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), b.begin() + 0x18);
    b[0x7E] = 1;
    b.insert(b.end(), archive.begin(), archive.end());
    b.resize((b.size() + 127) / 128 * 128, 0);
    return b;
}

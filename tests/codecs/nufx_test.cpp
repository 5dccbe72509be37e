// ShrinkIt archives: the real archives of the shared test data, archives
// built here (plain, LZW/1, LZW/2, Binary II), and damaged or lying ones,
// each refused with its line while the records before the fault stay
// readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "codecs/nufx.h"
#include "support/nufx_archive.h"
#include "support/testing.h"

namespace {

// A real archive from the shared test data beside the project.
ByteArray sharedarchive(const std::string& name)
{
    std::ifstream in(testDataPath("../../../shared/testdata/apple2/disks/" + name), std::ios::binary);
    return ByteArray(std::istreambuf_iterator<char>(in), {});
}

struct Expected {
    std::string Path;
    uint8_t FileType;
    uint16_t AuxType;
    uint64_t Length;
    bool IsDisk;
};

struct RealArchive {
    const char* File;
    std::vector<Expected> Records;
};

TEST(Nufx, RealArchivesListAndExtractEveryRecord)
{
    const std::vector<RealArchive> cases = {
        {"nufx-SIMPLE.DOS.SDK", {{"NEW.DISK", 0x00, 280, 143360, true}}},
        {"fileconv-test-files.sdk", {{"NEW.DISK", 0x00, 1600, 819200, true}}},
        // Plain, LZW/1 and LZW/2 records of version 1 and 3; names in Mac OS
        // Roman with a '/' in a name whose folders are separated by ':'.
        {"nufx-Samples.BXY",
         {{"Teach Sample™", 0x50, 0x5445, 336, false},
          {"Charset.Map", 0x50, 0x5445, 554, false},
          {"nl-test–ﬁ_‡_©\uF8FF!", 0x00, 0x0000, 14, false},
          {"Teach “test” _ †example", 0x50, 0x5445, 18, false},
          {"TEACH.SAMPLE", 0x50, 0x5445, 231, false},
          {"AppleWorks Test", 0x1A, 0xEE7B, 2214, false}}},
    };
    for (const RealArchive& c : cases) {
        SCOPED_TRACE(c.File);
        const ByteArray archive = sharedarchive(c.File);
        if (archive.empty()) GTEST_SKIP() << "shared test data missing";
        const NufxListing listing = nufxlist(archive);
        EXPECT_EQ(listing.Error, "");
        ASSERT_EQ(listing.Records.size(), c.Records.size());
        for (size_t i = 0; i < c.Records.size(); ++i) {
            const NufxRecord& r = listing.Records[i];
            const Expected& e = c.Records[i];
            EXPECT_EQ(r.Path, e.Path);
            EXPECT_EQ(r.FileType, e.FileType) << e.Path;
            EXPECT_EQ(r.AuxType, e.AuxType) << e.Path;
            EXPECT_EQ(r.Length, e.Length) << e.Path;
            EXPECT_EQ(r.IsDisk, e.IsDisk) << e.Path;
            // Extraction checks the CRCs the record has (LZW/1 data,
            // version 3 thread headers), so a wrong decoding is refused.
            const NufxData data = nufxextract(archive, i);
            EXPECT_EQ(data.Error, "") << e.Path;
            EXPECT_EQ(data.Bytes.size(), e.Length) << e.Path;
        }
    }
}

TEST(Nufx, DiskImagesComeOutInBlockOrder)
{
    const ByteArray prodos = sharedarchive("fileconv-test-files.sdk");
    const ByteArray dos = sharedarchive("nufx-SIMPLE.DOS.SDK");
    if (prodos.empty() || dos.empty()) GTEST_SKIP() << "shared test data missing";
    // The ProDOS volume directory header in block 2: storage type $F, the
    // name's length 7 and the name.
    const ByteArray volume = nufxextract(prodos, 0).Bytes;
    ASSERT_EQ(volume.size(), 819200u);
    EXPECT_EQ(volume[0x404], 0xF7);
    EXPECT_EQ(std::string(volume.begin() + 0x405, volume.begin() + 0x40C), "SAMPLES");
    // The DOS 3.3 table of contents on track 17: the catalog on track 17,
    // sector 15, DOS version 3, 16 sectors a track.
    const ByteArray disk = nufxextract(dos, 0).Bytes;
    ASSERT_EQ(disk.size(), 143360u);
    EXPECT_EQ(disk[0x11001], 17);
    EXPECT_EQ(disk[0x11002], 15);
    EXPECT_EQ(disk[0x11003], 3);
    EXPECT_EQ(disk[0x11035], 16);
}

// Bytes of every value in an order that neither repeats nor runs.
ByteArray varied(size_t length, uint32_t seed)
{
    ByteArray b(length);
    for (uint8_t& v : b) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<uint8_t>(seed >> 16);
    }
    return b;
}

TEST(Nufx, BuiltArchivesRoundTrip)
{
    // Lengths around the 4 KiB chunks, with the codes growing from 9 to 12
    // bits and the LZW/2 table filling and clearing across chunks.
    std::vector<NufxTestRecord> records;
    for (uint16_t format : {0, 2, 3})
        for (size_t length : {0, 1, 4095, 4096, 4097, 20000})
            records.push_back({"DIR:F" + std::to_string(format) + "." + std::to_string(length),
                               0x06,
                               0x2000,
                               varied(length, static_cast<uint32_t>(length + format)),
                               format,
                               3,
                               false,
                               {}});
    records.push_back({"DISK", 0, 0, varied(280 * 512, 7), 2, 1, true, {}});
    const ByteArray archive = nufxtestarchive(records);
    for (const ByteArray& bytes : {archive, nufxtestbinary2(archive)}) {
        const NufxListing listing = nufxlist(bytes);
        EXPECT_EQ(listing.Error, "");
        ASSERT_EQ(listing.Records.size(), records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE(records[i].Name);
            std::string path = records[i].Name;
            std::replace(path.begin(), path.end(), ':', '/');
            EXPECT_EQ(listing.Records[i].Path, path);
            EXPECT_EQ(listing.Records[i].Length, records[i].Data.size());
            const NufxData data = nufxextract(bytes, i);
            EXPECT_EQ(data.Error, "");
            EXPECT_TRUE(data.Bytes == records[i].Data);
        }
    }
}

// Three records: A plain (version 3, 100 bytes), B LZW/1 (version 1,
// 5000 bytes), C LZW/2 (version 3, 6000 bytes).
const std::vector<NufxTestRecord>& hostilebase()
{
    static const std::vector<NufxTestRecord> records = {
        {"A", 0x04, 0, varied(100, 1), 0, 3, false, {}},
        {"B", 0x06, 0x2000, varied(5000, 2), 2, 1, false, {}},
        {"C", 0xC1, 0, varied(6000, 3), 3, 3, false, {}},
    };
    return records;
}

// Where record `index` of a built archive starts, and where its data
// thread's header and data lie.
struct Layout {
    size_t Record, DataThread, Data;
};

Layout layout(const ByteArray& a, size_t index)
{
    size_t at = 48;
    for (size_t i = 0;; ++i) {
        const size_t threads = at + 0x3C;
        const auto u32 = [&](size_t o) { return size_t{a[o]} | size_t{a[o + 1]} << 8 | size_t{a[o + 2]} << 16; };
        const size_t name = u32(threads + 12), data = u32(threads + 16 + 12);
        if (i == index) return {at, threads + 16, threads + 32 + name};
        at = threads + 32 + name + data;
    }
}

void put16(ByteArray& a, size_t at, uint32_t v)
{
    a[at] = static_cast<uint8_t>(v);
    a[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put32(ByteArray& a, size_t at, uint32_t v)
{
    put16(a, at, v & 0xFFFF);
    put16(a, at + 2, v >> 16);
}

// A change to a field of record `index`, with its header CRC made right
// again, so that the reader meets the lie itself.
std::function<void(ByteArray&)> lie(size_t index, size_t field, uint32_t value, int width = 4)
{
    return [=](ByteArray& a) {
        const size_t at = layout(a, index).Record;
        if (width == 2)
            put16(a, at + field, value);
        else
            put32(a, at + field, value);
        nufxtestfixrecordcrc(a, at);
    };
}

// The same for a field of the record's data thread header.
std::function<void(ByteArray&)> threadlie(size_t index, size_t field, uint32_t value, int width = 4)
{
    return [=](ByteArray& a) {
        const Layout l = layout(a, index);
        if (width == 2)
            put16(a, l.DataThread + field, value);
        else
            put32(a, l.DataThread + field, value);
        nufxtestfixrecordcrc(a, l.Record);
    };
}

struct Hostile {
    const char* Name;
    std::function<void(ByteArray&)> Damage;
    size_t Listed;          // records listed before the fault
    std::string ListError;  // nufxlist's line
    size_t Extract;         // the record extracted then
    std::string ExtractError;
};

TEST(Nufx, DamagedAndLyingArchivesAreRefusedWithTheirReason)
{
    const std::string cut1 = "ShrinkIt-Archiv ist unvollständig: Eintrag 1 reicht über das Dateiende hinaus.";
    const std::string cut2 = "ShrinkIt-Archiv ist unvollständig: Eintrag 2 reicht über das Dateiende hinaus.";
    const std::string damagedB = "ShrinkIt-Archiv ist beschädigt: die Daten von Eintrag 2 (B) sind fehlerhaft.";
    const std::string damagedC = "ShrinkIt-Archiv ist beschädigt: die Daten von Eintrag 3 (C) sind fehlerhaft.";
    const std::vector<Hostile> cases = {
        {"empty", [](ByteArray& a) { a.clear(); }, 0, "Datei ist kein ShrinkIt-Archiv.", 0,
         "Datei ist kein ShrinkIt-Archiv."},
        {"master header cut", [](ByteArray& a) { a.resize(20); }, 0,
         "ShrinkIt-Archiv ist unvollständig: der Archivkopf ist abgeschnitten.", 0,
         "ShrinkIt-Archiv ist unvollständig: der Archivkopf ist abgeschnitten."},
        {"master header CRC", [](ByteArray& a) { a[8] = 2; }, 0,
         "ShrinkIt-Archiv ist beschädigt: Prüfsumme des Archivkopfs stimmt nicht.", 0,
         "ShrinkIt-Archiv ist beschädigt: Prüfsumme des Archivkopfs stimmt nicht."},
        {"record header CRC", [](ByteArray& a) { a[layout(a, 0).Record + 0x16] ^= 1; }, 0,
         "ShrinkIt-Archiv ist beschädigt: Prüfsumme des Kopfs von Eintrag 1 stimmt nicht.", 0,
         "ShrinkIt-Archiv ist beschädigt: Prüfsumme des Kopfs von Eintrag 1 stimmt nicht."},
        {"cut in the second record's data", [](ByteArray& a) { a.resize(layout(a, 1).Data + 100); }, 1, cut2, 0, ""},
        {"second record's signature gone", [](ByteArray& a) { a[layout(a, 1).Record] = 0; }, 1,
         "ShrinkIt-Archiv ist beschädigt: Eintrag 2 fehlt.", 0, ""},
        {"more records claimed than stored",
         [](ByteArray& a) {
             put32(a, 8, 1000);
             put16(a, 6, nufxtestcrc(a, 8, 48, 0));
         },
         3, "ShrinkIt-Archiv ist unvollständig: Eintrag 4 reicht über das Dateiende hinaus.", 2, ""},
        {"four billion threads", lie(0, 0x0A, 0xFFFFFFFF), 0, cut1, 0, cut1},
        {"header shorter than its fields", lie(0, 0x06, 0x20, 2), 0,
         "ShrinkIt-Archiv ist beschädigt: Kopf von Eintrag 1 ist zu kurz.", 0,
         "ShrinkIt-Archiv ist beschädigt: Kopf von Eintrag 1 ist zu kurz."},
        {"stored length past the end", threadlie(0, 12, 0x7FFFFFFF), 0, cut1, 0, cut1},
        {"plain data longer than stored", threadlie(0, 8, 101), 3, "", 0,
         "ShrinkIt-Archiv ist beschädigt: die Daten von Eintrag 1 (A) sind fehlerhaft."},
        {"a gigabyte claimed", threadlie(2, 8, 0x40000000), 3, "", 2, "Eintrag 3 (C) ist zu groß (1073741824 Bytes)."},
        {"50 MB claimed from 5 KB", threadlie(1, 8, 50000000), 3, "", 1, damagedB},
        {"one chunk more than stored", threadlie(1, 8, 9000), 3, "", 1, damagedB},
        {"chunk longer than 4 KiB", [](ByteArray& a) { put16(a, layout(a, 1).Data + 4, 5000); }, 3, "", 1, damagedB},
        {"first code no byte", [](ByteArray& a) { put16(a, layout(a, 2).Data + 6, 0x1FF); }, 3, "", 2, damagedC},
        {"plain data CRC", [](ByteArray& a) { a[layout(a, 0).Data + 50] ^= 0x80; }, 3, "", 0,
         "ShrinkIt-Archiv ist beschädigt: Prüfsumme der Daten von Eintrag 1 (A) stimmt nicht."},
        {"LZW/1 CRC", [](ByteArray& a) { a[layout(a, 1).Data] ^= 1; }, 3, "", 1,
         "ShrinkIt-Archiv ist beschädigt: Prüfsumme der Daten von Eintrag 2 (B) stimmt nicht."},
        {"LZW/2 thread CRC", threadlie(2, 6, 0x1234, 2), 3, "", 2,
         "ShrinkIt-Archiv ist beschädigt: Prüfsumme der Daten von Eintrag 3 (C) stimmt nicht."},
        {"squeezed", threadlie(0, 2, 1, 2), 3, "", 0,
         "Eintrag 1 (A) ist mit einem Verfahren komprimiert, das Rasterbench nicht kennt (Format 1)."},
        {"no such record", [](ByteArray&) {}, 3, "", 3, "Das ShrinkIt-Archiv hat keinen Eintrag 4."},
    };
    const ByteArray base = nufxtestarchive(hostilebase());
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.Name);
        ByteArray archive = base;
        c.Damage(archive);
        const NufxListing listing = nufxlist(archive);
        EXPECT_EQ(listing.Error, c.ListError);
        ASSERT_EQ(listing.Records.size(), c.Listed);
        for (size_t i = 0; i < c.Listed; ++i) EXPECT_EQ(listing.Records[i].Path, hostilebase()[i].Name);
        const NufxData data = nufxextract(archive, c.Extract);
        EXPECT_EQ(data.Error, c.ExtractError);
        if (c.ExtractError.empty())
            EXPECT_TRUE(data.Bytes == hostilebase()[c.Extract].Data);
        else
            EXPECT_TRUE(data.Bytes.empty());
    }
}

TEST(Nufx, BinaryTwoWrapperLengthIsBoundedByTheFile)
{
    ByteArray wrapped = nufxtestbinary2(nufxtestarchive(hostilebase()));
    wrapped[0x14] = wrapped[0x15] = wrapped[0x16] = wrapped[0x74] = 0xFF;
    const NufxListing listing = nufxlist(wrapped);
    EXPECT_EQ(listing.Error, "");
    EXPECT_EQ(listing.Records.size(), 3u);
    EXPECT_TRUE(nufxextract(wrapped, 2).Bytes == hostilebase()[2].Data);
}

}  // namespace

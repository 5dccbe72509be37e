// Apple II disk images: the real images of the shared test data listed and
// read, hostile images refused, and screens written onto new, real and
// nearly full disks read back unchanged.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "codecs/apple2_volume.h"
#include "support/testing.h"

namespace {

// The shared folder of files written by others lies beside the project.
std::string sharedPath(const std::string& relative) { return testDataPath("../../../shared/testdata/" + relative); }

ByteArray readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return ByteArray((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

ByteArray gunzip(const std::string& path)
{
    gzFile f = gzopen(path.c_str(), "rb");
    ByteArray out;
    if (f == nullptr) return out;
    uint8_t buffer[65536];
    for (int n; (n = gzread(f, buffer, sizeof buffer)) > 0;) out.insert(out.end(), buffer, buffer + n);
    gzclose(f);
    return out;
}

ByteArray sharedDisk(const std::string& name)
{
    const std::string path = sharedPath("apple2/disks/" + name);
    return name.ends_with(".gz") ? gunzip(path) : readFile(path);
}

#define SKIP_WITHOUT_SHARED()                                                                  \
    if (!std::filesystem::exists(sharedPath("apple2/disks"))) {                                \
        GTEST_SKIP() << "the shared test data (../shared/testdata) is not beside the project"; \
    }

const VolumeEntry* findEntry(const Volume& v, const std::string& name, size_t* index = nullptr)
{
    for (size_t i = 0; i < v.Entries.size(); ++i) {
        if (v.Entries[i].Name == name) {
            if (index != nullptr) *index = i;
            return &v.Entries[i];
        }
    }
    return nullptr;
}

// A screen-sized run of bytes that differs at every offset of a sector.
ByteArray pattern(size_t size, uint8_t seed)
{
    ByteArray b(size);
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(i * 7 + i / 256 + seed);
    return b;
}

constexpr uint32_t kWhen = 0x1a0c3a8b;  // any fixed date, so the images compare

}  // namespace

// Each real image lists its files with the right system, type, aux type or
// load address and size; the name given only breaks ties of order.
TEST(Apple2Disk, RealImagesListTheirFiles)
{
    SKIP_WITHOUT_SHARED();
    struct Case {
        const char* file;
        const char* nameGiven;
        const char* description;
        size_t count;
        const char* entry;
        const char* system;
        const char* type;
        uint32_t aux;
        uint64_t size;
    };
    const Case cases[] = {
        {"dos33-blank-nodos.do", "x.do", "DOS 3.3, 140 KB, DOS-Sektorfolge", 0, nullptr, "", "", 0, 0},
        {"dos33-simple-sparse.do", "x.po", "DOS 3.3, 140 KB, DOS-Sektorfolge", 16, "BIG BIN", "DOS 3.3", "B", 0x2000,
         8184},
        {"dos33-simple-sparse.do", "x.do", "DOS 3.3, 140 KB, DOS-Sektorfolge", 16, "SPARSE-TEXT", "DOS 3.3", "T", 0,
         125184},
        {"fileconv-dos-files.do.gz", "x.dsk", "DOS 3.3, 140 KB, DOS-Sektorfolge", 15, "FONT.HOUSTON", "DOS 3.3", "B",
         0x5ff4, 4603},
        {"hybrid-dos-prodos.do", "x.do", "DOS 3.3 und ProDOS (Volume /DOUBLE.DOS.DISK), 140 KB, DOS-Sektorfolge", 5,
         "PRODOS", "ProDOS", "SYS", 0x2000, 14848},
        {"prodos-extended.do", "x.po", "ProDOS (Volume /FORKED), 140 KB, DOS-Sektorfolge", 2, "EXTTEXT", "ProDOS",
         "TXT", 0, 226},
        {"prodos-simple-dir-test.po", "x.do", "ProDOS (Volume /DIRTEST), 140 KB, ProDOS-Blockfolge", 47,
         "SUBDIR1/SUBDIR2/SUBDIR3/LEAF", "ProDOS", "BAS", 0x0801, 13},
        {"prodos-simple-sparse.po", "x.dsk", "ProDOS (Volume /SIMPLE.SPARSE), 800 KB, ProDOS-Blockfolge", 21,
         "SIZES/L131073", "ProDOS", "BIN", 0x2000, 131073},
        {"2img-prodos-disk.2mg", "x.do", "ProDOS (Volume /FORKED), 140 KB, ProDOS-Blockfolge", 2, "HELVETICA", "ProDOS",
         "$C8", 1, 0},
        // An 800 KB disk in DOS order, as one old writer stored them; its
        // header says so and the volume reads whole in that order.
        {"2img-nonsense.2mg.gz", "x.2mg", "ProDOS (Volume /SIMPLE.SPARSE), 800 KB, DOS-Sektorfolge", 21,
         "SPARSE/SPARSE.BIN", "ProDOS", "BIN", 0x2000, 10241},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Volume v = volumeopen(sharedDisk(c.file), c.nameGiven);
        ASSERT_EQ(v.Error, "");
        EXPECT_EQ(v.Description, c.description);
        EXPECT_EQ(v.Entries.size(), c.count);
        if (c.entry == nullptr) continue;
        size_t index = 0;
        const VolumeEntry* e = findEntry(v, c.entry, &index);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->System, c.system);
        EXPECT_EQ(e->TypeName, c.type);
        EXPECT_EQ(e->Aux, c.aux);
        EXPECT_EQ(e->Size, c.size);
        const VolumeData d = volumeread(v, index);
        EXPECT_EQ(d.Error, "");
        EXPECT_EQ(d.Bytes.size(), c.size);
    }
}

// The files of the loose test data that came from these images read back
// byte for byte; sparse parts read as zeros.
TEST(Apple2Disk, FilesReadByteIdentical)
{
    SKIP_WITHOUT_SHARED();
    const Volume dos = volumeopen(sharedDisk("fileconv-dos-files.do.gz"), "fileconv.do");
    size_t index = 0;
    ASSERT_NE(findEntry(dos, "COLOSSAL.SET", &index), nullptr);
    EXPECT_EQ(volumeread(dos, index).Bytes, readFile(sharedPath("apple2/COLOSSAL.SET")));

    const Volume sparse = volumeopen(sharedDisk("prodos-simple-sparse.po"), "s.po");
    ASSERT_NE(findEntry(sparse, "SPARSE/MIN.MAX.TREE", &index), nullptr);
    const ByteArray tree = volumeread(sparse, index).Bytes;
    ASSERT_EQ(tree.size(), 16777215u);
    EXPECT_EQ(std::count(tree.begin(), tree.begin() + 512 * 1024, 0), 512 * 1024);

    // The same volume in the two orders (a .po file and a DOS-ordered .2mg)
    // gives the same bytes for every file.
    const Volume other = volumeopen(sharedDisk("2img-nonsense.2mg.gz"), "n.2mg");
    ASSERT_EQ(other.Entries.size(), sparse.Entries.size());
    for (size_t i = 0; i < sparse.Entries.size(); ++i) {
        SCOPED_TRACE(sparse.Entries[i].Name);
        const VolumeData a = volumeread(sparse, i), b = volumeread(other, i);
        EXPECT_EQ(a.Bytes, b.Bytes);
        EXPECT_EQ(a.Error, b.Error);
    }
}

// The ShrinkIt archive holding an 800 KB disk opens as that disk, and every
// loose picture and character set of the shared data that came from it
// reads back byte for byte; an archive of files lists its records.
TEST(Apple2Disk, ArchivesOpenAsTheirDisksOrRecords)
{
    SKIP_WITHOUT_SHARED();
    const Volume sdk = volumeopen(sharedDisk("fileconv-test-files.sdk"), "f.sdk");
    ASSERT_EQ(sdk.Error, "");
    EXPECT_EQ(sdk.Description,
              "ShrinkIt-Archiv mit Diskette NEW.DISK: ProDOS (Volume /SAMPLES), 800 KB, ProDOS-Blockfolge");
    for (const char* name : {"WORLD.MAP.PIC", "MONARCH", "TEST.DHR", "BARS.HR", "MULTICOLOR.HR", "STANDARD",
                             "SYSTEM.CHARSET", "CIRCLEPACK"}) {
        SCOPED_TRACE(name);
        size_t index = 0;
        ASSERT_NE(findEntry(sdk, std::string("GRAPHICS/") + name, &index), nullptr);
        EXPECT_EQ(volumeread(sdk, index).Bytes, readFile(sharedPath(std::string("apple2/") + name)));
    }
    const Volume dos = volumeopen(sharedDisk("nufx-SIMPLE.DOS.SDK"), "s.sdk");
    EXPECT_EQ(dos.Description, "ShrinkIt-Archiv mit Diskette NEW.DISK: DOS 3.3, 140 KB, ProDOS-Blockfolge");
    ASSERT_EQ(dos.Entries.size(), 1u);
    EXPECT_EQ(dos.Entries[0].Name, "HELLO");
    const Volume records = volumeopen(sharedDisk("nufx-Samples.BXY"), "s.bxy");
    EXPECT_EQ(records.Description, "ShrinkIt-Archiv, 6 Dateien");
    ASSERT_EQ(records.Entries.size(), 6u);
    EXPECT_EQ(records.Entries[4].Name, "TEACH.SAMPLE");
    EXPECT_EQ(volumeread(records, 4).Bytes.size(), 231u);
    EXPECT_EQ(volumeaddscreen(sharedDisk("fileconv-test-files.sdk"), "f.sdk", "PIC", ByteArray(8192, 0), kWhen).Error,
              "In ShrinkIt-Archive wird nicht geschrieben: das Bild gehört auf eine Diskette.");
}

TEST(Apple2Disk, ImagesOfNoFileSystemAreRefused)
{
    SKIP_WITHOUT_SHARED();
    EXPECT_EQ(volumeopen(sharedDisk("prodos-nonsense.do.gz"), "n.do").Error,
              "Das Abbild enthält weder ein DOS 3.3 noch ein ProDOS Dateisystem.");
    EXPECT_EQ(volumeopen(ByteArray(143360, 0), "zero.dsk").Error,
              "Das Abbild enthält weder ein DOS 3.3 noch ein ProDOS Dateisystem.");
    EXPECT_EQ(volumeopen(ByteArray(100000, 0), "short.dsk").Error,
              "Die Datei ist kein Apple II Disketten-Abbild (100000 Bytes).");
}

namespace {

// A fixture: a disk of our own with one file, then broken in one place.
struct Damage {
    const char* what;
    bool dos;
    std::function<void(ByteArray&)> breakIt;  // works on the DOS-ordered or block-ordered image
    const char* error;                        // of opening, or of reading the file when opening succeeds
};

// PIC and six small text files: the first catalog sector is full, so a
// reader follows its link to the next one.
ByteArray dosWithFile()
{
    ByteArray image = dosaddfile(dosformat(), "PIC", kDosTypeBinary, dosbinaryfile(0x2000, pattern(8192, 1))).Image;
    for (int i = 1; i <= 6; ++i)
        image = dosaddfile(image, "T" + std::to_string(i), kDosTypeText, ByteArray(10, 0xc1)).Image;
    return image;
}

ByteArray prodosWithFile()
{
    return prodosaddfile(prodosformat(280, "VOL", kWhen), "PIC", kProdosTypeBinary, 0x2000, pattern(8192, 1), kWhen)
        .Image;
}

uint8_t* dosSector(ByteArray& image, int track, int sector) { return image.data() + (track * 16 + sector) * 256; }
uint8_t* block(ByteArray& image, int b) { return image.data() + b * 512; }

// The volume directory entry of the first file (block 2, after the header).
uint8_t* firstEntry(ByteArray& image) { return block(image, 2) + 4 + 0x27; }

}  // namespace

// Hostile images: loops, pointers out of range and lying sizes are refused
// with a reason. Each walk is bounded by the image's own sector or block
// count (a visited set), so a loop ends by construction.
TEST(Apple2Disk, HostileImagesAreRefused)
{
    const Damage cases[] = {
        {"catalog loops back", true, [](ByteArray& d) { dosSector(d, 17, 15)[2] = 15; },
         "DOS 3.3: Die Katalogkette läuft im Kreis."},
        {"catalog points past the disk", true, [](ByteArray& d) { dosSector(d, 17, 15)[1] = 40; },
         "DOS 3.3: Der Katalog zeigt außerhalb der Diskette (Spur 40, Sektor 14)."},
        {"volume table claims 50 tracks", true, [](ByteArray& d) { dosSector(d, 17, 0)[0x34] = 50; },
         "DOS 3.3: Das Inhaltsverzeichnis nennt mehr Spuren, als das Abbild enthält."},
        {"entry points past the disk", true, [](ByteArray& d) { dosSector(d, 17, 15)[0x0b] = 35; },
         "DOS 3.3: Der Eintrag PIC zeigt außerhalb der Diskette (Spur 35, Sektor 15)."},
        {"sector list loops", true, [](ByteArray& d) { dosSector(d, 18, 15)[1] = 18, dosSector(d, 18, 15)[2] = 15; },
         "DOS 3.3: Die Sektorliste von PIC läuft im Kreis."},
        {"sector list names a sector twice", true,
         [](ByteArray& d) { dosSector(d, 18, 15)[0x0e] = 18, dosSector(d, 18, 15)[0x0f] = 14; },
         "DOS 3.3: Die Sektorliste von PIC nennt einen ungültigen Sektor (Spur 18, Sektor 14)."},
        {"B header longer than the file", true, [](ByteArray& d) { dosSector(d, 18, 14)[3] = 0xff; },
         "DOS 3.3: Die Länge im Kopf der B-Datei ist größer als die Datei."},
        {"volume directory loops", false, [](ByteArray& d) { block(d, 5)[2] = 3; },
         "ProDOS: Eine Verzeichniskette läuft im Kreis."},
        {"volume directory points past the volume", false,
         [](ByteArray& d) { block(d, 5)[2] = 0x30, block(d, 5)[3] = 0x75; },
         "ProDOS: Ein Verzeichnis zeigt außerhalb des Volumes (Block 30000)."},
        {"block count beyond the image", false,
         [](ByteArray& d) { block(d, 2)[4 + 0x25] = 0x40, block(d, 2)[4 + 0x26] = 6; },
         "ProDOS: Die Blockzahl des Volumes passt nicht zum Abbild."},
        {"folder is its own parent", false,
         [](ByteArray& d) { firstEntry(d)[0] = 0xd3, firstEntry(d)[0x11] = 2, firstEntry(d)[0x12] = 0; },
         "ProDOS: Eine Verzeichniskette läuft im Kreis."},
        {"folder's key block is a file's data", false,
         [](ByteArray& d) { firstEntry(d)[0] = 0xd3, firstEntry(d)[0x11] = 8, firstEntry(d)[0x12] = 0; },
         "ProDOS: Ein Verzeichniskopf ist beschädigt."},
        {"index points past the volume", false, [](ByteArray& d) { block(d, 7)[256] = 0x80; },
         "ProDOS: PIC zeigt außerhalb des Volumes."},
        {"seedling claims 16 MiB", false, [](ByteArray& d) { firstEntry(d)[0] = 0x13, firstEntry(d)[0x17] = 0xff; },
         "ProDOS: Die Länge von PIC passt nicht zu ihrer Speicherform."},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        ByteArray image = c.dos ? dosWithFile() : prodosWithFile();
        c.breakIt(image);
        const Volume v = volumeopen(image, c.dos ? "hostile.do" : "hostile.po");
        const std::string error = !v.Error.empty() ? v.Error : volumeread(v, 0).Error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(Apple2Disk, HostileTwoImgHeadersAreRefused)
{
    const ByteArray disk = volumeblank(VolumeBlank::Prodos140, "x.2mg", "VOL", kWhen).File;
    ASSERT_EQ(disk.size(), 64u + 143360u);
    struct Case {
        size_t at;
        uint8_t value;
        const char* error;
    } cases[] = {
        {0x1f, 0x80, "2IMG: Die Diskettendaten passen nicht in die Datei."},  // data length past the end
        {0x1b, 0xff, "2IMG: Die Diskettendaten passen nicht in die Datei."},  // offset past the end
        {0x0c, 2, "2IMG: Nibble-Abbilder werden nicht gelesen."},
        {0x0c, 7, "2IMG: Unbekannte Sektorfolge 7."},
    };
    for (const Case& c : cases) {
        ByteArray file = disk;
        file[c.at] = c.value;
        EXPECT_EQ(volumeopen(file, "x.2mg").Error, c.error);
    }
    EXPECT_EQ(volumeopen(ByteArray(disk.begin(), disk.begin() + 20), "x.2mg").Error,
              "2IMG: Der Kopf des Abbilds ist unvollständig.");
}

// A screen written onto each kind of new disk, in each layout, reads back
// unchanged, with the type and address the machine loads it by; the disk
// loses exactly the sectors or blocks the file needs.
TEST(Apple2Disk, ScreensRoundTripThroughNewDisks)
{
    struct Case {
        VolumeBlank kind;
        const char* file;
        const char* system;
        const char* type;
        uint32_t freeBefore, freeAfter;  // DOS sectors or ProDOS blocks
    } cases[] = {
        {VolumeBlank::Dos140, "new.do", "DOS 3.3", "B", 528, 528 - 34 - 66},
        {VolumeBlank::Dos140, "new.po", "DOS 3.3", "B", 528, 528 - 34 - 66},
        {VolumeBlank::Dos140, "new.2mg", "DOS 3.3", "B", 528, 528 - 34 - 66},
        {VolumeBlank::Prodos140, "new.po", "ProDOS", "BIN", 273, 273 - 17 - 33},
        {VolumeBlank::Prodos140, "new.dsk", "ProDOS", "BIN", 273, 273 - 17 - 33},
        {VolumeBlank::Prodos800, "new.2mg", "ProDOS", "BIN", 1593, 1593 - 17 - 33},
    };
    const ByteArray hires = pattern(8192, 3), doubleHires = pattern(16384, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.system);
        VolumeWrite w = volumeblank(c.kind, c.file, "NEW.DISK", kWhen);
        ASSERT_EQ(w.Error, "");
        const Volume blank = volumeopen(w.File, c.file);
        ASSERT_EQ(blank.Error, "");
        EXPECT_EQ(blank.HasDos ? blank.Dos.FreeSectors : blank.Prodos.FreeBlocks, c.freeBefore);
        w = volumeaddscreen(w.File, c.file, "HIRES", hires, kWhen);
        ASSERT_EQ(w.Error, "");
        w = volumeaddscreen(w.File, c.file, "DOUBLE", doubleHires, kWhen);
        ASSERT_EQ(w.Error, "");
        EXPECT_EQ(w.System, c.system);
        const Volume v = volumeopen(w.File, c.file);
        ASSERT_EQ(v.Error, "");
        EXPECT_EQ(v.HasDos ? v.Dos.FreeSectors : v.Prodos.FreeBlocks, c.freeAfter);
        ASSERT_EQ(v.Entries.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(v.Entries[i].TypeName, c.type);
            EXPECT_EQ(v.Entries[i].Aux, 0x2000u);
        }
        EXPECT_EQ(volumeread(v, 0).Bytes, hires);
        EXPECT_EQ(volumeread(v, 1).Bytes, doubleHires);
        EXPECT_EQ(volumeaddscreen(w.File, c.file, "HIRES", hires, kWhen).Error,
                  std::string(c.system) + (v.HasDos ? ": Eine Datei HIRES gibt es auf der Diskette schon."
                                                    : ": Eine Datei HIRES gibt es auf dem Volume schon."));
    }
    EXPECT_EQ(volumeblank(VolumeBlank::Prodos800, "big.do", "BIG", kWhen).Error,
              "Ein 800-KB-Abbild wird nur in ProDOS-Blockfolge geschrieben (.po oder .2mg).");
}

// Files are added until the disk is full: the one that no longer fits is
// refused with the count, and everything written before still reads back.
TEST(Apple2Disk, NearlyFullDisksKeepTheirFiles)
{
    for (const VolumeBlank kind : {VolumeBlank::Dos140, VolumeBlank::Prodos140}) {
        const bool dos = kind == VolumeBlank::Dos140;
        SCOPED_TRACE(dos ? "DOS 3.3" : "ProDOS");
        ByteArray file = volumeblank(kind, "full.dsk", "FULL", kWhen).File;
        std::vector<ByteArray> written;
        std::string error;
        for (int i = 0; error.empty(); ++i) {
            ByteArray screen = pattern(8192, static_cast<uint8_t>(i));
            VolumeWrite w = volumeaddscreen(file, "full.dsk", "P" + std::to_string(i), screen, kWhen);
            error = w.Error;
            if (error.empty()) file = std::move(w.File), written.push_back(std::move(screen));
        }
        // 528 free sectors take 15 screens of 34 (18 left); 273 free blocks take 16 of 17 (1 left).
        EXPECT_EQ(error, dos ? "DOS 3.3: Die Diskette ist zu voll: 34 Sektoren nötig, 18 frei."
                             : "ProDOS: Das Volume ist zu voll: 17 Blöcke nötig, 1 frei.");
        const Volume v = volumeopen(file, "full.dsk");
        ASSERT_EQ(v.Error, "");
        ASSERT_EQ(v.Entries.size(), written.size());
        for (size_t i = 0; i < written.size(); ++i) EXPECT_EQ(volumeread(v, i).Bytes, written[i]) << i;
        // A small file still fits in what is left.
        EXPECT_EQ(volumeaddscreen(file, "full.dsk", "SMALL", ByteArray(100, 9), kWhen).Error, "");
    }
}

TEST(Apple2Disk, FullCatalogsAreReported)
{
    ByteArray dos = dosformat();
    std::string error;
    for (int i = 0; error.empty(); ++i) {
        DosWrite w = dosaddfile(dos, "F" + std::to_string(i), kDosTypeText, ByteArray(1, 1));
        error = w.Error;
        if (error.empty()) dos = std::move(w.Image);
    }
    EXPECT_EQ(error, "DOS 3.3: Der Katalog der Diskette ist voll.");
    EXPECT_EQ(doscatalog(dos).Entries.size(), 15u * 7u);

    ByteArray prodos = prodosformat(1600, "FULL", kWhen);
    error.clear();
    for (int i = 0; error.empty(); ++i) {
        ProdosWrite w = prodosaddfile(prodos, "F" + std::to_string(i), kProdosTypeBinary, 0, ByteArray(1, 1), kWhen);
        error = w.Error;
        if (error.empty()) prodos = std::move(w.Image);
    }
    EXPECT_EQ(error, "ProDOS: Das Volume-Verzeichnis ist voll.");
    EXPECT_EQ(prodoscatalog(prodos).Entries.size(), 4u * 13u - 1u);
}

TEST(Apple2Disk, FileNamesFollowEachSystemsRules)
{
    struct Case {
        const char* name;
        const char* dos;
        const char* prodos;
    } cases[] = {
        {"PICTURE.2", "", ""},
        {"MY PICTURE", "", "Ein ProDOS Name besteht aus Großbuchstaben, Ziffern und Punkten."},
        {"", "Ein DOS 3.3 Dateiname hat 1 bis 30 Zeichen.", "Ein ProDOS Name hat 1 bis 15 Zeichen."},
        {"2PICTURES", "Ein DOS 3.3 Dateiname beginnt mit einem Buchstaben.",
         "Ein ProDOS Name beginnt mit einem Großbuchstaben."},
        {"A,B", "Ein DOS 3.3 Dateiname besteht aus Großbuchstaben, Ziffern und Satzzeichen außer dem Komma.",
         "Ein ProDOS Name besteht aus Großbuchstaben, Ziffern und Punkten."},
        {"Picture", "Ein DOS 3.3 Dateiname besteht aus Großbuchstaben, Ziffern und Satzzeichen außer dem Komma.",
         "Ein ProDOS Name besteht aus Großbuchstaben, Ziffern und Punkten."},
        {"SIXTEEN.LETTERS1", "", "Ein ProDOS Name hat 1 bis 15 Zeichen."},
        {"THIRTY.ONE.LETTERS.ARE.TOO.MAN", "", "Ein ProDOS Name hat 1 bis 15 Zeichen."},
        {"THIRTY.ONE.LETTERS.ARE.TOO.MANY", "Ein DOS 3.3 Dateiname hat 1 bis 30 Zeichen.",
         "Ein ProDOS Name hat 1 bis 15 Zeichen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dosnameproblem(c.name), c.dos);
        EXPECT_EQ(prodosnameproblem(c.name), c.prodos);
    }
}

// No Debian package lists DOS 3.3 or ProDOS images, so what the writer puts
// on a disk is checked here against the documented layout, byte by byte,
// as an emulator's DOS or ProDOS reads it.
TEST(Apple2Disk, WrittenDisksFollowTheDocumentedLayout)
{
    ByteArray dos = volumeaddscreen(volumeblank(VolumeBlank::Dos140, "d.do", "", kWhen).File, "d.do", "PIC",
                                    pattern(8192, 0), kWhen)
                        .File;
    ASSERT_EQ(dos.size(), 143360u);
    const uint8_t* vtoc = dosSector(dos, 17, 0);
    EXPECT_EQ((ByteArray{vtoc[1], vtoc[2], vtoc[3], vtoc[0x27], vtoc[0x34], vtoc[0x35], vtoc[0x36], vtoc[0x37]}),
              (ByteArray{17, 15, 3, 122, 35, 16, 0x00, 0x01}));
    const uint8_t* entry = dosSector(dos, 17, 15) + 0x0b;
    EXPECT_EQ(entry[2], 0x04);                                                  // B, unlocked
    EXPECT_EQ(ByteArray(entry + 3, entry + 6), (ByteArray{0xd0, 0xc9, 0xc3}));  // "PIC" in high ASCII
    EXPECT_EQ(entry[6], 0xa0);                                                  // padded with blanks
    EXPECT_EQ(entry[0x21], 34);                                                 // one list sector, 33 data sectors
    const uint8_t* list = dosSector(dos, entry[0], entry[1]);
    const uint8_t* first = dosSector(dos, list[0x0c], list[0x0d]);
    EXPECT_EQ(ByteArray(first, first + 4), (ByteArray{0x00, 0x20, 0x00, 0x20}));  // load at $2000, 8192 bytes
    EXPECT_EQ(vtoc[0x38 + 4 * entry[0]] & (1 << (entry[1] - 8)), 0);              // the list sector is marked in use

    ByteArray prodos = volumeaddscreen(volumeblank(VolumeBlank::Prodos140, "p.po", "PICS", kWhen).File, "p.po", "PIC",
                                       pattern(8192, 0), kWhen)
                           .File;
    const uint8_t* header = block(prodos, 2) + 4;
    EXPECT_EQ(header[0], 0xf4);  // volume header, name of 4
    EXPECT_EQ(header[0x1f], 0x27);
    EXPECT_EQ(header[0x20], 0x0d);
    EXPECT_EQ(header[0x21], 1);  // one file
    EXPECT_EQ(header[0x25] | (header[0x26] << 8), 280);
    const uint8_t* file = header + 0x27;
    EXPECT_EQ(file[0], 0x23);                           // sapling, name of 3
    EXPECT_EQ(file[0x10], 0x06);                        // BIN
    EXPECT_EQ(file[0x1f] | (file[0x20] << 8), 0x2000);  // aux type: load address
    EXPECT_EQ(file[0x13], 17);                          // index block and 16 data blocks
    EXPECT_EQ(file[0x15] | (file[0x16] << 8) | (file[0x17] << 16), 8192);
    EXPECT_EQ(file[0x25], 2);  // its directory's key block
    const uint8_t* index = block(prodos, file[0x11] | (file[0x12] << 8));
    const uint8_t* data = block(prodos, index[0] | (index[256] << 8));
    const ByteArray screen = pattern(8192, 0);
    EXPECT_EQ(ByteArray(data, data + 512), ByteArray(screen.begin(), screen.begin() + 512));
}

// Writing onto the real images keeps their files, their order and the
// .2mg comment; a disk with both systems is not written.
TEST(Apple2Disk, ScreensAddToRealImages)
{
    SKIP_WITHOUT_SHARED();
    const ByteArray screen = pattern(8192, 11);
    for (const char* name :
         {"dos33-blank-nodos.do", "prodos-simple-dir-test.po", "prodos-extended.do", "2img-prodos-disk.2mg"}) {
        SCOPED_TRACE(name);
        const ByteArray original = sharedDisk(name);
        const Volume before = volumeopen(original, name);
        const VolumeWrite w = volumeaddscreen(original, name, "NEW.PIC", screen, kWhen);
        ASSERT_EQ(w.Error, "");
        ASSERT_EQ(w.File.size(), original.size());
        const Volume after = volumeopen(w.File, name);
        ASSERT_EQ(after.Error, "");
        EXPECT_EQ(after.DosOrder, before.DosOrder);
        ASSERT_EQ(after.Entries.size(), before.Entries.size() + 1);
        for (size_t i = 0; i < before.Entries.size(); ++i) {
            EXPECT_EQ(volumeread(after, i).Bytes, volumeread(before, i).Bytes) << before.Entries[i].Name;
        }
        size_t index = 0;
        ASSERT_NE(findEntry(after, "NEW.PIC", &index), nullptr);
        EXPECT_EQ(volumeread(after, index).Bytes, screen);
        if (before.TwoImg.Present) {
            EXPECT_TRUE(std::equal(original.begin(), original.begin() + 64, w.File.begin()));
            EXPECT_TRUE(std::equal(original.end() - 91, original.end(), w.File.end() - 91));  // the comment chunk
        }
    }
    EXPECT_EQ(volumeaddscreen(sharedDisk("hybrid-dos-prodos.do"), "h.do", "NEW", screen, kWhen).Error,
              "Auf eine Diskette mit DOS 3.3 und ProDOS zugleich wird nicht geschrieben: beide verwalten dieselben "
              "Sektoren.");
}

// The readers of the classic PC and retro picture formats (Targa, PCX,
// ICO and CUR, QOI, Sun raster, SGI, IFF ILBM, MacPaint) against the
// outside decoders' reading of files Debian's tools wrote
// (tests/data/classic, made by make_fixtures.sh there), on files built
// here for the kinds no tool writes, and on damaged and lying files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "codecs/picture_decode.h"
#include "codecs/picture_decode_classic.h"
#include "codecs/picture_decode_direct.h"
#include "support/prodos_files.h"
#include "support/testing.h"
#include "tools/files.h"
#include "tools/checked.h"

namespace {

// The outside decoder's reading, stored as an 8-bit RGBA PNG; the direct
// PNG decoder premultiplies it.
PlatformPicture classicexpected(const std::string& png)
{
    PlatformPicture p;
    EXPECT_EQ(platformdecodepngdirect(readTestData(png), p), DirectDecode::Decoded) << png;
    return p;
}

struct Format {
    const char* name;
    std::vector<std::string> extensions;
    bool (*sniff)(const ByteArray&);
    std::optional<PlatformPicture> (*decode)(const ByteArray&);
};

// Where two pictures of one size first differ by more than 2 in a
// component, for the failure message.
std::string classicfirstdifference(const PlatformPicture& a, const PlatformPicture& b)
{
    if (a.Pixels.size() != b.Pixels.size()) return "sizes differ";
    for (size_t i = 0; i < a.Pixels.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int d =
                static_cast<int>((a.Pixels[i] >> shift) & 255) - static_cast<int>((b.Pixels[i] >> shift) & 255);
            if (d > 2 || d < -2) {
                char text[96];
                std::snprintf(text, sizeof text, "pixel %zu: %08X, expected %08X", i, a.Pixels[i], b.Pixels[i]);
                return text;
            }
        }
    }
    return "";
}

const std::vector<Format>& classicformats()
{
    static const std::vector<Format> formats = {
        {"Targa", {".tga"}, istgafile, platformdecodetga},
        {"PCX", {".pcx"}, ispcxfile, platformdecodepcx},
        {"ICO", {".ico", ".cur"}, isicofile, platformdecodeico},
        {"QOI", {".qoi"}, isqoifile, platformdecodeqoi},
        {"Sun raster", {".ras"}, issunfile, platformdecodesun},
        {"SGI", {".sgi"}, issgifile, platformdecodesgi},
        {"ILBM", {".iff"}, isilbmfile, platformdecodeilbm},
        {"MacPaint", {".mac"}, ismacpaintfile, platformdecodemacpaint},
    };
    return formats;
}

const Format* classicformatof(const std::string& file)
{
    for (const Format& f : classicformats()) {
        for (const std::string& e : f.extensions) {
            if (file.size() >= e.size() && file.compare(file.size() - e.size(), e.size(), e) == 0) return &f;
        }
    }
    return nullptr;
}

// Every fixture of tests/data/classic that has an expectation beside it.
std::vector<std::string> classicfixtures()
{
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(testDataPath("classic"))) {
        const std::string name = e.path().filename().string();
        if (classicformatof(name) != nullptr) files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// Targa: ImageMagick's and netpbm's true colour at 16, 24 and 32 bits,
// grey, colour-mapped with 24 and 16-bit maps, plain and run-length, with
// alpha. PCX: 24 bits, 256 colours, 16 colours in 4 planes and packed, 4
// colours in 2 planes and packed, black and white. ICO: the largest of
// four sizes, 32 bits with alpha, PNG inside, 16 colours with the mask;
// CUR. QOI: RGB and alpha. Sun raster: 1, 8, 24, 32 bits, plain and
// run-length, with a colour map. SGI: grey, RGB, RGB and alpha, 8 and 16
// bits, verbatim and run-length. ILBM: 1, 4, 8 planes, HAM6, HAM8, 24
// bits, ByteRun1 and uncompressed. MacPaint. Each is opened by its
// content, as the program opens a file of any name.
TEST(ClassicReaders, FilesOfDebiansToolsAgreeWithTheOutsideDecoder)
{
    const std::vector<std::string> files = classicfixtures();
    ASSERT_FALSE(files.empty());
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const std::string stem = name.substr(0, name.rfind('.'));
        const ByteArray bytes = readTestData("classic/" + name);
        ASSERT_FALSE(bytes.empty());
        const Format* format = classicformatof(name);
        EXPECT_TRUE(format->sniff(bytes)) << format->name;
        const auto ours = platformdecodepicture(bytes);
        ASSERT_TRUE(ours.has_value());
        const PlatformPicture want = classicexpected("classic/" + stem + ".png");
        EXPECT_LE(largestdifference(*ours, want), 2) << classicfirstdifference(*ours, want);
    }
}

// No reader claims another's file, and none claims a file of another
// kind: Targa's and MacPaint's tests, which have no signature to go by,
// take none of the real files of tests/data/external (the Apple II
// screens of exactly 8192 and 16384 bytes and character sets, the BMP
// suite, PngSuite), nor the TIFF, PSD, PAM and JPEG fixtures.
TEST(ClassicReaders, EachFileIsClaimedByItsOwnReaderAlone)
{
    std::vector<std::string> files;
    for (const std::string& name : classicfixtures()) files.push_back("classic/" + name);
    for (const auto& e : std::filesystem::recursive_directory_iterator(testDataPath("external"))) {
        if (e.is_regular_file()) files.push_back(std::filesystem::relative(e.path(), testDataPath("")).string());
    }
    for (const char* other : {"readers/tif_rgb8_none.tif", "readers/psd_rgb8_rle.psd", "readers/pam_rgb8.pam",
                              "picture_decode/baseline420.jpg"}) {
        files.push_back(other);
    }
    ASSERT_GT(files.size(), 250u);
    for (const std::string& file : files) {
        const ByteArray bytes = readTestData(file);
        const Format* own = classicformatof(file);
        for (const Format& f : classicformats()) {
            EXPECT_EQ(f.sniff(bytes), &f == own) << file << " as " << f.name;
        }
    }
}

namespace {

ByteArray le16(uint32_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
ByteArray be16(uint32_t v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }
ByteArray be32(uint32_t v)
{
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}
ByteArray operator+(ByteArray a, const ByteArray& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A Targa file: header (no identification, origin 0), colour map, pixels.
ByteArray tga(uint8_t type, uint16_t width, uint16_t height, uint8_t bits, uint8_t descriptor, const ByteArray& pixels,
              const ByteArray& map = {}, uint8_t mapbits = 0, uint16_t mapfirst = 0)
{
    const uint32_t entries = mapbits == 0 ? 0 : static_cast<uint32_t>(map.size() / ((mapbits + 7) / 8));
    ByteArray b = {0, static_cast<uint8_t>(map.empty() ? 0 : 1), type};
    b = b + le16(mapfirst) + le16(entries) + ByteArray{mapbits} + le16(0) + le16(0) + le16(width) + le16(height) +
        ByteArray{bits, descriptor};
    return b + map + pixels;
}

// An IFF ILBM file of the given chunks after BMHD.
ByteArray ilbm(uint16_t width, uint16_t height, uint8_t planes, uint8_t masking, uint8_t compression,
               const ByteArray& chunks, const char* kind = "ILBM", uint8_t xAspect = 10, uint8_t yAspect = 11)
{
    ByteArray bmhd = be16(width) + be16(height) + be32(0) + ByteArray{planes, masking, compression, 0} + be16(0) +
                     ByteArray{xAspect, yAspect} + be16(width) + be16(height);
    ByteArray body = ByteArray{'B', 'M', 'H', 'D'} + be32(20) + bmhd + chunks;
    ByteArray form = {'F', 'O', 'R', 'M'};
    form = form + be32(static_cast<uint32_t>(body.size() + 4)) +
           ByteArray{static_cast<uint8_t>(kind[0]), static_cast<uint8_t>(kind[1]), static_cast<uint8_t>(kind[2]),
                     static_cast<uint8_t>(kind[3])};
    return form + body;
}

ByteArray chunk(const char* id, const ByteArray& data)
{
    ByteArray c = {static_cast<uint8_t>(id[0]), static_cast<uint8_t>(id[1]), static_cast<uint8_t>(id[2]),
                   static_cast<uint8_t>(id[3])};
    c = c + be32(static_cast<uint32_t>(data.size())) + data;
    if (data.size() % 2 != 0) c.push_back(0);
    return c;
}

struct Built {
    const char* name;
    ByteArray file;
    int64_t width;
    std::vector<uint32_t> expected;  // premultiplied
};

void expectbuilt(const Built& c)
{
    SCOPED_TRACE(c.name);
    const auto p = platformdecodepicture(c.file);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->Width, c.width);
    EXPECT_EQ(p->Pixels, c.expected);
}

}  // namespace

// Targa's kinds the tools do not write: rows stored from the top and
// pixels from the right, 15-bit colour, grey with alpha, a colour map that
// starts past index 0, a 32-bit file whose descriptor names no alpha bits
// (opaque), and one with alpha bits whose alphas are all 0 (taken as
// opaque, as the programs that write such files mean it).
TEST(ClassicReaders, TargaKindsNoToolWrites)
{
    const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu, white = 0xFFFFFFFFu;
    const ByteArray bgr = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};  // red, green, blue, white
    const Built cases[] = {
        {"bottom-up", tga(2, 2, 2, 24, 0, bgr), 2, {blue, white, red, green}},
        {"top-down", tga(2, 2, 2, 24, 0x20, bgr), 2, {red, green, blue, white}},
        {"top-down from the right", tga(2, 2, 2, 24, 0x30, bgr), 2, {green, red, white, blue}},
        {"15 bits", tga(2, 2, 1, 15, 0x20, le16(0x7C00) + le16(0x801F)), 2, {red, blue}},
        {"16 bits, one alpha bit", tga(2, 2, 1, 16, 0x21, le16(0x7C00) + le16(0x801F)), 2, {0x00000000u, blue}},
        {"grey and alpha", tga(3, 2, 1, 16, 0x28, {200, 255, 100, 0}), 2, {0xFFC8C8C8u, 0x00000000u}},
        {"map from index 10", tga(1, 2, 1, 8, 0x20, {10, 11}, {0, 0, 255, 255, 0, 0}, 24, 10), 2, {red, blue}},
        {"32 bits without alpha bits", tga(2, 1, 1, 32, 0x20, {0, 0, 255, 0}), 1, {red}},
        {"32 bits, every alpha 0", tga(2, 1, 1, 32, 0x28, {0, 0, 255, 0}), 1, {red}},
        {"run-length across rows", tga(10, 3, 2, 24, 0x20, {0x85, 255, 0, 0}), 3, {blue, blue, blue, blue, blue, blue}},
    };
    for (const Built& c : cases) expectbuilt(c);
}

// ILBM's kinds netpbm does not write: Extra Half-Brite (by CAMG, and by a
// map of 32 colours for six planes), a mask plane, PBM's one byte a pixel,
// a map of 4-bit colours (widened: 0xF0 is 255), an index past a short map
// (black), and a ByteRun1 run across the rows of the planes.
TEST(ClassicReaders, IlbmKindsNoToolWrites)
{
    ByteArray map32(32 * 3, 0);
    map32[3 * 1] = 200;  // entry 1: red 200, so entry 33 is red 100
    const ByteArray ehbrow = ByteArray{0xC0, 0} + ByteArray(8, 0) + ByteArray{0x80, 0};  // pixel 0: 1 + 32, pixel 1: 1
    const Built cases[] = {
        {"EHB by CAMG",
         ilbm(2, 1, 6, 0, 0,
              chunk("CMAP", ByteArray(map32.begin(), map32.begin() + 48)) + chunk("CAMG", be32(0x80)) +
                  chunk("BODY", ehbrow)),
         2,
         {0xFF640000u, 0xFFC80000u}},
        {"EHB by a map of 32",
         ilbm(2, 1, 6, 0, 0, chunk("CMAP", map32) + chunk("BODY", ehbrow)),
         2,
         {0xFF640000u, 0xFFC80000u}},
        {"mask plane",
         ilbm(2, 1, 1, 1, 0, chunk("CMAP", {0, 0, 0, 255, 255, 255}) + chunk("BODY", {0xC0, 0, 0x40, 0})),
         2,
         {0x00000000u, 0xFFFFFFFFu}},
        {"PBM chunky",
         ilbm(3, 1, 8, 0, 0, chunk("CMAP", {0, 0, 0, 9, 8, 7, 1, 2, 3}) + chunk("BODY", {2, 1, 0, 0}), "PBM "),
         3,
         {0xFF010203u, 0xFF090807u, 0xFF000000u}},
        {"4-bit map",
         ilbm(2, 1, 1, 0, 0, chunk("CMAP", {0, 0, 0, 0xF0, 0x80, 0}) + chunk("BODY", {0x40, 0})),
         2,
         {0xFF000000u, 0xFFFF8800u}},
        {"index past the map",
         ilbm(2, 1, 2, 0, 0, chunk("CMAP", {0, 0, 0, 9, 9, 9}) + chunk("BODY", {0x80, 0, 0x80, 0})),
         2,
         {0xFF000000u, 0xFF000000u}},
        {"run across planes",
         ilbm(16, 1, 2, 0, 1, chunk("CMAP", {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}) + chunk("BODY", {0xFD, 0xFF})), 16,
         std::vector<uint32_t>(16, 0xFF030303u)},
    };
    for (const Built& c : cases) expectbuilt(c);
}

// A MacPaint document read as it is, behind a MacBinary header (whose
// data fork length cuts off what follows), and cut short behind one: the
// rows it holds are read, the rest is white. Without the header a cut
// document is no MacPaint file at all.
// The header's pixel aspect becomes the smallest display zoom within 10 %
// of it: the Amiga's screen modes, the super hi-res shape, aspects no zoom
// of at most 6 meets (the closest is taken) and none at all.
TEST(ClassicReaders, IlbmAspectGivesTheDisplayZoom)
{
    const struct {
        uint8_t X, Y;
        int64_t Width, Height;
    } cases[] = {
        {10, 11, 1, 1}, {5, 11, 1, 2}, {20, 11, 2, 1}, {1, 1, 1, 1},  {5, 6, 4, 5},
        {44, 52, 4, 5}, {1, 3, 1, 3},  {255, 1, 6, 1}, {0, 11, 1, 1}, {10, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.X) + ":" + std::to_string(c.Y));
        const ByteArray file = ilbm(2, 1, 1, 0, 0, chunk("BODY", {0x40, 0}), "ILBM", c.X, c.Y);
        ASSERT_TRUE(platformdecodeilbm(file).has_value());
        const IlbmZoom zoom = ilbmzoom(file);
        EXPECT_EQ(zoom.Width, c.Width);
        EXPECT_EQ(zoom.Height, c.Height);
    }
    // netpbm writes 10 : 10.
    const IlbmZoom netpbm = ilbmzoom(readTestData("classic/ilbm_netpbm_planes4.iff"));
    EXPECT_EQ(netpbm.Width, 1);
    EXPECT_EQ(netpbm.Height, 1);
}

TEST(ClassicReaders, MacPaintWithAndWithoutMacBinary)
{
    const ByteArray document = readTestData("classic/macpaint_netpbm.mac");
    ASSERT_FALSE(document.empty());
    const PlatformPicture want = classicexpected("classic/macpaint_netpbm.png");
    ByteArray header(128, 0);
    header[1] = 5;
    std::copy_n("PAINT", 5, header.begin() + 2);
    std::copy_n("PNTGMPNT", 8, header.begin() + 65);
    const ByteArray length = be32(static_cast<uint32_t>(document.size()));
    std::copy(length.begin(), length.end(), header.begin() + 83);
    const ByteArray wrapped = header + document + ByteArray(300, 0x55);
    for (const ByteArray* file : {&document, &wrapped}) {
        const auto p = platformdecodepicture(*file);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(largestdifference(*p, want), 0);
    }
    // The picture's black rows are all at the top: cut after them, the
    // wrapped document still shows them.
    const ByteArray cut(wrapped.begin(), wrapped.begin() + 128 + 512 + 400);
    const auto p = platformdecodepicture(cut);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->Pixels[0], want.Pixels[0]);
    EXPECT_EQ(p->Pixels.back(), 0xFFFFFFFFu);
    EXPECT_FALSE(ismacpaintfile(ByteArray(document.begin(), document.begin() + 512 + 400)));
}

// The real MacPaint document of the shared test data (read out of its
// ShrinkIt disk image) agrees pixel for pixel with netpbm's macptopbm,
// run on the same bytes.
TEST(ClassicReaders, RealMacPaintAgreesWithNetpbm)
{
    const ByteArray document = prodostestfile(sharedtestvolume(), "GRAPHICS/ESCHERWATER.MAC");
    if (document.empty()) GTEST_SKIP() << "shared test data missing";
    if (std::system("command -v macptopbm >/dev/null 2>&1") != 0) GTEST_SKIP() << "netpbm is not installed";
    const std::string folder = makeTempFolder();
    ASSERT_EQ(setbinarytofile(folder + "/escher.mac", document), 0);
    ASSERT_EQ(std::system(("macptopbm '" + folder + "/escher.mac' > '" + folder + "/escher.pbm' 2>/dev/null").c_str()),
              0);
    const ByteArray pbm = getbinaryfromfile(folder + "/escher.pbm");
    const std::string header = "P4\n576 720\n";
    ASSERT_GE(pbm.size(), header.size() + 72 * 720);
    ASSERT_EQ(std::string(pbm.begin(), pbm.begin() + static_cast<std::ptrdiff_t>(header.size())), header);
    const auto ours = platformdecodepicture(document);
    ASSERT_TRUE(ours.has_value());
    ASSERT_EQ(ours->Width, 576);
    ASSERT_EQ(ours->Height, 720);
    size_t differing = 0, black = 0;
    for (size_t i = 0; i < 576 * 720; ++i) {
        const bool ink = ((pbm[header.size() + i / 8] >> (7 - i % 8)) & 1) != 0;
        black += ink ? 1 : 0;
        differing += (ours->Pixels[i] == (ink ? 0xFF000000u : 0xFFFFFFFFu)) ? 0 : 1;
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(black, 576u * 720u / 10);  // a picture, not a blank page
}

// Every fixture cut short at many places: a reader either refuses it or
// gives a whole picture, never reads past the end; cut to a half or three
// quarters, which takes pixels (and the 256 colours at the end of a PCX
// file), it is refused. A MacPaint document behind its MacBinary header
// is the exception, read as far as it goes (see above).
TEST(ClassicReaders, CutFilesAreRefusedOrWhole)
{
    for (const std::string& name : classicfixtures()) {
        const ByteArray whole = readTestData("classic/" + name);
        const Format* format = classicformatof(name);
        for (size_t n = 0; n < whole.size(); n += std::max<size_t>(1, whole.size() / 97)) {
            const ByteArray cut(whole.begin(), whole.begin() + static_cast<long>(n));
            const auto p = format->decode(cut);
            if (p) {
                EXPECT_EQ(p->Pixels.size(), static_cast<size_t>(p->Width * p->Height)) << name << " cut at " << n;
            }
        }
        for (size_t keep : {whole.size() / 2, whole.size() * 3 / 4}) {
            const ByteArray cut(whole.begin(), whole.begin() + static_cast<long>(keep));
            EXPECT_FALSE(format->decode(cut).has_value()) << name << " cut to " << keep;
        }
    }
}

// Headers that claim more than their files hold, lengths and offsets that
// point outside the file, and colour indices past the colour map: each is
// refused, at once and without allocating for the size it claims.
TEST(ClassicReaders, LyingFilesAreRefused)
{
    ByteArray ico = readTestData("classic/ico_im_palette.ico");
    ASSERT_GT(ico.size(), 22u);
    ByteArray icooffset = ico;
    icooffset[18] = 0xFF;  // the first image's offset far past the end
    icooffset[19] = 0xFF;
    icooffset[20] = 0xFF;
    ByteArray icoindex = ico;  // the 16-colour image says it uses 2 colours: indices 2 to 15 lie past them
    icoindex[ByteReader(icoindex).u32leAt(18) + 32] = 2;

    ByteArray sgi = readTestData("classic/sgi_im_rgb_rle.sgi");
    ASSERT_GT(sgi.size(), 520u);
    ByteArray sgitable = sgi;  // the first row's offset past the end
    sgitable[512] = 0x7F;

    const ByteArray big16 = be16(16000);
    struct Case {
        const char* name;
        ByteArray file;
    };
    const Case cases[] = {
        {"Targa 16000 x 16000, run-length, a few bytes",
         tga(10, 16000, 16000, 24, 0, ByteArray(100, 0xFF)) + ByteArray(18, 0) +
             ByteArray{'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O', 'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0}},
        {"Targa index past the map", tga(1, 2, 1, 8, 0, {0, 2}, {0, 0, 255, 255, 0, 0}, 24)},
        {"Targa index below the map's first", tga(1, 2, 1, 8, 0, {5, 6}, {0, 0, 255, 255, 0, 0}, 24, 6)},
        {"PCX 16000 x 16000, run-length", ByteArray{0x0A, 5, 1, 8, 0, 0, 0, 0, 0x7F, 0x3E, 0x7F, 0x3E} +
                                              ByteArray(53, 0) + ByteArray{1, 0x80, 0x3E} + ByteArray(61, 0) +
                                              ByteArray(2000, 0xFF)},
        {"ICO offset past the end", icooffset},
        {"ICO index past its colours", icoindex},
        {"QOI 16000 x 16000",
         ByteArray{'q', 'o', 'i', 'f'} + be32(16000) + be32(16000) + ByteArray{4, 0} + ByteArray(100, 0xFD)},
        {"QOI five channels", ByteArray{'q', 'o', 'i', 'f'} + be32(1) + be32(1) + ByteArray{5, 0, 0xFE, 1, 2, 3}},
        {"Sun 16000 x 16000, run-length", be32(0x59A66A95) + be32(16000) + be32(16000) + be32(8) + be32(0) + be32(2) +
                                              be32(0) + be32(0) + ByteArray(300, 0x80)},
        {"Sun map past the end",
         be32(0x59A66A95) + be32(1) + be32(1) + be32(8) + be32(2) + be32(1) + be32(1) + be32(999) + ByteArray(8, 0)},
        {"Sun index past the map", be32(0x59A66A95) + be32(2) + be32(1) + be32(8) + be32(2) + be32(1) + be32(1) +
                                       be32(6) + ByteArray{1, 2, 3, 4, 5, 6, 0, 2}},
        {"SGI row offset past the end", sgitable},
        {"SGI 16000 x 16000 x 4, run-length",
         ByteArray{0x01, 0xDA, 1, 1} + be16(3) + big16 + big16 + be16(4) + ByteArray(500, 0)},
        {"ILBM 16000 x 16000 of 8 planes", ilbm(16000, 16000, 8, 0, 1, chunk("BODY", ByteArray(64, 0x81)))},
        {"ILBM chunk longer than the file", ilbm(8, 1, 1, 0, 0, ByteArray{'B', 'O', 'D', 'Y'} + be32(0x7FFFFFFF))},
        {"ILBM no body", ilbm(8, 1, 1, 0, 0, chunk("CMAP", {0, 0, 0, 255, 255, 255}))},
        {"ILBM 9 planes", ilbm(8, 1, 9, 0, 0, chunk("BODY", ByteArray(18, 0)))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(platformdecodepicture(c.file).has_value());
    }
}

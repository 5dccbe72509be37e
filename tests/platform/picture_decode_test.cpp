// The direct PNG and JPEG decoders against ImageMagick's decode of the
// same files (made at test time with mogrify; the comparisons are skipped
// where ImageMagick is not installed): same pixels within one level, same
// failures, and the right files declined.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "codecs/picture_decode_direct.h"
#include "codecs/picture_decode_readers.h"
#include "codecs/picture_orientation.h"
#include "support/testing.h"

namespace {

const std::string kSuite = "external/pngsuite/png/";
const std::string kOwn = "picture_decode/";

struct Direct {
    DirectDecode outcome;
    PlatformPicture picture;
};

Direct decodedirect(const ByteArray& bytes)
{
    Direct d{DirectDecode::Declined, {}};
    d.outcome = platformdecodepngdirect(bytes, d.picture);
    if (d.outcome == DirectDecode::Declined) d.outcome = platformdecodejpegdirect(bytes, d.picture);
    return d;
}

uint32_t big32(const ByteArray& b, size_t at)
{
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// The PNG file without the chunks named in drop (CRCs stay valid, as
// every kept chunk is copied whole).
ByteArray withoutchunks(const ByteArray& png, const std::set<std::string>& drop)
{
    ByteArray out(png.begin(), png.begin() + 8);
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const size_t length = big32(png, at);
        if (length > png.size() - at - 12) break;
        const std::string type(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8);
        if (drop.count(type) == 0)
            out.insert(out.end(), png.begin() + static_cast<long>(at),
                       png.begin() + static_cast<long>(at + 12 + length));
        at += 12 + length;
    }
    out.insert(out.end(), png.begin() + static_cast<long>(at), png.end());
    return out;
}

const std::set<std::string> kColourChunks = {"gAMA", "cHRM", "sRGB"};

std::vector<std::string> suitefiles()
{
    std::vector<std::string> names;
    const std::string root = testDataPath(kSuite);
    if (!std::filesystem::is_directory(root)) return names;
    for (const auto& e : std::filesystem::directory_iterator(root)) {
        if (e.path().extension() == ".png") names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// ImageMagick's decodes of the files, 8 bits a sample, read back from the
// PAM files one mogrify run writes for all of them (colours as stored: it
// applies no gamma and no profile on reading; CMYK brought to RGB plainly).
// Nothing for a file it does not read; an empty list where ImageMagick is
// not installed.
ByteArray readfile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return ByteArray(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::optional<PlatformPicture>> imagemagick(const std::vector<ByteArray>& files)
{
    std::vector<std::optional<PlatformPicture>> out;
    if (std::system("command -v mogrify >/dev/null 2>&1") != 0) return out;
    const std::string folder = makeTempFolder();
    for (size_t i = 0; i < files.size(); ++i) {
        std::ofstream(folder + "/" + std::to_string(i) + ".img", std::ios::binary)
            .write(reinterpret_cast<const char*>(files[i].data()), static_cast<std::streamsize>(files[i].size()));
    }
    const std::string command =
        "cd '" + folder + "' && mogrify -colorspace sRGB -depth 8 -format pam *.img >/dev/null 2>&1";
    [[maybe_unused]] const int status = std::system(command.c_str());
    for (size_t i = 0; i < files.size(); ++i)
        out.push_back(platformdecodepam(readfile(folder + "/" + std::to_string(i) + ".pam")));
    return out;
}

}  // namespace

// Every good PngSuite file: bit depths 1 to 16, grey, colour, palette,
// alpha, tRNS, interlaced, odd sizes, ancillary chunks. Nearly all of them
// carry a gAMA chunk that is not sRGB's, so as they are they go the PNG
// reader's converting way; without their colour chunks they go the direct
// way and must give ImageMagick's pixels within one level (the roundings of
// 16-bit samples and of premultiplying differ by one). The two 16-bit
// colour files with a tRNS colour (tbbn2c16, tbgn2c16) are compared without
// tRNS; their transparency is checked separately below.
TEST(PictureDecodeDirect, PngSuiteGivesImageMagicksPixels)
{
    const auto names = suitefiles();
    if (names.empty()) GTEST_SKIP() << "no PngSuite";
    std::vector<std::string> good;
    std::vector<ByteArray> files;
    for (const std::string& name : names) {
        if (name[0] == 'x') continue;
        SCOPED_TRACE(name);
        const ByteArray original = readTestData(kSuite + name);
        // As they are: gamma other than 1/2.2 sends the file another way.
        PlatformPicture unused;
        EXPECT_NE(platformdecodepngdirect(original, unused), DirectDecode::Failed);
        std::set<std::string> drop = kColourChunks;
        if (name == "tbbn2c16.png" || name == "tbgn2c16.png") drop.insert("tRNS");
        good.push_back(name);
        files.push_back(withoutchunks(original, drop));
    }
    const auto outside = imagemagick(files);
    if (outside.empty()) GTEST_SKIP() << "no ImageMagick";
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(good[i]);
        const Direct d = decodedirect(files[i]);
        ASSERT_EQ(d.outcome, DirectDecode::Decoded);
        ASSERT_TRUE(outside[i].has_value());
        EXPECT_LE(largestdifference(d.picture, *outside[i]), 1);
    }
    EXPECT_GT(files.size(), 140u);
}

TEST(PictureDecodeDirect, SixteenBitColourHonoursItsTransparentColour)
{
    const ByteArray bytes = readTestData(kSuite + "tbbn2c16.png");
    if (bytes.empty()) GTEST_SKIP() << "no PngSuite";
    const Direct d = decodedirect(withoutchunks(bytes, kColourChunks));
    ASSERT_EQ(d.outcome, DirectDecode::Decoded);
    // The top left corner is the background, whose colour tRNS names.
    EXPECT_EQ(d.picture.Pixels[0], 0x00000000u);
    const size_t transparent = static_cast<size_t>(std::count(d.picture.Pixels.begin(), d.picture.Pixels.end(), 0u));
    EXPECT_GT(transparent, 400u);
    EXPECT_LT(transparent, d.picture.Pixels.size());
}

// The corrupt PngSuite files fail: the direct decoder refuses those whose
// signature or header it can read, the others it leaves to the PNG reader,
// which refuses them too.
TEST(PictureDecodeDirect, BrokenPngSuiteFilesFailBothWays)
{
    const auto names = suitefiles();
    if (names.empty()) GTEST_SKIP() << "no PngSuite";
    for (const std::string& name : names) {
        if (name[0] != 'x') continue;
        SCOPED_TRACE(name);
        const ByteArray bytes = readTestData(kSuite + name);
        const Direct d = decodedirect(bytes);
        EXPECT_NE(d.outcome, DirectDecode::Decoded);
        EXPECT_TRUE(d.picture.Pixels.empty());
        EXPECT_FALSE(platformdecodepicture(bytes).has_value());
    }
}

// Which way each kind of file goes, and that the result is ImageMagick's
// within one level. Files marked sRGB by gAMA 1/2.2 and the sRGB cHRM (as
// ImageMagick writes them) are taken as sRGB by the direct decoder. A CMYK
// JPEG without a profile is declined by the direct decoders and converted
// plainly, as ImageMagick does, within two levels. A file with an ICC
// profile is declined and converted through it (ImageMagick shows the
// stored colours, far from the converted ones; the conversion itself is
// compared with Little CMS's tools in the readers' tests).
TEST(PictureDecodeDirect, OwnFixturesTakeTheRightWay)
{
    enum Way { Same, Plain, Converted };
    struct Case {
        const char* file;
        Way way;
        int orientation = 1;  // the turn the picture import applies after decoding
    };
    const std::vector<Case> cases = {
        {"baseline420.jpg", Same},
        {"baseline422.jpg", Same},
        {"baseline444.jpg", Same},
        {"progressive.jpg", Same},
        {"grey.jpg", Same},
        {"exif_rotated.jpg", Same, 6},
        {"plain.png", Same},
        {"exif_rotated.png", Same},
        {"grey16_ramp.png", Same},
        {"rgba16_random.png", Same},
        {"cmyk.jpg", Plain},
        {"icc_gamma1.jpg", Converted},
        {"icc_gamma1.png", Converted},
        {"srgb.png", Same},
        {"alpha8.png", Same},
        {"alpha8_interlaced.png", Same},
        {"alpha16.png", Same},
    };
    std::vector<ByteArray> files;
    for (const Case& c : cases) files.push_back(readTestData(kOwn + c.file));
    const auto outside = imagemagick(files);
    if (outside.empty()) GTEST_SKIP() << "no ImageMagick";
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.file);
        ASSERT_FALSE(files[i].empty());
        ASSERT_TRUE(outside[i].has_value());
        const Direct d = decodedirect(files[i]);
        const auto chosen = platformdecodepicture(files[i]);
        ASSERT_TRUE(chosen.has_value());
        switch (c.way) {
        case Same:
            ASSERT_EQ(d.outcome, DirectDecode::Decoded);
            EXPECT_LE(largestdifference(d.picture, *outside[i]), 1);
            {
                // A JPEG photo is turned upright as its EXIF block says; a
                // PNG file's eXIf chunk is not followed (as ImageMagick).
                PlatformPicture upright = d.picture;
                orientpicture(upright, c.orientation);
                EXPECT_EQ(chosen->Width, upright.Width);
                EXPECT_EQ(chosen->Pixels, upright.Pixels);
            }
            break;
        case Plain:
            EXPECT_EQ(d.outcome, DirectDecode::Declined);
            EXPECT_LE(largestdifference(*chosen, *outside[i]), 2);
            break;
        case Converted:
            EXPECT_EQ(d.outcome, DirectDecode::Declined);
            EXPECT_GT(largestdifference(*chosen, *outside[i]), 40);
            break;
        }
    }
}

// The embedded profiles (linear tone curves) are honoured: the general
// way brightens the mid tones, so the chosen result is not the stored one.
TEST(PictureDecodeDirect, EmbeddedProfilesAreStillConverted)
{
    const auto plain = platformdecodepicture(readTestData(kOwn + "baseline420.jpg"));
    const auto icc = platformdecodepicture(readTestData(kOwn + "icc_gamma1.jpg"));
    ASSERT_TRUE(plain && icc);
    EXPECT_GT(largestdifference(*plain, *icc), 40);
}

// Gamma values other than sRGB's, or other primaries, send a PNG the
// general way; gamma 1/2.2 alone or with the sRGB primaries does not.
TEST(PictureDecodeDirect, ColourChunksDecideTheWay)
{
    const ByteArray plain = readTestData(kOwn + "plain.png");
    ASSERT_FALSE(plain.empty());
    const auto chunk = pngChunk;
    auto be = [](std::initializer_list<uint32_t> values) {
        ByteArray b;
        for (uint32_t v : values) b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
        return b;
    };
    const ByteArray srgbchrm = chunk("cHRM", be({31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000}));
    const ByteArray widechrm = chunk("cHRM", be({31270, 32900, 73470, 26530, 11590, 82640, 15000, 6000}));
    struct Case {
        const char* name;
        std::vector<ByteArray> chunks;
        DirectDecode way;
    };
    const std::vector<Case> cases = {
        {"none", {}, DirectDecode::Decoded},
        {"gamma 1/2.2", {chunk("gAMA", be({45455}))}, DirectDecode::Decoded},
        {"gamma 1/2.2 rounded down", {chunk("gAMA", be({45454}))}, DirectDecode::Decoded},
        {"gamma 1/2.2, sRGB primaries", {chunk("gAMA", be({45455})), srgbchrm}, DirectDecode::Decoded},
        {"gamma 0.45", {chunk("gAMA", be({45000}))}, DirectDecode::Declined},
        {"gamma 1", {chunk("gAMA", be({100000}))}, DirectDecode::Declined},
        {"gamma 1/2.2, wide primaries", {chunk("gAMA", be({45455})), widechrm}, DirectDecode::Declined},
        {"sRGB and gamma 1", {chunk("sRGB", {0}), chunk("gAMA", be({100000}))}, DirectDecode::Decoded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteArray chunks;
        for (const ByteArray& k : c.chunks) chunks.insert(chunks.end(), k.begin(), k.end());
        const ByteArray png = pngWithChunksAfterHeader(plain, chunks);
        PlatformPicture p;
        EXPECT_EQ(platformdecodepngdirect(png, p), c.way);
        EXPECT_TRUE(platformdecodepicture(png).has_value());
    }
}

// Every prefix of a file (a download cut short) is decided without
// reading past its end: a PNG cut before the end of its last IDAT chunk
// fails, one cut after it has all its pixels; a sequential JPEG cut in its
// second half gives the part that is there at the whole size, the rest
// grey.
TEST(PictureDecodeDirect, TruncatedFilesGiveWhatIsThere)
{
    for (const char* file : {"plain.png", "alpha8_interlaced.png", "rgba16_random.png", "baseline420.jpg",
                             "progressive.jpg", "grey.jpg"}) {
        const ByteArray full = readTestData(kOwn + file);
        ASSERT_FALSE(full.empty());
        const Direct whole = decodedirect(full);
        ASSERT_EQ(whole.outcome, DirectDecode::Decoded);
        const bool png = full[1] == 'P';
        size_t pixelsend = full.size();
        for (size_t at = 8; png && at + 12 <= full.size(); at += 12 + big32(full, at)) {
            if (std::equal(full.begin() + static_cast<long>(at) + 4, full.begin() + static_cast<long>(at) + 8,
                           "IDAT")) {
                pixelsend = at + 12 + big32(full, at);
            }
        }
        // From the end of the PNG signature on: shorter pieces are no PNG
        // or JPEG file at all.
        for (size_t n = 8; n < full.size(); n += 3) {
            SCOPED_TRACE(std::string(file) + " cut at " + std::to_string(n));
            const ByteArray cut(full.begin(), full.begin() + static_cast<long>(n));
            const Direct d = decodedirect(cut);
            ASSERT_NE(d.outcome, DirectDecode::Declined);
            if (png && n >= pixelsend) {
                ASSERT_EQ(d.outcome, DirectDecode::Decoded);
                EXPECT_EQ(d.picture.Pixels, whole.picture.Pixels);
            } else if (png || n < full.size() / 2) {
                if (png) {
                    EXPECT_EQ(d.outcome, DirectDecode::Failed);
                }
                if (d.outcome != DirectDecode::Decoded) {
                    EXPECT_TRUE(d.picture.Pixels.empty());
                }
            } else if (d.outcome == DirectDecode::Decoded || std::string(file) != "progressive.jpg") {
                // A progressive file may end inside a scan libjpeg cannot
                // finish; a sequential one always gives its rows.
                ASSERT_EQ(d.outcome, DirectDecode::Decoded);
                EXPECT_EQ(d.picture.Width, whole.picture.Width);
                EXPECT_EQ(d.picture.Pixels.size(), whole.picture.Pixels.size());
            }
        }
    }
}

// Sizes are checked from the header before anything is allocated: more
// than 2^28 pixels, or more raw pixel bytes than the file can hold at
// deflate's largest expansion (1032 to 1), fail at once.
TEST(PictureDecodeDirect, OversizedHeadersFailBeforeAllocating)
{
    const ByteArray plain = readTestData(kOwn + "plain.png");
    const ByteArray jpeg = readTestData(kOwn + "baseline420.jpg");
    ASSERT_FALSE(plain.empty() || jpeg.empty());
    auto pngsized = [&](uint32_t w, uint32_t h) {
        ByteArray b = plain;
        for (int k = 0; k < 4; ++k) {
            b[16 + static_cast<size_t>(k)] = static_cast<uint8_t>(w >> (24 - 8 * k));
            b[20 + static_cast<size_t>(k)] = static_cast<uint8_t>(h >> (24 - 8 * k));
        }
        uint32_t crc = 0xFFFFFFFFu;  // the IHDR CRC, over type and data
        for (size_t i = 12; i < 29; ++i) {
            crc ^= b[i];
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        crc ^= 0xFFFFFFFFu;
        for (int k = 0; k < 4; ++k) b[29 + static_cast<size_t>(k)] = static_cast<uint8_t>(crc >> (24 - 8 * k));
        return b;
    };
    auto jpegsized = [&](uint16_t w, uint16_t h) {
        ByteArray b = jpeg;
        for (size_t i = 2; i + 9 < b.size(); ++i) {
            if (b[i] == 0xFF && b[i + 1] == 0xC0) {  // baseline frame header: height, then width
                b[i + 5] = static_cast<uint8_t>(h >> 8);
                b[i + 6] = static_cast<uint8_t>(h);
                b[i + 7] = static_cast<uint8_t>(w >> 8);
                b[i + 8] = static_cast<uint8_t>(w);
                break;
            }
        }
        return b;
    };
    struct Case {
        const char* name;
        ByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"PNG 16385 x 16384", pngsized(16385, 16384)},         {"PNG 2^31-1 x 1", pngsized(0x7FFFFFFF, 1)},
        {"PNG 16384 x 16384 in 2 KB", pngsized(16384, 16384)}, {"PNG 2000 x 2000 in 2 KB", pngsized(2000, 2000)},
        {"JPEG 65000 x 65000", jpegsized(65000, 65000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Direct d = decodedirect(c.bytes);
        EXPECT_EQ(d.outcome, DirectDecode::Failed);
        EXPECT_TRUE(d.picture.Pixels.empty());
        EXPECT_FALSE(platformdecodepicture(c.bytes).has_value());
    }
}

// The three graphics of the program hold one record after an import and
// keep sharing it through the commands that give all three the same
// result; a command that changes some of them gives those records of
// their own. What the commands print, log and save stays as it was.

#include "app_fixture.h"
#include "graphics/graphic_file.h"
#include "tools/budget.h"
#include "tools/files.h"
#include "tools/log.h"

using namespace apptest;

namespace {

// Which graphics hold one record: monochrome and colour, colour and aRGB,
// monochrome and aRGB.
struct Sharing {
    bool MonoColor;
    bool ColorArgb;
    bool MonoArgb;
    bool operator==(const Sharing&) const = default;
};

Sharing SharingOf(const RasterbenchState& s)
{
    return {s.monochromeGraphic.sharesWith(s.colorGraphic), s.colorGraphic.sharesWith(s.argbGraphic),
            s.monochromeGraphic.sharesWith(s.argbGraphic)};
}

std::ostream& operator<<(std::ostream& out, const Sharing& s)
{
    return out << "{mono=colour " << s.MonoColor << ", colour=aRGB " << s.ColorArgb << ", mono=aRGB " << s.MonoArgb
               << "}";
}

// Which graphics are still the record the import made.
struct Kept {
    bool Mono;
    bool Color;
    bool Argb;
    bool operator==(const Kept&) const = default;
};

Kept KeptOf(const RasterbenchState& s, const RasterbenchState& imported)
{
    return {s.monochromeGraphic.sharesWith(imported.monochromeGraphic),
            s.colorGraphic.sharesWith(imported.colorGraphic), s.argbGraphic.sharesWith(imported.argbGraphic)};
}

std::ostream& operator<<(std::ostream& out, const Kept& k)
{
    return out << "{mono " << k.Mono << ", colour " << k.Color << ", aRGB " << k.Argb << "}";
}

std::vector<std::string> ProgramLogLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.rfind("t_WindowAutoUpdateProcess:", 0) != 0 && l.rfind("p_PrinterAutoUpdateProcess:", 0) != 0)
            out.push_back(l);
    return out;
}

class SharedState : public ::testing::Test {
protected:
    void SetUp() override
    {
        Fresh();
        folder = makeTempFolder();
    }
    std::string folder;
};

TEST_F(SharedState, CommandsAfterAnImportShareWhereTheirResultsAgree)
{
    constexpr Sharing kAll{true, true, true};
    constexpr Kept kAllKept{true, true, true};
    constexpr Kept kNoneKept{false, false, false};
    struct Case {
        const char* name;
        std::vector<BatchStep> steps;
        Sharing sharing;
        Kept kept;
    };
    const std::string hgr = CopyAs("external/apple2/MONARCH", folder, "MONARCH");
    const std::vector<Case> cases = {
        {"nothing after the import", {}, kAll, kAllKept},
        {"save", {Answer(folder + "/saved.gr"), Menu("Ablage/Grafik sichern unter…")}, kAll, kAllKept},
        {"export", {Answer(folder + "/saved.bmp"), Menu("Ablage/Grafik exportieren…")}, kAll, kAllKept},
        {"analysis", {Menu("Informationen/Grafik Analysieren")}, kAll, kAllKept},
        {"invert", {Menu("Transformieren/Invertieren")}, kAll, kNoneKept},
        {"zoom", {Menu("Transformieren/Vergrößern")}, kAll, kNoneKept},
        {"dithered format", {Menu("Transformieren/16 Farben (Atkinson)")}, kAll, kNoneKept},
        {"crop", {Keys("0\r0\r1\r1\r"), Menu("Transformieren/Bildausschnitt freistellen")}, kAll, kNoneKept},
        {"layer", {Menu("Komprimieren/Grafik RLE komprimieren")}, kAll, kNoneKept},
        {"benchmark", {Menu("Komprimieren/Optimieren")}, kAll, kNoneKept},
        {"undo of a transform", {Menu("Transformieren/Invertieren"), Menu("Bearbeiten/Widerrufen")}, kAll, kAllKept},
        // An Apple II picture brings two graphics of its own and leaves the
        // aRGB graphic as it was.
        {"Apple II picture", {Open(hgr)}, {false, false, false}, {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Batch({Menu("Ablage/Neu"), Open(WritePicture(folder, "bild.png", false))});
        const RasterbenchState imported = State();
        ASSERT_EQ(SharingOf(imported), kAll);
        Batch(c.steps);
        const RasterbenchState after = State();
        EXPECT_EQ(SharingOf(after), c.sharing);
        EXPECT_EQ(KeptOf(after, imported), c.kept);
    }
}

TEST_F(SharedState, SharedGraphicsSaveAndLogAsSeparateOnesDid)
{
    const std::string png = WritePicture(folder, "bild.png", false);
    const std::string saved = folder + "/bild.gr";
    LogCapture log;
    Batch({Open(png), Menu("Komprimieren/Grafik Packen"), Answer(saved), Menu("Ablage/Grafik sichern unter…")});
    // The opaque picture packs to one alpha byte and the colours: the
    // packing of each of the three graphics is logged, then the unpacking
    // of each as it is drawn.
    std::vector<std::string> packing;
    for (const std::string& line : ProgramLogLines(log.lines()))
        if (line.rfind("g_Pack:", 0) == 0 || line.rfind("g_UnPack:", 0) == 0) packing.push_back(line);
    const std::string pack = "g_Pack: Transparency = FF", unpack = "g_UnPack: Transparency = FF";
    EXPECT_EQ(packing, (std::vector<std::string>{pack, pack, pack, unpack, unpack, unpack}));
    // The file holds the header and the packed pixels of the 4 x 2 picture
    // (alpha once, then red, green, blue of each pixel), byte for byte.
    const ByteArray expected = {16,   'k', 'p',  'g',  'r',  15,   0,    0,    0,    8, 0, 4,    0,    2,
                                0x11, 0,   0xFF, 0xFF, 0,    0,    0,    0xFF, 0,    0, 0, 0xFF, 0xFF, 0xFF,
                                0xFF, 0,   0,    0,    0x80, 0x80, 0x80, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF};
    EXPECT_EQ(getbinaryfromfile(saved), expected);
}

TEST_F(SharedState, ATransformOverTheBudgetLeavesTheGraphicsAndSaysSo)
{
    Batch({Open(WritePicture(folder, "bild.png", false))});
    const RasterbenchState imported = State();
    // The 4 x 2 picture needs 8 x (4 + 0) bytes to invert: 32 bytes.
    const int64_t kept = memorybudget();
    setmemorybudget(31);
    const std::string screen = Batch({Menu("Transformieren/Invertieren")});
    setmemorybudget(32);
    const RasterbenchState refused = State();
    Batch({Menu("Transformieren/Invertieren")});
    const RasterbenchState inverted = State();
    setmemorybudget(kept);
    EXPECT_EQ(Lines(screen).front(), "Der Schritt braucht etwa 1 MB Speicher, erlaubt sind 0 MB.");
    EXPECT_EQ(KeptOf(refused, imported), (Kept{true, true, true}));
    EXPECT_EQ(KeptOf(inverted, imported), (Kept{false, false, false}));
    EXPECT_EQ(SharingOf(inverted), (Sharing{true, true, true}));
}

}  // namespace

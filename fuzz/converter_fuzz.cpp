// The whole converter on the headless platform: the first byte of an input
// picks the kind of file, the rest is the file. It is written to a
// temporary file and opened as the desktop would open it (a file event, or
// the open panel of the command that reads that kind), then every menu
// command runs on what was loaded. Panels get no answer (they are
// cancelled), so no file is written. The program is started once per process and reused for
// every input; "Ablage/Neu" empties its data between inputs. The commands
// are dispatched on the program thread in one go, as its event loop would
// dispatch their menu events.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "entry/batch.h"
#include "app/rasterbench.h"
#include "graphics/graphic_file.h"
#include "codecs/picture_decode.h"
#include "text/font_file.h"
#include "tools/files.h"
#include "tools/log.h"

namespace {

struct Kind {
    const char* extension;
    // The menu item that opens this kind through its open panel; empty: a
    // file event opens it.
    const char* openItem;
};

const Kind kKinds[] = {
    {".gr", ""},
    {".font", ""},
    {".bmp", ""},
    {".png", ""},
    {".jpg", ""},
    {".gif", ""},
    {".tif", ""},
    {".fnt", ""},
    {".hr", "Ablage/Apple II Grafik konvertieren…"},
    {".psd", "Ablage/Bild konvertieren…"},
    {".bmp", "Ablage/Bitmap 1 und 4 Bit konvertieren…"},
};

// Every command of the menus but two: cropping, which runs on its own below,
// and all window sizes but one (each size item sets a window up anew, the
// same code for every size). The save commands get no answer from their
// panels and write nothing.
const char* const kCommands[] = {
    "Transformieren/Vergrößern",
    "Transformieren/Verkleinern",
    "Transformieren/Horizontal spiegeln",
    "Transformieren/Vertikal spiegeln",
    "Transformieren/Invertieren",
    "Informationen/Grafik Analysieren",
    "Informationen/Bildschirm aktualisieren",
    "Komprimieren/Grafik Packen",
    "Komprimieren/Grafik RLE komprimieren",
    "Komprimieren/Grafik LZW komprimieren",
    "Komprimieren/Grafik LZW dekomprimieren",
    "Komprimieren/Grafik RLE dekomprimieren",
    "Komprimieren/Grafik Entpacken",
    "Komprimieren/Font LZW komprimieren",
    "Komprimieren/Font LZW dekomprimieren",
    "Komprimieren/Alle entfernen",
    "Komprimieren/Optimieren",
    "Ablage/7 Bit x 96 Font aus Grafik erzeugen",
    "Ablage/7 Bit x 128 Font aus Grafik erzeugen",
    "Ablage/8 Bit x 256 Font aus Grafik erzeugen",
    "Bearbeiten/Kopieren",
    "Bearbeiten/Einsetzen",
    "Transformieren/Monochrom (weiß)",
    "Transformieren/Monochrom (schwarz)",
    "Transformieren/Monochrom (Schwellwert)",
    "Transformieren/16 Farben",
    "Transformieren/Graustufen",
    "Transformieren/aGraustufen",
    "Transformieren/RGB Farben",
    "Transformieren/Grün/Grau --> aGraustufen",
    "Transformieren/aRGB Farben",
    "Ablage/Grafik sichern unter…",
    "Fenstergröße/aRGB Fenster 560 x 384",
};

// Pictures that decode to many pixels are legitimate, but every command on
// them costs time in proportion; the harness leaves such inputs alone so
// that it keeps making progress. The readers' refusals of absurd sizes are
// what the other harnesses and the tests check.
constexpr int64_t kMostPixels = int64_t{1} << 18;

bool tooLarge(const Kind& kind, const ByteArray& file)
{
    const std::string ext = kind.extension;
    if (ext == ".gr") {
        const g_Graphic g = g_GraphicFromFileBytes(file);
        return g.Width * g.Height > kMostPixels || g.Size > kMostPixels;
    }
    if (ext == ".font") {
        const t_Font f = t_FontFromFileBytes(file);
        return f.Width * f.Height * 256 > kMostPixels;
    }
    if (ext == ".hr" || ext == ".fnt") return false;
    // The platform decoder gives the size; a picture it cannot decode costs
    // nothing more.
    const auto picture = platformdecodepicture(file);
    return picture && picture->Width * picture->Height > kMostPixels;
}

// The folder's name lives in a plain array, which nothing destroys, so the
// exit handler that removes the folder can still read it.
char workFolderName[] = "/tmp/converter_fuzz.XXXXXX";

std::string workFolder()
{
    static const bool made = [] {
        if (mkdtemp(workFolderName) == nullptr) return false;
        // Empty again after every input; removed when the process ends.
        std::atexit([] { rmdir(workFolderName); });
        return true;
    }();
    return made ? std::string(workFolderName) : std::string("/tmp");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const Kind& kind = kKinds[data[0] % (sizeof(kKinds) / sizeof(kKinds[0]))];
    const ByteArray file(data + 1, data + size);
    LogCapture quiet;
    if (tooLarge(kind, file)) return 0;
    StartBatchProgram();

    const std::string path = workFolder() + "/input" + kind.extension;
    if (setbinarytofile(path, file) != 0) return 0;
    BatchOptions options;
    if (kind.openItem[0] == '\0') {
        options.Steps.push_back({BatchStep::Kind::Open, path});
    } else {
        options.Steps.push_back({BatchStep::Kind::Answer, path});
        options.Steps.push_back({BatchStep::Kind::Menu, kind.openItem});
    }
    RunBatch(options);
    // The commands run as one call on the program thread, one after the
    // other, as the loop would dispatch their menu events; one wait for
    // all of them instead of one per command keeps an input's cost low.
    RasterbenchPostCall([] {
        for (const char* command : kCommands) {
            const std::string text = command;
            const size_t slash = text.find('/');
            RasterbenchDispatchMenu(text.substr(0, slash), text.substr(slash + 1));
        }
    });
    WaitForBatchProgram();
    // Cropping asks for its four corners on the text window (typed here as
    // four Returns, the proposed values); it runs for the inputs whose
    // first byte has its top bit set.
    if ((data[0] & 0x80) != 0) {
        BatchOptions crop;
        crop.Steps.push_back({BatchStep::Kind::Keys, "\\r\\r\\r\\r"});
        crop.Steps.push_back({BatchStep::Kind::Menu, "Transformieren/Bildausschnitt freistellen"});
        RunBatch(crop);
    }
    RasterbenchPostCall([] { RasterbenchDispatchMenu("Ablage", "Neu"); });
    WaitForBatchProgram();
    std::remove(path.c_str());
    return 0;
}

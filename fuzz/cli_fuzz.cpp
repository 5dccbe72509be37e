// The command line's convert on hostile files: the first byte chooses the
// extension IN gets (low four bits) and the kind of OUT (high four bits); the
// rest is the file. IN is converted as `rasterbench convert IN OUT` converts
// it, in this process, with the program emptied before each input as a new
// process would start empty. Whatever the bytes, convert either writes OUT
// (status 0, a file with bytes) or refuses (status 1, a message, no OUT);
// and no temporary file is left beside OUT. Anything else ends the run.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "entry/batch.h"
#include "entry/cli.h"
#include "app/rasterbench.h"
#include "codecs/picture_decode.h"
#include "graphics/graphic_file.h"
#include "text/font_file.h"
#include "tools/files.h"
#include "tools/log.h"

namespace {

// The extensions IN gets: the program's own files, pictures by their
// content, an Apple II font, and none (an Apple II picture by its content).
const char* const kInKinds[] = {".gr", ".font", ".png", ".bmp", ".fnt", ".psd", ""};
const char* const kOutKinds[] = {"gr", "png", "bmp", "tif", "hgr", "dhr", "font", "bdf", "psf"};

// Pictures of many pixels are legitimate but slow every command down; the
// harness leaves them alone to keep making progress (as the converter's
// harness does). The readers' refusals of absurd sizes are checked by the
// harnesses of the readers.
constexpr int64_t kMostPixels = int64_t{1} << 18;

bool tooLarge(const std::string& extension, const ByteArray& file)
{
    if (extension == ".gr") {
        const g_Graphic g = g_GraphicFromFileBytes(file);
        return g.Width * g.Height > kMostPixels || g.Size > kMostPixels;
    }
    if (extension == ".font") {
        const t_Font f = t_FontFromFileBytes(file);
        return f.Width * f.Height * 256 > kMostPixels;
    }
    if (extension == ".fnt" || extension.empty()) return false;
    const auto picture = platformdecodepicture(file);
    return picture && picture->Width * picture->Height > kMostPixels;
}

// The folder's name lives in a plain array, which nothing destroys, so the
// exit handler that removes the folder can still read it.
char workFolderName[] = "/tmp/cli_fuzz.XXXXXX";

std::string workFolder()
{
    static const bool made = [] {
        if (mkdtemp(workFolderName) == nullptr) return false;
        std::atexit([] { rmdir(workFolderName); });
        return true;
    }();
    if (!made) std::abort();
    return workFolderName;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const std::string extension = kInKinds[(data[0] & 15) % std::size(kInKinds)];
    const std::string outKind = kOutKinds[(data[0] >> 4) % std::size(kOutKinds)];
    const ByteArray file(data + 1, data + size);
    LogCapture quiet;
    if (tooLarge(extension, file)) return 0;
    const std::string folder = workFolder();
    const std::string in = folder + "/in" + extension;
    const std::string out = folder + "/out." + outKind;
    if (setbinarytofile(in, file) != 0) return 0;

    // A new process starts with nothing loaded.
    LaunchBatchProgram(true);
    RasterbenchPostCall([] { RasterbenchDispatchMenu("Ablage", "Neu"); });
    WaitForBatchProgram();
    CliRequest request;
    std::string error;
    if (!ParseCliArguments({"convert", in, out}, request, error)) std::abort();
    const CliResult result = RunCliRequest(request);

    const ByteArray written = getbinaryfromfile(out);
    if (result.Status == 0 && written.empty()) std::abort();
    if (result.Status == 1 && (fileexists(out) != 0 || result.Message.empty())) std::abort();
    if (result.Status != 0 && result.Status != 1) std::abort();
    std::remove(in.c_str());
    std::remove(out.c_str());
    // Nothing else is left: a save writes beside OUT and renames.
    if (!std::filesystem::is_empty(folder)) std::abort();
    return 0;
}

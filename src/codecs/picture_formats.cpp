#include "codecs/picture_formats.h"

#include <array>

#include "codecs/picture_decode_classic.h"
#include "codecs/picture_decode_direct.h"
#include "codecs/picture_decode_readers.h"
#include "codecs/picture_orientation.h"
#include "codecs/superhires.h"
#include "tools/budget.h"
#include "tools/checked.h"

namespace {

bool isjpegfile(const ByteArray& bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// JPEG files whose colours are sRGB already are decoded directly, CMYK
// ones with a profile through the profile (the fast ways); every other
// JPEG file through its profile or the plain CMYK conversion.
std::optional<PlatformPicture> decodeStoredJpeg(const ByteArray& bytes)
{
    for (auto* jpeg : {platformdecodejpegdirect, platformdecodejpegcmyk}) {
        PlatformPicture picture;
        switch (jpeg(bytes, picture)) {
        case DirectDecode::Decoded: return picture;
        case DirectDecode::Failed: return std::nullopt;
        case DirectDecode::Declined: break;
        }
    }
    return platformdecodejpegprofiled(bytes);
}

// A JPEG picture upright as its EXIF block says the camera was held (a
// phone photo taken upright opens upright), as ImageMagick's -auto-orient
// and the image viewers show it.
std::optional<PlatformPicture> decodejpeg(const ByteArray& bytes)
{
    std::optional<PlatformPicture> picture = decodeStoredJpeg(bytes);
    if (picture) orientpicture(*picture, jpegorientation(bytes));
    return picture;
}

// The last number of a row is what its reader needs beside the picture, in
// bytes a pixel (PictureFormat::WorkBytesPerPixel): the readers of our own
// work row by row into the picture (1, or 2 where they hold a row of
// samples per channel); libjpeg's coefficients of a progressive file take
// up to 4; libwebp composes the frame in a canvas of its own beside its
// decoded frame and our copy (12); libheif and libjxl hold the decoded
// planes (8); libtiff's strips or tiles of up to 64-bit samples and the
// icon's mask and colour table bound TIFF at 8 and ICO at 4. bench/
// memory_peak.sh measures the peaks these give.
constexpr std::array kFormats{
    PictureFormat{"PNG", ispngfile, platformdecodepng, 1},
    PictureFormat{"JPEG", isjpegfile, decodejpeg, 4},
    PictureFormat{"GIF", isgiffile, platformdecodegif, 2},
    PictureFormat{"WebP", iswebpfile, platformdecodewebp, 12},
    PictureFormat{"HEIC", isheicfile, platformdecodeheif, 8},
    PictureFormat{"AVIF", isaviffile, platformdecodeheif, 8},
    PictureFormat{"JPEG XL", isjxlfile, platformdecodejxl, 8},
    PictureFormat{"TIFF", istifffile, platformdecodetiff, 8},
    PictureFormat{"Photoshop (PSD)", ispsdfile, platformdecodepsd, 2},
    PictureFormat{"BMP", isbmpfile, platformdecodebmp, 1},
    PictureFormat{"PAM", ispamfile, platformdecodepam, 1},
    PictureFormat{"QOI", isqoifile, platformdecodeqoi, 1},
    PictureFormat{"Sun-Raster", issunfile, platformdecodesun, 1},
    PictureFormat{"Amiga IFF (ILBM)", isilbmfile, platformdecodeilbm, 2},
    PictureFormat{"Windows-Icon (ICO, CUR)", isicofile, platformdecodeico, 4},
    PictureFormat{"PC Paintbrush (PCX)", ispcxfile, platformdecodepcx, 1},
    PictureFormat{"SGI", issgifile, platformdecodesgi, 2},
    // Apple IIgs pictures carry no signature either: block names that fill
    // the file, packed bytes that fill one screen exactly, the screens'
    // exact lengths. They come before MacPaint and Targa, whose tests could
    // take a 32 KB screen for a picture of theirs.
    PictureFormat{"Apple Preferred Format (Apple IIgs)", isapplepreferredformat, platformdecodeapplepreferred},
    PictureFormat{"Apple IIgs Super Hi-Res, gepackt", issuperhirespacked, platformdecodesuperhirespacked},
    PictureFormat{"Apple IIgs Super Hi-Res", issuperhiresscreen, platformdecodesuperhiresscreen},
    PictureFormat{"Apple IIgs Super Hi-Res, 3200 Farben", issuperhires3200, platformdecodesuperhires3200},
    // MacPaint without its MacBinary header, and Targa, have no signature:
    // their tests read the header's fields (and MacPaint's whole picture),
    // so they come after every format that has one.
    PictureFormat{"MacPaint", ismacpaintfile, platformdecodemacpaint, 1},
    PictureFormat{"Targa (TGA)", istgafile, platformdecodetga, 1},
};

}  // namespace

std::span<const PictureFormat> pictureformats() { return kFormats; }

const char* picturefiletypes()
{
    return "PNG,TIF,JPG,GIF,BMP,PSD,TIFF,JPEG,JPE,WEBP,HEIC,HEIF,AVIF,JXL,PSB,PAM,TGA,PCX,ICO,CUR,QOI,RAS,SUN,SGI,RGB,"
           "RGBA,"
           "BW,IFF,ILBM,LBM,MAC,PNTG,SHR,APF,3200";
}

const PictureFormat* picturefileformat(const ByteArray& bytes)
{
    for (const PictureFormat& format : kFormats) {
        if (format.Sniff(bytes)) return &format;
    }
    return nullptr;
}

// The choice of reader for a whole file, and the memory budget of the one
// that runs: they live beside the table they read, so that the common
// header (codecs/picture_decode.h) that every reader includes includes no
// reader back.
namespace {

// The format whose reader runs on this thread (set by platformdecodepicture
// for the length of the reader's call); null for a reader called on its own.
thread_local const PictureFormat* decodingFormat = nullptr;

}  // namespace

int64_t platformdecodeneed(uint64_t pixels, const PictureFormat& format)
{
    const auto need = checkedsize({static_cast<int64_t>(pixels), 4 + format.WorkBytesPerPixel}, INT64_MAX);
    return need ? static_cast<int64_t>(*need) : INT64_MAX;
}

bool platformpicturefitsbudget(uint64_t width, uint64_t height)
{
    static constexpr PictureFormat kOnItsOwn{"", nullptr, nullptr};
    const auto pixels = checkedsize({static_cast<int64_t>(width), static_cast<int64_t>(height)}, INT64_MAX);
    if (!pixels) return memorybudgetfits(-1);
    return memorybudgetfits(platformdecodeneed(*pixels, decodingFormat != nullptr ? *decodingFormat : kOnItsOwn));
}

std::optional<PlatformPicture> platformdecodepicture(const ByteArray& bytes)
{
    if (bytes.empty()) return std::nullopt;
    const PictureFormat* format = picturefileformat(bytes);
    if (format == nullptr) return std::nullopt;
    const PictureFormat* outer = decodingFormat;
    decodingFormat = format;
    std::optional<PlatformPicture> picture = format->Decode(bytes);
    decodingFormat = outer;
    return picture;
}

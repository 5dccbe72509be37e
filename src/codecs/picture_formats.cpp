#include "codecs/picture_formats.h"

#include <array>

#include "codecs/picture_decode_classic.h"
#include "codecs/picture_decode_direct.h"
#include "codecs/picture_decode_readers.h"
#include "codecs/picture_orientation.h"
#include "codecs/superhires.h"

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

constexpr std::array kFormats{
    PictureFormat{"PNG", ispngfile, platformdecodepng},
    PictureFormat{"JPEG", isjpegfile, decodejpeg},
    PictureFormat{"GIF", isgiffile, platformdecodegif},
    PictureFormat{"WebP", iswebpfile, platformdecodewebp},
    PictureFormat{"HEIC", isheicfile, platformdecodeheif},
    PictureFormat{"AVIF", isaviffile, platformdecodeheif},
    PictureFormat{"JPEG XL", isjxlfile, platformdecodejxl},
    PictureFormat{"TIFF", istifffile, platformdecodetiff},
    PictureFormat{"Photoshop (PSD)", ispsdfile, platformdecodepsd},
    PictureFormat{"BMP", isbmpfile, platformdecodebmp},
    PictureFormat{"PAM", ispamfile, platformdecodepam},
    PictureFormat{"QOI", isqoifile, platformdecodeqoi},
    PictureFormat{"Sun-Raster", issunfile, platformdecodesun},
    PictureFormat{"Amiga IFF (ILBM)", isilbmfile, platformdecodeilbm},
    PictureFormat{"Windows-Icon (ICO, CUR)", isicofile, platformdecodeico},
    PictureFormat{"PC Paintbrush (PCX)", ispcxfile, platformdecodepcx},
    PictureFormat{"SGI", issgifile, platformdecodesgi},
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
    PictureFormat{"MacPaint", ismacpaintfile, platformdecodemacpaint},
    PictureFormat{"Targa (TGA)", istgafile, platformdecodetga},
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

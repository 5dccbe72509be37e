#include "platform/picture_decode.h"

#include "platform/picture_decode_direct.h"
#include "tools/pixels.h"

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QtGlobal>
#include <tiffio.h>
#include <algorithm>
#include <cstring>
#include <mutex>

// stb_image serves the one format Qt does not read, PSD. It is compiled into
// this file alone, with every other decoder left out and its functions kept
// private, so it cannot clash with another copy and its attack surface is
// the PSD reader only.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PSD
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_MAX_DIMENSIONS (1 << 16)
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include "stb_image.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

bool toomany(int64_t width, int64_t height)
{
    return width <= 0 || height <= 0 || width > kPlatformLargestPicturePixels / height;
}

bool ispsd(const ByteArray& bytes) { return bytes.size() >= 4 && std::memcmp(bytes.data(), "8BPS", 4) == 0; }

// Whether the file is long enough for the picture its header announces.
// stb_image reads past the end of a PSD file as zeros, so a header of a few
// dozen bytes could make it build a picture of tens of millions of pixels
// out of nothing. Raw data must be all there (every row of the channels
// stb reads, at 1 or 2 bytes a sample); run-length data must hold its table
// of row lengths (2 bytes a row of every channel) and, for each row it
// decodes, at least 2 bytes per 128 pixels, the most one run can make.
// The picture is refused otherwise, as a cut PNG is.
bool psdholdsitspicture(const ByteArray& bytes)
{
    // Signature, version, 6 reserved bytes, channels, height, width, depth,
    // colour mode: 26 bytes; then three sections, each after its 4-byte
    // length; then the 2-byte compression code.
    if (bytes.size() < 26) return false;
    const uint64_t channels = loadbe16(bytes.data() + 12);
    const uint64_t height = loadbe32(bytes.data() + 14);
    const uint64_t width = loadbe32(bytes.data() + 18);
    const uint64_t depth = loadbe16(bytes.data() + 22);
    // Past these stb refuses the file itself, unread.
    if (channels == 0 || channels > 16 || width == 0 || height == 0 || width > (1u << 16) || height > (1u << 16)) {
        return false;
    }
    uint64_t at = 26;
    for (int section = 0; section < 3; ++section) {
        if (bytes.size() < at + 4) return false;
        at += 4 + loadbe32(bytes.data() + static_cast<size_t>(at));
    }
    if (bytes.size() < at + 2) return false;
    const uint64_t compression = loadbe16(bytes.data() + static_cast<size_t>(at));
    const uint64_t data = bytes.size() - (at + 2);
    // stb takes the first four channels only; the rest are never read.
    const uint64_t decoded = std::min<uint64_t>(channels, 4);
    // All factors are below 2^17, so no product overflows.
    if (compression == 0) return data >= width * height * decoded * (depth == 16 ? 2 : 1);
    if (compression == 1) return data >= height * channels * 2 + height * decoded * 2 * ((width + 127) / 128);
    return true;  // stb refuses other compression codes itself
}

bool isbmp(const ByteArray& bytes) { return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }

// Whether an uncompressed BMP file holds every row its header announces.
// Qt's reader allocates the whole picture from the header and fills rows
// the file does not have, so a header of a few dozen bytes could make it
// build a picture of a hundred million pixels. Rows of uncompressed files
// (no compression, bit fields) take ((width x bits + 31) / 32) x 4 bytes
// each from the pixel data offset on; such a file shorter than that is
// refused, as a cut PNG is. Run-length files may end their picture early by
// design and are left to the reader and the picture size limit.
bool bmpholdsitspicture(const ByteArray& bytes)
{
    if (bytes.size() < 26) return false;
    const uint64_t offset = loadle32(bytes.data() + 10);
    const uint64_t header = loadle32(bytes.data() + 14);
    uint64_t width = 0, height = 0, bits = 0, compression = 0;
    if (header == 12) {  // OS/2 1.x: 16-bit width and height, never compressed
        width = loadle16(bytes.data() + 18);
        height = loadle16(bytes.data() + 20);
        bits = loadle16(bytes.data() + 24);
    } else {
        if (bytes.size() < 34) return false;
        width = loadle32(bytes.data() + 18);
        const auto signedheight = static_cast<int32_t>(loadle32(bytes.data() + 22));
        height = signedheight < 0 ? uint64_t{0} - static_cast<int64_t>(signedheight) : static_cast<uint64_t>(signedheight);
        bits = loadle16(bytes.data() + 28);
        compression = loadle32(bytes.data() + 30);
    }
    // BI_RGB, BI_BITFIELDS and BI_ALPHABITFIELDS store plain rows.
    if (compression != 0 && compression != 3 && compression != 6) return true;
    if (width == 0 || height == 0 || bits == 0 || bits > 64 || width > (uint64_t{1} << 31)) return true;
    const uint64_t rowbytes = (width * bits + 31) / 32 * 4;
    // rowbytes is below 2^35 and height at most 2^31, so their product could
    // overflow: the rows the file holds are counted instead.
    if (offset > bytes.size()) return false;
    return (bytes.size() - offset) / rowbytes >= height;
}

std::optional<PlatformPicture> decodepsd(const ByteArray& bytes)
{
    if (bytes.size() > static_cast<size_t>(INT32_MAX) || !psdholdsitspicture(bytes)) return std::nullopt;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, components = 0;
    // The header first: nothing is decoded for an oversized picture.
    if (stbi_info_from_memory(data, length, &w, &h, &components) == 0 || toomany(w, h)) return std::nullopt;
    stbi_uc* rgba = stbi_load_from_memory(data, length, &w, &h, &components, 4);
    if (rgba == nullptr) return std::nullopt;
    if (toomany(w, h)) {
        stbi_image_free(rgba);
        return std::nullopt;
    }
    PlatformPicture picture;
    picture.Width = w;
    picture.Height = h;
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    picture.Pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const stbi_uc* p = rgba + 4 * i;
        const uint32_t a = p[3];
        // stb gives straight alpha; the platform's pictures are
        // premultiplied, rounded to the nearest value.
        const uint32_t r = (p[0] * a + 127) / 255;
        const uint32_t g = (p[1] * a + 127) / 255;
        const uint32_t b = (p[2] * a + 127) / 255;
        picture.Pixels[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    stbi_image_free(rgba);
    return picture;
}

// The decoders behind Qt (libpng, libtiff, libjpeg) report every flaw of a
// damaged file through Qt's message handler, which writes to standard error.
// A file that cannot be read is an expected outcome here, answered by an
// empty result, and the system's only diagnostic channel is kplog. So while
// a thread decodes or encodes, the messages it causes are dropped; messages
// of other threads and at other times go to the handler that was installed
// before, unchanged. The handler is installed once; the flag is per thread,
// so nothing is shared.
//
// libtiff does not go through Qt: its own handlers print to standard
// error unless replaced. No part of the system wants libtiff's messages at
// any time, so its handlers are removed for the whole process, once. (The
// PNG reader behind Qt prints its errors past any handler; the PNG decoder
// makes sure Qt is only handed files that libpng reads without an error.)
thread_local bool quietqt = false;
QtMessageHandler previoushandler = nullptr;

void quiethandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (quietqt) return;
    if (previoushandler != nullptr) previoushandler(type, context, message);
}

struct QuietQt {
    QuietQt()
    {
        static std::once_flag once;
        std::call_once(once, [] {
            previoushandler = qInstallMessageHandler(quiethandler);
            TIFFSetErrorHandler(nullptr);
            TIFFSetWarningHandler(nullptr);
        });
        quietqt = true;
    }
    ~QuietQt() { quietqt = false; }
    QuietQt(const QuietQt&) = delete;
    QuietQt& operator=(const QuietQt&) = delete;
};

// Qt refuses to allocate a decoded image above its allocation limit (in
// MiB, one setting for the whole process). It is set once to the size of
// the largest picture we accept in 32-bit pixels plus a little room, so a
// format whose header does not announce its size in advance still cannot
// make the decoder allocate more than that.
void setqtallocationlimit()
{
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(1024 + 64); });
}

// Converts a decoded picture to sRGB (when asked) and to premultiplied
// 32-bit pixels, straight into the platform picture. Qt spreads the
// conversion of a large picture over its global thread pool and hands the
// parts over with primitives that ThreadSanitizer cannot see, which would
// make every thread test report Qt's own hand-over as a race. The picture
// is therefore converted in bands small enough that Qt converts each on the
// calling thread: at most 32,768 pixels and 32 KiB of source rows a band
// (one row if a single row is larger). Each pixel converts on its own, so
// the result is the same as converting the whole picture at once, and the
// converted picture never exists twice.
bool copyconverted(const QImage& image, bool tosrgb, PlatformPicture& picture)
{
    constexpr qsizetype kBandLimit = 32768;
    const int width = image.width();
    const qsizetype stride = image.bytesPerLine();
    if (width <= 0 || stride <= 0) return false;
    const int bandrows = static_cast<int>(std::max<qsizetype>(1, std::min(kBandLimit / width, kBandLimit / stride)));
    // Qt's usual decoder output, RGB32 (0xFFRRGGBB) or premultiplied ARGB32,
    // is already the platform picture's layout when no colour conversion is
    // due: its rows are copied without a conversion.
    const bool aslaidout = !tosrgb && (image.format() == QImage::Format_RGB32 ||
                                       image.format() == QImage::Format_ARGB32_Premultiplied);
    const QList<QRgb> colours = image.colorTable();
    // Format_ARGB32_Premultiplied holds each pixel as one native 32-bit
    // word 0xAARRGGBB, the platform picture's own layout.
    auto putrow = [&](int y, const uchar* from) {
        std::memcpy(picture.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width), from,
                    static_cast<size_t>(width) * 4);
    };
    for (int top = 0; top < image.height(); top += bandrows) {
        const int rows = std::min(bandrows, image.height() - top);
        if (aslaidout) {
            for (int y = top; y < top + rows; ++y) putrow(y, image.constScanLine(y));
            continue;
        }
        // A view of the source rows; Qt copies them before it changes them.
        QImage band(image.constScanLine(top), width, rows, stride, image.format());
        if (!colours.isEmpty()) band.setColorTable(colours);
        band.setColorSpace(image.colorSpace());
        if (tosrgb) band.convertToColorSpace(QColorSpace::SRgb);
        if (band.format() != QImage::Format_ARGB32_Premultiplied) band.convertTo(QImage::Format_ARGB32_Premultiplied);
        if (band.isNull() || band.format() != QImage::Format_ARGB32_Premultiplied || band.width() != width ||
            band.height() != rows) {
            return false;
        }
        for (int y = 0; y < rows; ++y) putrow(top + y, band.constScanLine(y));
    }
    // RGB32's top byte is meant to be 0xFF; it is made so, not trusted,
    // since the platform picture reads it as alpha.
    if (aslaidout && image.format() == QImage::Format_RGB32) {
        for (uint32_t& pixel : picture.Pixels) pixel |= 0xFF000000u;
    }
    return true;
}

std::optional<PlatformPicture> decodeqt(const ByteArray& bytes)
{
    setqtallocationlimit();
    const QuietQt quiet;
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // The header's size first, before any pixel is decoded.
    const QSize announced = reader.size();
    if (announced.isValid() && toomany(announced.width(), announced.height())) return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull()) return std::nullopt;
    if (toomany(image.width(), image.height())) return std::nullopt;
    // Colours with an embedded profile become sRGB, the space in which the
    // rest of the system reads every pixel.
    const QColorSpace space = image.colorSpace();
    const bool tosrgb = space.isValid() && space != QColorSpace(QColorSpace::SRgb);
    PlatformPicture picture;
    picture.Width = image.width();
    picture.Height = image.height();
    picture.Pixels.resize(static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height));
    if (!copyconverted(image, tosrgb, picture)) return std::nullopt;
    return picture;
}

ByteArray encode(const PlatformPicture& picture, const char* format)
{
    if (picture.Width <= 0 || picture.Height <= 0 || picture.Width > INT32_MAX || picture.Height > INT32_MAX ||
        toomany(picture.Width, picture.Height) ||
        picture.Pixels.size() != static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height)) {
        return {};
    }
    const QImage image(reinterpret_cast<const uchar*>(picture.Pixels.data()), static_cast<int>(picture.Width),
                       static_cast<int>(picture.Height), static_cast<qsizetype>(picture.Width) * 4,
                       QImage::Format_ARGB32_Premultiplied);
    const QuietQt quiet;
    QByteArray out;
    QBuffer buffer(&out);
    if (!buffer.open(QIODevice::WriteOnly)) return {};
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) return {};
    return ByteArray(reinterpret_cast<const uint8_t*>(out.constData()),
                     reinterpret_cast<const uint8_t*>(out.constData()) + out.size());
}

}  // namespace

std::optional<PlatformPicture> platformdecodepicturegeneral(const ByteArray& bytes)
{
    if (bytes.empty()) return std::nullopt;
    if (ispsd(bytes)) return decodepsd(bytes);
    if (isbmp(bytes) && !bmpholdsitspicture(bytes)) return std::nullopt;
    return decodeqt(bytes);
}

std::optional<PlatformPicture> platformdecodepicture(const ByteArray& bytes)
{
    // PNG and JPEG files whose colours are sRGB already are decoded
    // directly; each direct decoder declines any other file, which then
    // takes the general way.
    for (auto* direct : {platformdecodepngdirect, platformdecodejpegdirect}) {
        PlatformPicture picture;
        switch (direct(bytes, picture)) {
        case DirectDecode::Decoded: return picture;
        case DirectDecode::Failed: return std::nullopt;
        case DirectDecode::Declined: break;
        }
    }
    return platformdecodepicturegeneral(bytes);
}

ByteArray platformencodepng(const PlatformPicture& picture) { return encode(picture, "png"); }

ByteArray platformencodetiff(const PlatformPicture& picture) { return encode(picture, "tiff"); }

// The general picture decoder of the desktop's image library: Qt's image
// reader and its plug-ins (GIF, WebP, ICO, the netpbm formats, XPM and
// whatever else is installed), and Qt's colour conversion for JPEG files
// whose colour space the core's JPEG decoders do not convert. It is a
// library of its own so that only the executables that link it depend on
// Qt; linking it registers the decoder (see the end of this file).

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <QtGlobal>
#include <tiffio.h>
#include <algorithm>
#include <cstring>
#include <mutex>

#include "codecs/picture_decode.h"

namespace {

bool toomany(int64_t width, int64_t height)
{
    return width <= 0 || height <= 0 || width > kPlatformLargestPicturePixels / height;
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
// PNG reader behind Qt prints its errors past any handler; PNG files are
// read by the core's own reader and never handed to Qt.)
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

std::optional<PlatformPicture> decodeqtbytes(const uint8_t* bytes, size_t size)
{
    setqtallocationlimit();
    const QuietQt quiet;
    if (size > static_cast<size_t>(INT32_MAX)) return std::nullopt;
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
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

#ifndef KP_QTCODEC_MODULE
std::optional<PlatformPicture> decodeqt(const ByteArray& bytes) { return decodeqtbytes(bytes.data(), bytes.size()); }

// Registers the decoder when the program starts, before main: the
// executables that link this library read every format Qt reads.
struct Registration {
    Registration() { platformsetgeneraldecoder(decodeqt); }
};
const Registration registration;
#endif

}  // namespace

#ifdef KP_QTCODEC_MODULE
// The module rasterbench-qtcodecs: the executable without Qt loads it when
// a picture needs Qt's reader and calls this function, which follows
// platformdecodepicture's contract over plain bytes (the module links no
// part of the core). True with the picture filled in, false for bytes Qt
// cannot decode.
extern "C" __attribute__((visibility("default"))) bool kp_qtcodec_decode(const uint8_t* data, size_t size,
                                                                         PlatformPicture* picture)
{
    std::optional<PlatformPicture> decoded = decodeqtbytes(data, size);
    if (!decoded) return false;
    *picture = std::move(*decoded);
    return true;
}
#endif

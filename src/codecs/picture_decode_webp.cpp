// WebP files through libwebp and libwebpdemux: still pictures (lossy with
// or without alpha, lossless) and the first frame of an animation,
// composed on the canvas by libwebp's animation decoder (which also reads
// still files, so there is one way for both). The canvas size is checked
// from the file's header before the decoder allocates it. An embedded ICC
// profile brings the colours to sRGB.

#include <webp/demux.h>

#include <cstring>
#include <memory>
#include <span>

#include "codecs/picture_decode_colour.h"
#include "codecs/picture_decode_pixels.h"
#include "codecs/picture_decode_readers.h"

namespace {

struct DemuxCloser {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
struct AnimCloser {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// The embedded ICC profile's transform, or an unusable one.
std::unique_ptr<ColourToSrgb> webpprofile(WebPDemuxer* demux)
{
    WebPChunkIterator chunk{};
    std::span<const uint8_t> profile;
    const bool found = (WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG) != 0 &&
                       WebPDemuxGetChunk(demux, "ICCP", 1, &chunk) != 0;
    if (found) profile = std::span<const uint8_t>(chunk.chunk.bytes, chunk.chunk.size);
    auto colour = std::make_unique<ColourToSrgb>(profile, ColourLayout::Rgbx);
    if (found) WebPDemuxReleaseChunkIterator(&chunk);
    return colour;
}

}  // namespace

bool iswebpfile(const ByteArray& bytes)
{
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

std::optional<PlatformPicture> platformdecodewebp(const ByteArray& bytes)
{
    if (!iswebpfile(bytes)) return std::nullopt;
    const WebPData data{bytes.data(), bytes.size()};
    const std::unique_ptr<WebPDemuxer, DemuxCloser> demux(WebPDemux(&data));
    if (!demux) return std::nullopt;
    const uint32_t width = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
    const uint32_t height = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
    if (platformpicturesizerefused(width, height)) return std::nullopt;
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return std::nullopt;
    options.color_mode = MODE_RGBA;  // straight alpha, bytes R, G, B, A
    options.use_threads = 0;
    const std::unique_ptr<WebPAnimDecoder, AnimCloser> decoder(WebPAnimDecoderNew(&data, &options));
    if (!decoder) return std::nullopt;
    uint8_t* rgba = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &rgba, &timestamp) || rgba == nullptr) return std::nullopt;
    PlatformPicture picture;
    picture.Width = width;
    picture.Height = height;
    allocatepixels(picture);
    std::memcpy(picture.Pixels.data(), rgba, picture.Pixels.size() * 4);
    const std::unique_ptr<ColourToSrgb> colour = webpprofile(demux.get());
    if (colour->usable()) colour->convert(picture.Pixels.data(), picture.Pixels.data(), picture.Pixels.size());
    for (uint32_t& w : picture.Pixels) w = premultipliedword(w & 255, (w >> 8) & 255, (w >> 16) & 255, w >> 24);
    return picture;
}

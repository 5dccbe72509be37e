// Speed of the run-length, LZW and bit-packing codecs, each against memcpy
// of the same bytes (the upper bound for anything that touches every byte).
// Every benchmark reports bytes per second of uncompressed data.

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "tools/log.h"
#include "tools/lzw.h"
#include "tools/packing.h"
#include "tools/rle.h"
#include "tools/bench_pictures.h"

namespace {

using namespace benchpictures;

// The packing adapters below pass this side as the row width, so only pictures of this side may go
// through them; big_argb, at 4096 pixels a side, is kept to memcpy, run-length and LZW.
constexpr int kSide = 1280;

// Makes a picture on first request and keeps it for the whole run, because the library may call
// one benchmark function several times while it settles the iteration count. Derived pictures ask
// for their source by calling this function again: natural_mono needs natural_grey, which needs
// natural_argb. The returned references stay valid while the cache grows, since std::map does not
// move its elements on insertion. A name that matches no branch yields an empty array, which is
// cached as well.
const ByteArray& picture(const std::string& name)
{
    static std::map<std::string, ByteArray> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    ByteArray data;
    if (name == "natural_argb") data = naturalARGB(kSide, kSide);
    if (name == "natural_grey") data = greyOf(picture("natural_argb"));
    if (name == "natural_mono") data = monoOf(picture("natural_grey"));
    if (name == "natural_nibbles") data = nibblesOf(picture("natural_grey"));
    if (name == "cartoon_argb") data = cartoonARGB(kSide, kSide);
    if (name == "cartoon_grey") data = greyOf(picture("cartoon_argb"));
    if (name == "big_argb") data = naturalARGB(4096, 4096);
    if (name == "cartoon_mono") data = monoOf(picture("cartoon_grey"));
    if (name == "natural_agrey" || name == "cartoon_agrey") {
        // Alpha and grey (2 bytes a pixel), what the 16-bit codec is for.
        const ByteArray& grey = picture(name == "natural_agrey" ? "natural_grey" : "cartoon_grey");
        // Two bytes for each grey byte: 1280 x 1280 pixels give 1,638,400 grey bytes and 3,276,800
        // here.
        data.resize(grey.size() * 2);
        for (size_t i = 0; i < grey.size(); ++i) {
            data[2 * i] = 255;
            data[2 * i + 1] = grey[i];
        }
    }
    if (name == "natural_rgb" || name == "cartoon_rgb") {
        // RGB pixels (3 bytes) for the 24-bit codec: the aRGB picture without alpha.
        const ByteArray& argb = picture(name == "natural_rgb" ? "natural_argb" : "cartoon_argb");
        // Each step skips the alpha byte at i and appends the three after it; for i = 4 these are
        // bytes 5, 6 and 7, as the end of the range is exclusive. The size must be a multiple of
        // 4.
        for (size_t i = 0; i < argb.size(); i += 4)
            data.insert(data.end(), argb.begin() + long(i) + 1, argb.begin() + long(i) + 4);
    }
    return cache.emplace(name, std::move(data)).first->second;
}

// The callers pass the uncompressed size for decoding too, so encoder, decoder and memcpy rates
// share one scale.
void setBytes(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// The target buffer is allocated once, before the timed loop, whereas the codecs return a new
// array in every iteration.
void memcpyBench(benchmark::State& state, const std::string& input)
{
    const ByteArray& in = picture(input);
    ByteArray out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the copied bytes as observed; otherwise it could drop copies
        // whose result nobody reads.
        benchmark::ClobberMemory();
    }
    setBytes(state, in.size());
}

using Codec = ByteArray (*)(const ByteArray&);

// Fetches the picture before the loop, so making it is not timed. The release of each result is
// timed, because out ends with the loop body.
void encodeBench(benchmark::State& state, const std::string& input, Codec encode)
{
    const ByteArray& in = picture(input);
    LogCapture quiet;
    for (auto _ : state) {
        ByteArray out = encode(in);
        benchmark::DoNotOptimize(out.data());
        quiet.clear();
    }
    // One more encoding after the timed loop gives the size; 0.25 would mean a quarter of the
    // input, and above 1 means that the data grew.
    state.counters["ratio"] = double(encode(in).size()) / double(in.size());
    setBytes(state, in.size());
}

// Encodes once outside the timing and decodes the same stream in every iteration.
void decodeBench(benchmark::State& state, const std::string& input, Codec encode, Codec decode)
{
    const ByteArray& in = picture(input);
    LogCapture quiet;
    const ByteArray coded = encode(in);
    // The round trip is checked before the timing starts. After SkipWithError the loop body does
    // not run, so a codec that loses data reports an error and not a speed.
    if (decode(coded) != in) state.SkipWithError("round trip failed");
    for (auto _ : state) {
        ByteArray out = decode(coded);
        benchmark::DoNotOptimize(out.data());
        quiet.clear();
    }
    setBytes(state, in.size());
}

// Fits the three-argument decoder to the Codec pointer type. The cast to size_t comes before the
// shift because 1 << 31 does not fit a signed 32-bit int; the value is 2,147,483,648.
ByteArray lzwDecodeAny(const ByteArray& stream) { return lzwdecompress(stream, size_t(1) << 31, nullptr); }
// This adapter and the three after it fix the row width at kSide, since a Codec takes nothing but
// the bytes.
ByteArray packMono(const ByteArray& in) { return binarybooltopackedbool(in, kSide); }
ByteArray unpackMono(const ByteArray& in) { return packedbooltobinarybool(in, kSide); }
ByteArray packNibbles(const ByteArray& in) { return binarynibbletopackednibble(in, kSide); }
ByteArray unpackNibbles(const ByteArray& in) { return packednibbletobinarynibble(in, kSide); }

// Builds the benchmark list at run time, so one loop can cover many codec and picture pairs. It
// makes no pictures: they are created when a benchmark first asks for them, so a filtered run pays
// just for those it uses.
int registerAll()
{
    // The inner lambda holds its own copy of fn, as the parameter is gone by the time the
    // benchmark runs.
    auto add = [](const std::string& name, std::function<void(benchmark::State&)> fn) {
        benchmark::RegisterBenchmark(name.c_str(), [fn](benchmark::State& s) { fn(s); })->Unit(benchmark::kMillisecond);
    };
    for (const char* input :
         {"natural_argb", "cartoon_argb", "natural_rgb", "cartoon_rgb", "natural_grey", "cartoon_grey", "natural_mono",
          "cartoon_mono", "natural_agrey", "cartoon_agrey", "natural_nibbles", "big_argb"}) {
        const std::string in = input;
        // Captured by value: the string ends with this loop pass, long before the benchmark is
        // called.
        add("Memcpy/" + in, [in](benchmark::State& s) { memcpyBench(s, in); });
    }
    struct Rle {
        const char* name;
        Codec encode;
        Codec decode;
    };
    const Rle rles[] = {{"Rle8", binary8torle, rletobinary8},
                        {"Rle16", binary16torle, rletobinary16},
                        {"Rle24", binary24torle, rletobinary24},
                        {"Rle32", binary32torle, rletobinary32}};
    for (const auto& r : rles) {
        // Each width on pictures of its own element size; the 24-bit codec
        // passes 4-byte pixels through whenever their byte count is not a
        // multiple of 3, so it gets RGB pictures.
        const bool rgb = std::string(r.name) == "Rle24";
        for (const char* input :
             {rgb ? "natural_rgb" : "natural_argb", rgb ? "cartoon_rgb" : "cartoon_argb", "big_argb"}) {
            const std::string in = input;
            // r is copied into the lambda as well, because the rles table is local to this
            // function.
            add(std::string(r.name) + "Encode/" + in, [in, r](benchmark::State& s) { encodeBench(s, in, r.encode); });
            add(std::string(r.name) + "Decode/" + in,
                [in, r](benchmark::State& s) { decodeBench(s, in, r.encode, r.decode); });
        }
    }
    // One-byte pixels: grey, and monochrome (one byte 0 or 1 a pixel, long
    // runs) as the 8-bit codec meets them before packing.
    for (const char* input : {"natural_grey", "cartoon_grey", "natural_mono", "cartoon_mono"}) {
        const std::string in = input;
        add("Rle8Encode/" + in, [in](benchmark::State& s) { encodeBench(s, in, binary8torle); });
        add("Rle8Decode/" + in, [in](benchmark::State& s) { decodeBench(s, in, binary8torle, rletobinary8); });
    }
    // Two-byte alpha-grey pixels, what the 16-bit codec is applied to.
    for (const char* input : {"natural_agrey", "cartoon_agrey"}) {
        const std::string in = input;
        add("Rle16Encode/" + in, [in](benchmark::State& s) { encodeBench(s, in, binary16torle); });
        add("Rle16Decode/" + in, [in](benchmark::State& s) { decodeBench(s, in, binary16torle, rletobinary16); });
    }
    for (const char* input : {"natural_argb", "cartoon_argb", "natural_grey", "big_argb"}) {
        const std::string in = input;
        add("LzwCompress/" + in, [in](benchmark::State& s) { encodeBench(s, in, lzwcompress); });
        add("LzwDecompress/" + in, [in](benchmark::State& s) { decodeBench(s, in, lzwcompress, lzwDecodeAny); });
    }
    add("PackMono/natural_mono", [](benchmark::State& s) { encodeBench(s, "natural_mono", packMono); });
    add("UnpackMono/natural_mono", [](benchmark::State& s) { decodeBench(s, "natural_mono", packMono, unpackMono); });
    add("PackNibbles/natural_nibbles", [](benchmark::State& s) { encodeBench(s, "natural_nibbles", packNibbles); });
    add("UnpackNibbles/natural_nibbles",
        [](benchmark::State& s) { decodeBench(s, "natural_nibbles", packNibbles, unpackNibbles); });
    return 0;
}

// Initialising this constant is what calls registerAll, before main starts, so the benchmarks are
// listed by the time the library runs them. The int result exists for this purpose alone.
const int registered = registerAll();

}  // namespace

// Every codec on the same kind of picture at 1280 x 1280 and at 4096 x 4096
// pixels (10.24 times the bytes), so that the throughput per byte of the two
// sizes can be compared in one run (bench/scaling.sh prints the ratios).
// Each benchmark iteration takes a fresh output array from the codec, as
// every caller does: a codec whose large outputs pay for fresh memory shows
// it here. Memcpy of the same bytes into a buffer that is reused is the
// bound for anything that touches every byte.
//
// Names: Scale/<codec>/<side>; inputs: natural-looking aRGB pictures
// (bench_pictures.h) and the grey, monochrome, sixteen-colour, alpha-grey
// and RGB pictures made from them.

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "tools/bench_pictures.h"
#include "tools/log.h"
#include "tools/lzw.h"
#include "tools/packing.h"
#include "tools/rle.h"

// A namespace of its own rather than a file-local one: the benchmark files
// are compiled together as one unit, where names such as setBytes and Codec
// would clash with the other files' file-local ones.
namespace scaling {

using namespace benchpictures;

enum class Kind { Argb, Rgb, AlphaGrey, Mono, Nibbles };

const ByteArray& picture(Kind kind, int side)
{
    static std::map<std::pair<Kind, int>, ByteArray> cache;
    const auto key = std::make_pair(kind, side);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    ByteArray data;
    if (kind == Kind::Argb) {
        data = naturalARGB(side, side);
    } else {
        const ByteArray& argb = picture(Kind::Argb, side);
        const ByteArray grey = greyOf(argb);
        if (kind == Kind::Mono) data = monoOf(grey);
        if (kind == Kind::Nibbles) data = nibblesOf(grey);
        if (kind == Kind::AlphaGrey) {
            data.resize(grey.size() * 2);
            for (size_t i = 0; i < grey.size(); ++i) {
                data[2 * i] = 255;
                data[2 * i + 1] = grey[i];
            }
        }
        if (kind == Kind::Rgb) {
            data.resize(argb.size() / 4 * 3);
            for (size_t i = 0, o = 0; i < argb.size(); i += 4, o += 3) std::memcpy(&data[o], &argb[i + 1], 3);
        }
    }
    return cache.emplace(key, std::move(data)).first->second;
}

void setBytes(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void memcpyBench(benchmark::State& state, Kind kind, int side)
{
    const ByteArray& in = picture(kind, side);
    ByteArray out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    setBytes(state, in.size());
}

using Codec = ByteArray (*)(const ByteArray&, int side);

// Throughput of encode on the picture (decode == nullptr), or of decode on
// what encode made of it.
void codecBench(benchmark::State& state, Kind kind, int side, Codec encode, Codec decode)
{
    const ByteArray& in = picture(kind, side);
    LogCapture quiet;
    const ByteArray coded = encode(in, side);
    if (decode != nullptr && decode(coded, side) != in) state.SkipWithError("round trip failed");
    const ByteArray& source = decode == nullptr ? in : coded;
    const Codec run = decode == nullptr ? encode : decode;
    for (auto _ : state) {
        ByteArray out = run(source, side);
        benchmark::DoNotOptimize(out.data());
        quiet.clear();
    }
    state.counters["ratio"] = double(coded.size()) / double(in.size());
    setBytes(state, in.size());
}

template <ByteArray (*F)(const ByteArray&)>
ByteArray plain(const ByteArray& in, int)
{
    return F(in);
}
ByteArray lzwDecodeAny(const ByteArray& stream, int) { return lzwdecompress(stream, size_t(1) << 31, nullptr); }
ByteArray packMono(const ByteArray& in, int side) { return binarybooltopackedbool(in, side); }
ByteArray unpackMono(const ByteArray& in, int side) { return packedbooltobinarybool(in, side); }
ByteArray packNibbles(const ByteArray& in, int side) { return binarynibbletopackednibble(in, side); }
ByteArray unpackNibbles(const ByteArray& in, int side) { return packednibbletobinarynibble(in, side); }

int registerAll()
{
    struct Pair {
        const char* name;
        Kind kind;
        Codec encode;
        Codec decode;
    };
    // Each run-length width on pictures of its own element size.
    const Pair codecs[] = {
        {"Rle8", Kind::Argb, plain<binary8torle>, plain<rletobinary8>},
        {"Rle16", Kind::AlphaGrey, plain<binary16torle>, plain<rletobinary16>},
        {"Rle24", Kind::Rgb, plain<binary24torle>, plain<rletobinary24>},
        {"Rle32", Kind::Argb, plain<binary32torle>, plain<rletobinary32>},
        {"PackMono", Kind::Mono, packMono, unpackMono},
        {"PackNibbles", Kind::Nibbles, packNibbles, unpackNibbles},
        {"Lzw", Kind::Argb, plain<lzwcompress>, lzwDecodeAny},
    };
    for (int side : {1280, 4096}) {
        const std::string s = "/" + std::to_string(side);
        for (Kind kind : {Kind::Argb, Kind::Rgb, Kind::AlphaGrey, Kind::Mono}) {
            const char* names[] = {"Argb", "Rgb", "AlphaGrey", "Mono", "Nibbles"};
            benchmark::RegisterBenchmark(("Scale/Memcpy" + std::string(names[int(kind)]) + s).c_str(),
                                         [kind, side](benchmark::State& st) { memcpyBench(st, kind, side); })
                ->Unit(benchmark::kMillisecond);
        }
        for (const Pair& c : codecs) {
            benchmark::RegisterBenchmark(
                ("Scale/" + std::string(c.name) + "Encode" + s).c_str(),
                [c, side](benchmark::State& st) { codecBench(st, c.kind, side, c.encode, nullptr); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(
                ("Scale/" + std::string(c.name) + "Decode" + s).c_str(),
                [c, side](benchmark::State& st) { codecBench(st, c.kind, side, c.encode, c.decode); })
                ->Unit(benchmark::kMillisecond);
        }
    }
    return 0;
}

const int registered = registerAll();

}  // namespace scaling

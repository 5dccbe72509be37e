#include "tools/rle.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#define KP_RLE_SSE2 1
#else
#define KP_RLE_SSE2 0
#endif

#include "tools/bytes.h"
#include "tools/log.h"
#include "tools/numbers.h"

// One generic codec, instantiated for elements of W = 1, 2, 3 and 4 bytes.
//
// Encoding makes two passes: a counting pass that fills 256 (W = 1) or 65536
// counters, and a run pass that copies stretches of literal elements with
// one memcpy each and writes a command for every run of four or more
// elements and for every run of the marker element.
//
// Both passes look at 16 bytes a step. The counting pass adds a whole block
// to one counter when the block merely continues the element before it (the
// inside of a long run), and counts element by element otherwise. The run
// pass compares the data with itself shifted by one, two and three elements
// and with the marker, 16 bytes at a time (SSE2, part of every x86-64
// processor; other machines take a plain element loop), so that stretches
// of literals are skipped without a branch per element.
//
// Decoding appends each unit of the stream to an output that is never
// zero-filled. Literals get room for as many bytes as the stream has; at
// the first run a sizing pass over the rest of the stream (the same
// parser, only adding up lengths and stopping at an output limit) makes
// room once for everything that follows. The parser looks for the marker
// 64 bytes a step, at most 16 KiB ahead, and the walks after the first
// reuse what the first one found; runs are written as blocks (memset, or a
// block of repeated elements appended as often as needed), never element
// by element. A stream of a length the encoder passes through is decoded
// only when it is the encoder's output (rle.h); that check looks at every
// element of its literals too, with vector scans (four equal elements in a
// row, candidates up to the marker's), and counts candidates in a table
// only when the marker's candidate occurs in the data.

namespace {

template <int W>
struct Names;
template <>
struct Names<1> {
    static constexpr const char* encoder = "binary8torle";
    static constexpr const char* decoder = "rletobinary8";
};
template <>
struct Names<2> {
    static constexpr const char* encoder = "binary16torle";
    static constexpr const char* decoder = "rletobinary16";
};
template <>
struct Names<3> {
    static constexpr const char* encoder = "binary24torle";
    static constexpr const char* decoder = "rletobinary24";
};
template <>
struct Names<4> {
    static constexpr const char* encoder = "binary32torle";
    static constexpr const char* decoder = "rletobinary32";
};

// Number of counted candidates: every byte value for W = 1, every 16-bit
// value otherwise (the 24- and 32-bit codecs count only two bytes of each
// element so that the table stays at 65536 entries).
template <int W>
constexpr size_t kCandidates = (W == 1) ? 256 : 65536;

// An element as an integer, only for equality tests (byte order irrelevant).
template <int W>
inline uint32_t elementValue(const uint8_t* p)
{
    if constexpr (W == 1) {
        return p[0];
    } else if constexpr (W == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    } else if constexpr (W == 3) {
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    } else {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

// The counted candidate of an element: the byte (8 bit), the element as a
// big-endian 16-bit number (16 bit), its first two bytes (24 bit), its
// second and third byte (32 bit).
template <int W>
inline uint32_t candidateOf(const uint8_t* p)
{
    if constexpr (W == 1) {
        return p[0];
    } else if constexpr (W == 4) {
        return (uint32_t(p[1]) << 8) | p[2];
    } else {
        return (uint32_t(p[0]) << 8) | p[1];
    }
}

// The marker element for the chosen candidate c. The 24- and 32-bit markers
// are completed with the fixed byte 0x55.
template <int W>
inline void markerBytes(uint32_t c, uint8_t* m)
{
    if constexpr (W == 1) {
        m[0] = uint8_t(c);
    } else if constexpr (W == 2) {
        m[0] = uint8_t(c >> 8);
        m[1] = uint8_t(c);
    } else if constexpr (W == 3) {
        m[0] = uint8_t(c >> 8);
        m[1] = uint8_t(c);
        m[2] = 0x55;
    } else {
        m[0] = 0x55;
        m[1] = uint8_t(c >> 8);
        m[2] = uint8_t(c);
        m[3] = 0x55;
    }
}

// Whether the element m has the shape of a marker the encoder can choose.
template <int W>
inline bool markerShaped(const uint8_t* m)
{
    if constexpr (W == 3) {
        return m[2] == 0x55;
    } else if constexpr (W == 4) {
        return m[0] == 0x55 && m[3] == 0x55;
    } else {
        return true;
    }
}

// Whether an input of len bytes is encoded at all: at least four whole
// elements. Everything else passes through the encoder unchanged.
template <int W>
inline bool encodable(size_t len)
{
    return len >= size_t(4 * W) && len % W == 0;
}

// First candidate with the smallest count (the smallest value among equally
// rare ones).
template <class Counter>
size_t leastFrequent(const std::vector<Counter>& counts)
{
    size_t best = 0;
    for (size_t v = 1; v < counts.size(); ++v) {
        if (counts[v] < counts[best]) best = v;
    }
    return best;
}

// Bytes a block of the counting and run passes covers: 16, or 15 for
// 3-byte elements so that a block holds whole elements (five of them).
template <int W>
constexpr size_t kBlock = (W == 3) ? 15 : 16;

// Whether the kBlock<W> bytes at p equal the bytes W positions earlier,
// i.e. every element of the block equals the element before it.
template <int W>
inline bool continuesRun(const uint8_t* p)
{
    // Two overlapping 8-byte words cover the 15 or 16 bytes.
    return ((loadword64(p) ^ loadword64(p - W)) |
            (loadword64(p + kBlock<W> - 8) ^ loadword64(p + kBlock<W> - 8 - W))) == 0;
}

// What the counting pass learns about long runs besides the counts: the
// bytes of the blocks that merely continued the element before them, and
// the number of stretches of consecutive such blocks. Each stretch lies
// inside one run of more than four elements, and no two runs share a
// stretch, which bounds the encoder's output (see encodeWith).
struct RunBlocks {
    uint64_t bytes = 0;
    uint64_t stretches = 0;
};

template <int W, class Counter>
RunBlocks countCandidates(const uint8_t* p, size_t len, std::vector<Counter>& counts)
{
    RunBlocks runs;
    // len holds at least four whole elements. The first element is counted
    // alone, so that every block has an element before it.
    ++counts[candidateOf<W>(p)];
    size_t i = W;
    bool inStretch = false;
    if constexpr (W == 1) {
        // Bytes outside long runs go to four interleaved tables, so that
        // short runs of one value do not stall on the same counter.
        std::vector<Counter> part(3 * 256);
        for (; i + 16 <= len; i += 16) {
            if (continuesRun<1>(p + i)) {
                counts[p[i]] += 16;
                runs.bytes += 16;
                runs.stretches += inStretch ? 0 : 1;
                inStretch = true;
                continue;
            }
            inStretch = false;
            for (size_t k = i; k < i + 16; k += 4) {
                ++counts[p[k]];
                ++part[p[k + 1]];
                ++part[256 + p[k + 2]];
                ++part[512 + p[k + 3]];
            }
        }
        for (; i < len; ++i) ++counts[p[i]];
        for (size_t v = 0; v < 256; ++v) counts[v] += part[v] + part[256 + v] + part[512 + v];
    } else {
        constexpr size_t block = kBlock<W>;
        for (; i + block <= len; i += block) {
            if (continuesRun<W>(p + i)) {
                counts[candidateOf<W>(p + i)] += block / W;
                runs.bytes += block;
                runs.stretches += inStretch ? 0 : 1;
                inStretch = true;
                continue;
            }
            inStretch = false;
            for (size_t k = i; k < i + block; k += W) ++counts[candidateOf<W>(p + k)];
        }
        for (; i < len; i += W) ++counts[candidateOf<W>(p + i)];
    }
    return runs;
}

// End (byte offset) of the run of elements equal to the element at i (one
// element at least). An element equals the one before it exactly when
// every byte equals the byte W positions earlier, so the search compares
// the data with itself shifted by W, 16 (or 8) bytes a step.
template <int W>
size_t runEnd(const uint8_t* p, size_t i, size_t len)
{
    size_t k = i + W;
#if KP_RLE_SSE2
    while (k + 16 <= len) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k - W));
        const unsigned same = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
        if (same != 0xFFFF) {
            k += size_t(__builtin_ctz(~same));
            return i + (k - i) / W * W;
        }
        k += 16;
    }
#endif
    while (k + 8 <= len) {
        const uint64_t d = loadword64(p + k) ^ loadword64(p + k - W);
        if (d != 0) {
            k += size_t(__builtin_ctzll(d)) / 8;  // little-endian: lowest byte first
            return i + (k - i) / W * W;
        }
        k += 8;
    }
    while (k < len && p[k] == p[k - W]) ++k;
    return i + (k - i) / W * W;
}

// Whether the elements at a and b are equal.
template <int W>
inline bool sameElement(const uint8_t* a, const uint8_t* b)
{
    return elementValue<W>(a) == elementValue<W>(b);
}

#if KP_RLE_SSE2
// The marker repeated over 16 bytes, for comparing a block with it (for
// W = 3 the 16th byte is never looked at).
template <int W>
inline __m128i markerVector(const uint8_t* m)
{
    uint8_t pattern[16];
    for (size_t k = 0; k < 16; ++k) pattern[k] = m[k % W];
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern));
}

// Byte lanes equal in a and b, compared element-wise where the element
// width is a lane width of SSE2 (an element is equal only as a whole).
template <int W>
inline __m128i equalLanes(__m128i a, __m128i b)
{
    if constexpr (W == 2) {
        return _mm_cmpeq_epi16(a, b);
    } else if constexpr (W == 4) {
        return _mm_cmpeq_epi32(a, b);
    } else {
        return _mm_cmpeq_epi8(a, b);
    }
}

// From a movemask of byte lanes, one bit at the first byte of every
// element whose W bytes are all set (W = 2 and 4 compare whole lanes
// already; W = 3 combines three neighbouring bits).
template <int W>
inline unsigned elementBits(unsigned bytes)
{
    if constexpr (W == 1) {
        return bytes;
    } else if constexpr (W == 2) {
        return bytes & 0x5555u;
    } else if constexpr (W == 3) {
        return bytes & (bytes >> 1) & (bytes >> 2) & 0x1249u;
    } else {
        return bytes & 0x1111u;
    }
}
#endif

// First element offset k >= i (stepping by W) at which the element is the
// marker m or a run of at least four equal elements starts, or len when
// there is none. len is a multiple of W. Scanning from the end of a run
// (or from 0), the first such offset is also the first element of its
// maximal run: an equal element before it would have been found first.
template <int W>
size_t nextEvent(const uint8_t* p, size_t i, size_t len, const uint8_t* m)
{
#if KP_RLE_SSE2
    const __m128i mv = markerVector<W>(m);
    while (i + 3 * W + 16 <= len) {
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + W));
        const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 2 * W));
        const __m128i a3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 3 * W));
        const __m128i runOfFour =
            _mm_and_si128(_mm_and_si128(equalLanes<W>(a0, a1), equalLanes<W>(a1, a2)), equalLanes<W>(a2, a3));
        const __m128i marker = equalLanes<W>(a0, mv);
        unsigned bits;
        if constexpr (W == 3) {
            // A 3-byte element is whole only after combining its bits, so
            // the two conditions are combined per element, not per byte.
            bits = elementBits<W>(unsigned(_mm_movemask_epi8(runOfFour))) |
                   elementBits<W>(unsigned(_mm_movemask_epi8(marker)));
        } else {
            bits = elementBits<W>(unsigned(_mm_movemask_epi8(_mm_or_si128(runOfFour, marker))));
        }
        if (bits != 0) return i + size_t(__builtin_ctz(bits));
        i += kBlock<W>;
    }
#endif
    for (; i < len; i += W) {
        if (sameElement<W>(p + i, m)) return i;
        if (len - i >= size_t(4 * W) && sameElement<W>(p + i, p + i + W) && sameElement<W>(p + i, p + i + 2 * W) &&
            sameElement<W>(p + i, p + i + 3 * W)) {
            return i;
        }
    }
    return len;
}

inline void putBE16(uint8_t* o, uint32_t v)
{
    o[0] = uint8_t(v >> 8);
    o[1] = uint8_t(v);
}

inline void putBE32(uint8_t* o, uint32_t v)
{
    o[0] = uint8_t(v >> 24);
    o[1] = uint8_t(v >> 16);
    o[2] = uint8_t(v >> 8);
    o[3] = uint8_t(v);
}

// Writes one maximal run of r elements (value at v) at o and returns the
// bytes written. Runs beyond 2^32 - 1 elements, which the 4-byte count of
// the 241 form cannot hold, are written as several commands so that no data
// are lost (a stream holds as many commands for one value as it likes).
template <int W>
size_t writeRun(uint8_t* o, const uint8_t* m, bool isMarker, const uint8_t* v, uint64_t r)
{
    size_t pos = 0;
    while (r > 0) {
        uint64_t n = std::min<uint64_t>(r, 0xFFFFFFFFu);
        r -= n;
        if (n <= 3) {
            if (isMarker) {
                std::memcpy(o + pos, m, W);
                o[pos + W] = uint8_t(n);
                pos += W + 1;
                if constexpr (W > 1) {
                    kplog(std::string(Names<W>::encoder) + ": " + std::to_string(n) + " elements appended.");
                }
            } else {
                for (uint64_t k = 0; k < n; ++k, pos += W) std::memcpy(o + pos, v, W);
            }
        } else if (n <= 239) {
            std::memcpy(o + pos, m, W);
            o[pos + W] = uint8_t(n);
            std::memcpy(o + pos + W + 1, v, W);
            pos += 2 * W + 1;
        } else if (n <= 65535) {
            std::memcpy(o + pos, m, W);
            o[pos + W] = 240;
            putBE16(o + pos + W + 1, uint32_t(n));
            std::memcpy(o + pos + W + 3, v, W);
            pos += 2 * W + 3;
        } else {
            std::memcpy(o + pos, m, W);
            o[pos + W] = 241;
            putBE32(o + pos + W + 1, uint32_t(n));
            std::memcpy(o + pos + W + 5, v, W);
            pos += 2 * W + 5;
        }
    }
    return pos;
}

template <int W, class Counter>
ByteArray encodeWith(const ByteArray& in)
{
    const uint8_t* p = in.data();
    const size_t len = in.size();

    std::vector<Counter> counts(kCandidates<W>);
    const RunBlocks runs = countCandidates<W>(p, len, counts);
    const size_t best = leastFrequent(counts);
    const uint64_t bestCount = counts[best];
    if constexpr (W == 2) {
        kplog("binary16torle: " + std::to_string(bestCount) + " elements found: " + std::to_string(best) + ".");
    } else if constexpr (W == 3) {
        kplog("binary24torle: " + std::to_string(bestCount) + " elements found: $" +
              stringof(uint16tohexbinary(int64_t(best))) + ".");
    } else if constexpr (W == 4) {
        kplog("binary32torle: " + std::to_string(bestCount) + " elements found: $" + std::to_string(best) + ".");
    }
    uint8_t m[W];
    markerBytes<W>(uint32_t(best), m);
    const uint32_t mv = elementValue<W>(m);

    // The output is allocated once, from a bound. Every run is written in
    // at most as many bytes as it holds, except a run of one to three
    // marker elements, which takes at most one byte more (marker and count
    // byte for a single marker element); the marker's candidate count
    // bounds the number of such runs. That gives W + len + bestCount.
    // Tighter for long runs: a run that holds blocks skipped by the
    // counting pass is one command of at most 2W + 5 bytes (while the run
    // has fewer than 2^32 elements, i.e. with 32-bit counters), and holds
    // at least one whole stretch of such blocks, so those blocks can be
    // taken out of the count in exchange for 2W + 5 bytes a stretch. A run
    // of flat colour then costs a few bytes instead of its own size in
    // memory that is zeroed and never used.
    size_t bound = W + len + size_t(bestCount);
    if constexpr (sizeof(Counter) == 4) {
        const uint64_t tight = W + (len - runs.bytes) + bestCount + runs.stretches * (2 * W + 5);
        if (tight < bound) bound = size_t(tight);
    }
    ByteArray out(bound);
    uint8_t* o = out.data();
    std::memcpy(o, m, W);
    size_t pos = W;

    size_t literalStart = 0;  // first byte of literals not yet copied
    for (;;) {
        // The next marker element or run of four, found 16 bytes a step;
        // everything before it is literal.
        const size_t i = nextEvent<W>(p, literalStart, len, m);
        if (i >= len) break;
        const size_t j = runEnd<W>(p, i, len);
        std::memcpy(o + pos, p + literalStart, i - literalStart);
        pos += i - literalStart;
        pos += writeRun<W>(o + pos, m, elementValue<W>(p + i) == mv, p + i, (j - i) / W);
        literalStart = j;
    }
    std::memcpy(o + pos, p + literalStart, len - literalStart);
    pos += len - literalStart;
    out.resize(pos);
    return out;
}

template <int W>
ByteArray encode(const ByteArray& in)
{
    if constexpr (W == 3) kplog("binary24torle: Size " + std::to_string(in.size()) + " bytes.");
    if (!encodable<W>(in.size())) return in;
    if (in.size() / W < 0xFFFFFFFFu) return encodeWith<W, uint32_t>(in);
    return encodeWith<W, uint64_t>(in);
}

// ---------------------------------------------------------------------------
// Decoding

enum class Form { Counted, Long16, Long32 };  // command byte 4..239, 240, 241
enum class ParseEnd { Complete, Truncated, Stopped };

// Whether a run count is written in the one form the encoder uses for it:
// the 16-bit form from 240 on, the 32-bit form from 65536 on.
inline bool countInItsForm(uint64_t n, Form form)
{
    return !(form == Form::Long16 && n < 240) && !(form == Form::Long32 && n < 65536);
}

// The marker repeated over 16 bytes from each of its W phases (at most
// three are used), made once a stream: the search runs once per stretch of
// literals, most of them a few hundred bytes long.
template <int W>
struct MarkerPattern {
#if KP_RLE_SSE2
    __m128i phase[3];
    explicit MarkerPattern(const uint8_t* m)
    {
        for (int ph = 0; ph < 3; ++ph) {
            uint8_t shifted[W];
            for (int k = 0; k < W; ++k) shifted[k] = m[(k + ph) % W];
            phase[ph] = markerVector<W>(shifted);
        }
    }
#else
    explicit MarkerPattern(const uint8_t*) {}
#endif
};

// First element-aligned offset k >= i (stepping by W) whose element is the
// marker, or the end of the whole elements when there is none.
//
// This scan is the decoder's own work besides copying, so it looks at 64
// bytes a step (48 for 3-byte elements: sixteen whole elements), with one
// test of the combined comparisons per step; only a step that holds the
// marker is looked at block by block. The 48-byte step compares its three
// 16-byte blocks with the marker pattern in the phase each block starts in
// (16 and 32 are 1 and 2 modulo 3).
template <int W>
size_t findMarker(const uint8_t* p, size_t i, size_t len, const uint8_t* m, const MarkerPattern<W>& pattern)
{
    if constexpr (W == 1) {
        const void* q = std::memchr(p + i, m[0], len - i);
        return q ? size_t(static_cast<const uint8_t*>(q) - p) : len;
    } else {
        size_t k = i;
#if KP_RLE_SSE2
        // Elements are counted from i, which need not be a multiple of W
        // (commands are not whole elements), so the loads are unaligned and
        // the lanes line up with the elements from i on.
        const __m128i mv = pattern.phase[0];
        auto load = [p](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
        if constexpr (W == 3) {
            const __m128i mv1 = pattern.phase[1];  // bytes 16..31
            const __m128i mv2 = pattern.phase[2];  // bytes 32..47
            while (k + 48 <= len) {
                const __m128i e0 = _mm_cmpeq_epi8(load(k), mv);
                const __m128i e1 = _mm_cmpeq_epi8(load(k + 16), mv1);
                const __m128i e2 = _mm_cmpeq_epi8(load(k + 32), mv2);
                // A marker element has all three bytes equal, so a byte
                // equal in the same place of all three blocks is needed at
                // least; most steps have none and end here.
                const uint64_t bytes = uint64_t(unsigned(_mm_movemask_epi8(e0))) |
                                       (uint64_t(unsigned(_mm_movemask_epi8(e1))) << 16) |
                                       (uint64_t(unsigned(_mm_movemask_epi8(e2))) << 32);
                const uint64_t bits = bytes & (bytes >> 1) & (bytes >> 2) & 0x249249249249ull;
                if (bits != 0) return k + size_t(__builtin_ctzll(bits));
                k += 48;
            }
        } else {
            while (k + 64 <= len) {
                const __m128i e0 = equalLanes<W>(load(k), mv);
                const __m128i e1 = equalLanes<W>(load(k + 16), mv);
                const __m128i e2 = equalLanes<W>(load(k + 32), mv);
                const __m128i e3 = equalLanes<W>(load(k + 48), mv);
                if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(e0, e1), _mm_or_si128(e2, e3))) != 0) break;
                k += 64;
            }
        }
        while (k + 16 <= len) {
            const unsigned bits = elementBits<W>(unsigned(_mm_movemask_epi8(equalLanes<W>(load(k), mv))));
            if (bits != 0) return k + size_t(__builtin_ctz(bits));
            k += kBlock<W>;
        }
#endif
        const uint32_t mv32 = elementValue<W>(m);
        for (; k + W <= len; k += W) {
            if (elementValue<W>(p + k) == mv32) return k;
        }
        return k;
    }
}

// The marker search of the walks over one stream. A decode walks a stream
// up to three times (the form check for lengths the encoder passes
// through, the writing pass, and from the first run on the sizing pass),
// and every walk asks for the same offsets in the same order, since where
// the units lie does not depend on the visitor; a visitor only stops the
// walk earlier. The first walk keeps what it found (at most
// kMarkerSearchKept results a stream, 4 bytes each: the distance found, at
// most one window, and the low bits of the offset searched from, which
// must match when the result is used), so that the later walks copy and
// fill without scanning again.
//
// One search looks at most kSearchWindow bytes ahead and then reports the
// window's end, where the walk goes on with the next search: a long
// stretch of literals is then copied a window at a time while the window
// is still in the processor's cache from the search, instead of being read
// from memory twice.
constexpr size_t kMarkerSearchKept = size_t(1) << 20;
template <int W>
constexpr size_t kSearchWindow = size_t(16384) / W* W;

constexpr uint8_t kNoMarker[4] = {0, 0, 0, 0};

template <int W>
class MarkerSearch {
public:
    // A stream shorter than one element is never walked; its pattern is
    // made from zeros rather than read past its end.
    explicit MarkerSearch(const uint8_t* p, size_t len) : p_(p), len_(len), pattern_(len >= W ? p : kNoMarker) {}
    // Starts a new walk from the first unit.
    void rewind() { next_ = 0; }
    // Where a walk stands, for a walk that looks ahead from there and the
    // walk that then goes on from the same place.
    size_t cursor() const { return next_; }
    void seek(size_t cursor) { next_ = cursor; }
    // The first marker element from offset i on, or the end of the window
    // from i (element-aligned, a literal), or the end of the whole elements.
    size_t find(size_t i)
    {
        if (next_ < kept_.size() && kept_[next_].from == uint16_t(i)) return i + kept_[next_++].distance;
        const size_t k = findMarker<W>(p_, i, std::min(len_, i + kSearchWindow<W>), p_, pattern_);
        if (next_ == kept_.size() && next_ < kMarkerSearchKept) {
            kept_.push_back({uint16_t(i), uint16_t(k - i)});
            ++next_;
        }
        return k;
    }

private:
    const uint8_t* p_;
    size_t len_;
    MarkerPattern<W> pattern_;
    struct Found {
        uint16_t from;      // low bits of the offset searched from
        uint16_t distance;  // found - from, at most kSearchWindow<W>
    };
    static_assert(kSearchWindow<W> <= 0xFFFF);
    std::vector<Found> kept_;
    size_t next_ = 0;
};

// Walks a stream of len >= W bytes from its first unit (after the marker),
// or from the unit at offset from, and reports each unit to the visitor:
// literals(offset, bytes) for a stretch of literal elements (a long one in
// several pieces, see kSearchWindow), markerRun(offset,
// c), zero(offset), run(offset, n, value pointer, form) and illegal(offset,
// c). A visitor method returning false stops the walk. A command or element
// that runs past the end ends the walk silently (Truncated), as does a
// marker without its command byte.
template <int W, class Visitor>
ParseEnd parse(const uint8_t* p, size_t len, Visitor& vis, MarkerSearch<W>& search, size_t from = W)
{
    size_t i = from;
    while (i < len) {
        const size_t k = search.find(i);
        if (k > i) {
            if (!vis.literals(i, k - i)) return ParseEnd::Stopped;
            i = k;
        }
        if (i >= len) break;
        if (i + W <= len && !sameElement<W>(p + i, p)) continue;  // the end of a search window: more literals
        if (i + W >= len) return ParseEnd::Truncated;             // partial element, or marker without command
        const uint8_t c = p[i + W];
        if (c == 0) {
            if (!vis.zero(i)) return ParseEnd::Stopped;
            i += W + 1;
        } else if (c <= 3) {
            if (!vis.markerRun(i, c)) return ParseEnd::Stopped;
            i += W + 1;
        } else if (c <= 239) {
            if (len - i < size_t(2 * W + 1)) return ParseEnd::Truncated;
            if (!vis.run(i, c, p + i + W + 1, Form::Counted)) return ParseEnd::Stopped;
            i += 2 * W + 1;
        } else if (c == 240) {
            if (len - i < size_t(2 * W + 3)) return ParseEnd::Truncated;
            const uint64_t n = (uint64_t(p[i + W + 1]) << 8) | p[i + W + 2];
            if (!vis.run(i, n, p + i + W + 3, Form::Long16)) return ParseEnd::Stopped;
            i += 2 * W + 3;
        } else if (c == 241) {
            // Completeness is checked before the command is reported (and
            // logged): a cut-off 241 command is dropped without a word.
            if (len - i < size_t(2 * W + 5)) return ParseEnd::Truncated;
            const uint64_t n = (uint64_t(p[i + W + 1]) << 24) | (uint64_t(p[i + W + 2]) << 16) |
                               (uint64_t(p[i + W + 3]) << 8) | p[i + W + 4];
            if (!vis.run(i, n, p + i + W + 5, Form::Long32)) return ParseEnd::Stopped;
            i += 2 * W + 5;
        } else {
            if (!vis.illegal(i, c)) return ParseEnd::Stopped;
            i += W + 1;
        }
    }
    return ParseEnd::Complete;
}

// Sizing pass: adds up the output from a unit on, and notes the unit at
// which it would cross the limit.
template <int W>
struct SizeVisitor {
    size_t limit;
    size_t total = 0;
    bool add(uint64_t bytes)
    {
        if (bytes > limit - total) return false;
        total += size_t(bytes);
        return true;
    }
    bool literals(size_t, size_t bytes)
    {
        if (add(bytes)) return true;
        // Literal elements are appended one by one: those that fit are kept.
        total += (limit - total) / W * W;
        return false;
    }
    bool zero(size_t) { return true; }
    bool illegal(size_t, uint8_t) { return true; }
    bool markerRun(size_t, uint8_t c) { return add(uint64_t(c) * W); }
    bool run(size_t, uint64_t n, const uint8_t*, Form) { return add(n * W); }
};

// The decoder's writing pass: appends each unit to the output (literals
// copied, runs filled; nothing is zero-filled first) and stops at the unit
// that would cross the limit, after that unit's log line, keeping the
// literal elements that still fit.
//
// Literals alone never make the output longer than the stream, so the
// output gets room for that much at the first literals. At the first run a
// sizing pass adds up the rest of the stream from there, and room is made
// once for all of it: only what was written before the first run is ever
// copied again (nothing in pictures, which start with a run or have one
// soon), and a stream without runs is read once.
template <int W>
struct WriteVisitor {
    const uint8_t* p;
    size_t len;
    size_t limit;
    ByteArray& out;
    MarkerSearch<W>& search;
    bool stopped = false;
    bool sized = false;  // room made for the whole output

    static std::string name() { return Names<W>::decoder; }

    // Whether bytes more fit under the limit. For a run (next: the offset
    // after its command) the first time, also sizes the rest of the output.
    bool room(uint64_t bytes, size_t next)
    {
        if (bytes > limit - out.size()) {
            stopped = true;
            return false;
        }
        if (sized) return true;
        if (next == 0) {
            if (bytes > out.capacity() - out.size()) out.reserve(std::min(len, limit));
            return true;
        }
        sized = true;
        const size_t at = search.cursor();
        SizeVisitor<W> rest{limit - out.size() - size_t(bytes)};
        parse<W>(p, len, rest, search, next);
        search.seek(at);
        out.reserve(out.size() + size_t(bytes) + rest.total);
        return true;
    }
    void fill(const uint8_t* v, uint64_t n)
    {
        const size_t bytes = size_t(n) * W;
        if constexpr (W == 1) {
            out.resize(out.size() + bytes, v[0]);
        } else {
            // The element repeated over a block of whole elements (960
            // bytes, or the run when it is shorter), appended as often as
            // the run needs. The block is made of 24-byte pieces (whole
            // elements of every width), three 64-bit words made from the
            // element with shifts (byte 0 of the element lowest).
            const uint64_t e = elementValue<W>(v);
            uint64_t piece[3];
            if constexpr (W == 2) {
                piece[0] = piece[1] = piece[2] = e * 0x0001000100010001ull;
            } else if constexpr (W == 4) {
                piece[0] = piece[1] = piece[2] = e * 0x0000000100000001ull;
            } else {
                piece[0] = e | (e << 24) | (e << 48);
                piece[1] = (e >> 16) | (e << 8) | (e << 32) | (e << 56);
                piece[2] = (e >> 8) | (e << 16) | (e << 40);
            }
            constexpr size_t kPiece = sizeof(piece);
            constexpr size_t kPattern = 40 * kPiece;
            uint8_t pattern[kPattern];
            const size_t used = std::min(kPattern, bytes);
            for (size_t k = 0; k < used; k += kPiece) std::memcpy(pattern + k, piece, kPiece);
            size_t left = bytes;
            while (left > 0) {
                const size_t step = std::min(left, kPattern);
                out.insert(out.end(), pattern, pattern + step);
                left -= step;
            }
        }
    }
    bool literals(size_t i, size_t bytes)
    {
        if (!room(bytes, 0)) {
            const size_t partial = (limit - out.size()) / W * W;
            out.insert(out.end(), p + i, p + i + partial);
            return false;
        }
        out.insert(out.end(), p + i, p + i + bytes);
        return true;
    }
    bool zero(size_t i)
    {
        kplog(name() + ": Repeat count cannot be zero.");
        if constexpr (W == 3) {
            // Neighbourhood of the faulty command, for finding the damage.
            auto hexRange = [&](size_t from, size_t count) {
                std::string s;
                for (size_t k = from; k < from + count && k < len; ++k) {
                    if (k != from) s += ' ';
                    s += bytetohex(p[k]);
                }
                return s;
            };
            kplog("rletobinary24: " + hexRange(i - 2, 2) + hexRange(i, 3));
            kplog("rletobinary24: " + bytetohex(p[i + 3]));
            kplog("rletobinary24: " + hexRange(i + 4, 2) + hexRange(i + 6, 3));
        }
        return true;
    }
    bool illegal(size_t, uint8_t c)
    {
        kplog(name() + ": Illegal command ($" + bytetohex(c) + ")");
        return true;
    }
    bool markerRun(size_t i, uint8_t c)
    {
        kplog(name() + ": Appending " + std::to_string(c) + " elements.");
        if (!room(uint64_t(c) * W, i + W + 1)) return false;
        fill(p, c);
        return true;
    }
    bool run(size_t i, uint64_t n, const uint8_t* v, Form form)
    {
        if (form == Form::Long32) {
            if constexpr (W == 1) {
                kplog("rletobinary8: Decode LongInt count");
            } else {
                kplog(name() + ": Decode LongInt count.");
            }
        }
        const size_t command = form == Form::Counted ? 2 * W + 1 : form == Form::Long16 ? 2 * W + 3 : 2 * W + 5;
        if (!room(n * W, i + command)) return false;
        fill(v, n);
        return true;
    }
};

// Whether a stream is exactly what the encoder writes for some input, i.e.
// encode(decode(s)) == s. Used only for streams whose length the encoder
// would have passed through unchanged (see rle.h), to tell the encoder's
// short outputs from data that was never encoded. No output is built: the
// check follows the units, counts the candidates and compares the marker
// with the one the encoder would choose.
// Candidate counts for the marker check. Short streams (the usual case:
// most of them are a few bytes) count into a short list instead of a table
// of 65536 counters.
class CandidateCounts {
public:
    CandidateCounts(size_t candidates, bool dense) : candidates_(candidates)
    {
        if (dense) table_.assign(candidates, 0);
    }
    void add(uint32_t candidate, uint64_t n)
    {
        if (!table_.empty()) {
            table_[candidate] += n;
        } else {
            list_.emplace_back(candidate, n);
        }
    }
    // The table of counters, or null while counting into the short list.
    uint64_t* dense() { return table_.empty() ? nullptr : table_.data(); }
    // The candidate the encoder would choose: the first with the smallest count.
    size_t leastFrequentCandidate()
    {
        if (!table_.empty()) return leastFrequent(table_);
        std::sort(list_.begin(), list_.end());
        std::vector<uint64_t> merged;  // counts of the distinct candidates, ascending
        std::vector<uint32_t> values;
        for (const auto& [v, n] : list_) {
            if (!values.empty() && values.back() == v) {
                merged.back() += n;
            } else {
                values.push_back(v);
                merged.push_back(n);
            }
        }
        // Some candidate is absent (count 0): the smallest absent one wins.
        if (values.size() < candidates_) {
            for (size_t k = 0; k < values.size(); ++k) {
                if (values[k] != k) return k;
            }
            return values.size();
        }
        return leastFrequent(merged);
    }

private:
    size_t candidates_;
    std::vector<uint64_t> table_;
    std::vector<std::pair<uint32_t, uint64_t>> list_;
};

// Whether a stream is exactly what the encoder writes for some input, i.e.
// encode(decode(s)) == s. Used only for streams whose length the encoder
// would have passed through unchanged (see rle.h), to tell the encoder's
// short outputs from data that was never encoded. No output is built: the
// check follows the units, counts the candidates and compares the marker
// with the one the encoder would choose.
template <int W>
struct CanonicalVisitor {
    const uint8_t* p;
    uint32_t markerValue;
    CandidateCounts counts;
    uint64_t elements = 0;
    bool ok = true;
    // The run of equal elements that the last unit belongs to.
    bool haveGroup = false;
    uint32_t groupValue = 0;
    int groupLiterals = 0;  // literal elements in it; 0 when it is a command
    bool literals(size_t i, size_t bytes)
    {
        // The state lives in locals during the loop: as members it would be
        // incremented in memory, one store-to-load wait per element.
        bool have = haveGroup;
        uint32_t value = groupValue;
        int inGroup = groupLiterals;
        uint64_t* table = counts.dense();
        for (size_t k = i; k < i + bytes; k += W) {
            const uint32_t v = elementValue<W>(p + k);
            if (table != nullptr) {
                ++table[candidateOf<W>(p + k)];
            } else {
                counts.add(candidateOf<W>(p + k), 1);
            }
            if (have && v == value) {
                // A run goes on: only up to three literal elements in a row.
                if (inGroup == 0 || inGroup == 3) return ok = false;
                ++inGroup;
            } else {
                have = true;
                value = v;
                inGroup = 1;
            }
        }
        elements += bytes / W;
        haveGroup = have;
        groupValue = value;
        groupLiterals = inGroup;
        return true;
    }
    bool zero(size_t) { return ok = false; }
    bool illegal(size_t, uint8_t) { return ok = false; }
    bool command(uint32_t v, const uint8_t* vp, uint64_t n)
    {
        // A command always stands for a whole maximal run.
        if (haveGroup && v == groupValue) return ok = false;
        haveGroup = true;
        groupValue = v;
        groupLiterals = 0;
        counts.add(candidateOf<W>(vp), n);
        elements += n;
        return true;
    }
    bool markerRun(size_t, uint8_t c) { return command(markerValue, p, c); }
    bool run(size_t, uint64_t n, const uint8_t* v, Form form)
    {
        if (!countInItsForm(n, form)) return ok = false;
        return command(elementValue<W>(v), v, n);
    }
};

// Whether the elements at s (bytes: whole elements, none of them the
// marker m) hold four equal elements in a row. A step compares 64 bytes
// (48 for W = 3) with the bytes one element further, keeps one bit a byte
// (set where it equals the byte an element further), and looks for three
// equal neighbours in a row in those bits; it decides the elements whose
// run of four lies inside the step, and the next step starts at the first
// element it could not decide. nextEvent looks at the rest.
template <int W>
bool holdsRunOfFour(const uint8_t* s, size_t bytes, const uint8_t* m)
{
    size_t k = 0;
#if KP_RLE_SSE2
    auto same = [s](size_t at) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at + W));
        return uint64_t(unsigned(_mm_movemask_epi8(equalLanes<W>(a, b))));
    };
    constexpr size_t span = (W == 3) ? 48 : 64;  // bytes compared a step
    constexpr size_t step = span - 2 * W;        // the elements decided: starts up to span - 3W
    // Element starts up to span - 3W (for W = 3 only the starts: its bits
    // between them mix neighbouring elements).
    constexpr uint64_t decided =
        ((uint64_t(1) << (span - 3 * W + 1)) - 1) & (W == 3 ? 0x249249249249ull : ~uint64_t(0));
    while (k + span + W <= bytes) {
        uint64_t e = same(k) | (same(k + 16) << 16) | (same(k + 32) << 32);
        if constexpr (W != 3) e |= same(k + 48) << 48;
        if constexpr (W == 3) e &= (e >> 1) & (e >> 2);  // whole elements equal
        if ((e & (e >> W) & (e >> (2 * W)) & decided) != 0) return nextEvent<W>(s, k, bytes, m) != bytes;
        k += step;
        // The last step overlaps the one before so that it ends at the end.
        if (k < bytes - 3 * W && k + span + W > bytes && bytes >= span + W) k = bytes - span - W;
    }
#endif
    return nextEvent<W>(s, k, bytes, m) != bytes;
}

// The same check without a table of counters for the usual stream, whose
// marker candidate c occurs nowhere in the decoded data (count 0). The
// encoder chose c as the first candidate of the smallest count, so such a
// stream passes exactly when every candidate below c occurs at least once;
// only elements whose candidate is at most c are looked at one by one, and
// a block of literals is tested for them 16 bytes at a time. Pictures
// rarely hold any (c is most often 0 or a small number), so the check of a
// literal stretch is two vector scans: this one and the search for four
// equal elements in a row, which the encoder never leaves as literals.
// A stream whose marker candidate does occur (then every candidate occurs)
// is left to the counting check above: quickCanonical then answers Unknown.
enum class Canonical { No, Yes, Unknown };

template <int W>
struct QuickCanonicalVisitor {
    const uint8_t* p;
    uint32_t markerValue;
    uint32_t c;                    // the marker's candidate
    std::vector<uint8_t> present;  // c entries: whether each smaller candidate occurs
    uint64_t elements = 0;
    uint64_t markerCandidates = 0;  // elements whose candidate is c
    bool ok = true;
    bool haveCommand = false;  // the unit before a literal stretch is a command of this value
    uint32_t commandValue = 0;
    bool haveLiteral = false;  // the unit before is a literal stretch ending in this value
    uint32_t literalValue = 0;
    size_t literalGroup = 0;  // equal elements at its end (1 to 3)

    void note(uint32_t candidate, uint64_t n)
    {
        if (candidate == c) {
            markerCandidates += n;
        } else if (candidate < c) {
            present[candidate] = 1;
        }
    }
    void noteElement(const uint8_t* e)
    {
        const uint32_t candidate = candidateOf<W>(e);
        if (candidate <= c) note(candidate, 1);
    }
    // Notes the candidates at most c of the elements in the block of
    // kBlock<W> bytes at s (16 bytes are read).
#if KP_RLE_SSE2
    // Range: 0 when c is 0 (the usual marker: both candidate bytes 0), 1
    // when c is below 256, 2 otherwise.
    template <int Range>
    size_t scanBlocks(const uint8_t* s, size_t bytes)
    {
        // Candidate bytes: the element's first two (W = 2, 3) or its second
        // and third (W = 4). Candidate <= c when its high byte is below c's,
        // or equal to it with the low byte at most c's.
        constexpr int hiOffset = (W == 4) ? 1 : 0;
        uint8_t startBytes[16] = {};
        for (size_t k = 0; k + W <= kBlock<W>; k += W) startBytes[k + hiOffset] = 0xFF;
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(startBytes));
        const __m128i hi = _mm_set1_epi8(char(c >> 8));
        const __m128i lo = _mm_set1_epi8(char(c & 0xFF));
        const __m128i hiBelow = _mm_set1_epi8(char(Range == 2 ? (c >> 8) - 1 : 0));
        auto hits = [&](size_t at) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
            if constexpr (Range == 0) {
                const __m128i zero = _mm_cmpeq_epi8(x, _mm_setzero_si128());
                return _mm_and_si128(_mm_and_si128(zero, _mm_srli_si128(zero, 1)), starts);
            }
            const __m128i loAtMost = _mm_srli_si128(_mm_cmpeq_epi8(_mm_min_epu8(x, lo), x), 1);
            __m128i h = _mm_and_si128(_mm_cmpeq_epi8(x, hi), loAtMost);
            if constexpr (Range == 2) h = _mm_or_si128(h, _mm_cmpeq_epi8(_mm_min_epu8(x, hiBelow), x));
            return _mm_and_si128(h, starts);
        };
        constexpr size_t block = kBlock<W>;
        size_t k = 0;
        while (k + 3 * block + 16 <= bytes) {
            const __m128i any = _mm_or_si128(_mm_or_si128(hits(k), hits(k + block)),
                                             _mm_or_si128(hits(k + 2 * block), hits(k + 3 * block)));
            if (_mm_movemask_epi8(any) != 0) {
                for (size_t b = k; b < k + 4 * block; b += W) noteElement(s + b);
            }
            k += 4 * block;
        }
        auto noteHits = [&](size_t at) {
            unsigned bits = unsigned(_mm_movemask_epi8(hits(at)));
            while (bits != 0) {
                noteElement(s + at + size_t(__builtin_ctz(bits)) - hiOffset);
                bits &= bits - 1;
            }
        };
        while (k + 16 <= bytes) {
            noteHits(k);
            k += block;
        }
        // The last whole elements in one more block that overlaps the one
        // before: noting an element twice changes nothing that is used
        // (whether a candidate occurs; whether c occurs).
        if (k < bytes && bytes >= 16) {
            noteHits((bytes - 16) / W * W);
            k = (bytes - 16) / W * W + block;
        }
        return k;
    }
#endif
    bool literals(size_t i, size_t bytes)
    {
        const uint8_t* s = p + i;
        const size_t n = bytes / W;
        // A literal stretch follows a command (or the marker at the start)
        // and may not continue its run; inside, four equal elements in a
        // row would have been a command. A piece that
        // goes on with the stretch before it (see kSearchWindow) may hold
        // at most as many elements equal to its last ones as make three.
        if (haveCommand && elementValue<W>(s) == commandValue) return ok = false;
        size_t lead = 0;
        if (haveLiteral) {
            while (lead < n && lead < 3 && elementValue<W>(s + lead * W) == literalValue) ++lead;
            if (literalGroup + lead > 3) return ok = false;
        }
        if (holdsRunOfFour<W>(s, bytes, p)) return ok = false;
        const uint32_t last = elementValue<W>(s + bytes - W);
        size_t group = 1;
        while (group < n && group < 3 && elementValue<W>(s + bytes - (group + 1) * W) == last) ++group;
        if (lead == n) group += literalGroup;  // the whole piece goes on with the group before
        size_t k = 0;
#if KP_RLE_SSE2
        k = c == 0 ? scanBlocks<0>(s, bytes) : (c >> 8) == 0 ? scanBlocks<1>(s, bytes) : scanBlocks<2>(s, bytes);
#endif
        for (; k < bytes; k += W) noteElement(s + k);
        elements += n;
        haveCommand = false;
        haveLiteral = true;
        literalValue = last;
        literalGroup = group;
        return true;
    }
    bool zero(size_t) { return ok = false; }
    bool illegal(size_t, uint8_t) { return ok = false; }
    bool command(uint32_t v, const uint8_t* vp, uint64_t n)
    {
        // A command always stands for a whole maximal run.
        if ((haveCommand && v == commandValue) || (haveLiteral && v == literalValue)) return ok = false;
        haveCommand = true;
        commandValue = v;
        haveLiteral = false;
        note(candidateOf<W>(vp), n);
        elements += n;
        return true;
    }
    bool markerRun(size_t, uint8_t n) { return command(markerValue, p, n); }
    bool run(size_t, uint64_t n, const uint8_t* v, Form form)
    {
        if (!countInItsForm(n, form)) return ok = false;
        return command(elementValue<W>(v), v, n);
    }
};

template <int W>
Canonical quickCanonical(const ByteArray& in, MarkerSearch<W>& search)
{
    const uint32_t c = candidateOf<W>(in.data());
    QuickCanonicalVisitor<W> vis{in.data(), elementValue<W>(in.data()), c, std::vector<uint8_t>(c, 0)};
    if (parse<W>(in.data(), in.size(), vis, search) != ParseEnd::Complete || !vis.ok || vis.elements < 4) {
        return Canonical::No;
    }
    if (vis.markerCandidates != 0) return Canonical::Unknown;
    return std::find(vis.present.begin(), vis.present.end(), uint8_t(0)) == vis.present.end() ? Canonical::Yes
                                                                                              : Canonical::No;
}

template <int W>
bool isEncoderOutput(const ByteArray& in, MarkerSearch<W>& search)
{
    if (in.size() < size_t(W + 1) || !markerShaped<W>(in.data())) return false;
    if constexpr (W > 1) {
        const Canonical quick = quickCanonical<W>(in, search);
        if (quick != Canonical::Unknown) return quick == Canonical::Yes;
        search.rewind();
    }
    CanonicalVisitor<W> vis{in.data(), elementValue<W>(in.data()), CandidateCounts(kCandidates<W>, in.size() >= 65536)};
    if (parse<W>(in.data(), in.size(), vis, search) != ParseEnd::Complete || !vis.ok) return false;
    if (vis.elements < 4) return false;
    return vis.counts.leastFrequentCandidate() == candidateOf<W>(in.data());
}

template <int W>
ByteArray decode(const ByteArray& in, size_t limit, bool* overflow, bool plain)
{
    if (overflow != nullptr) *overflow = false;
    const size_t len = in.size();
    // Input of a length the encoder passes through comes back unchanged,
    // unless it is itself an encoder output (see rle.h).
    MarkerSearch<W> search(in.data(), len);
    if (!encodable<W>(len) && !isEncoderOutput<W>(in, search)) {
        if (len <= limit) return in;
        if (overflow != nullptr) *overflow = true;
        if (plain) kplog(std::string(Names<W>::decoder) + ": Output too large.");
        return {};
    }
    ByteArray out;
    WriteVisitor<W> writer{in.data(), len, limit, out, search};
    search.rewind();
    parse<W>(in.data(), len, writer, search);
    if (writer.stopped) {
        if (overflow != nullptr) *overflow = true;
        if (plain) kplog(std::string(Names<W>::decoder) + ": Output too large.");
    }
    return out;
}

}  // namespace

ByteArray binary8torle(const ByteArray& bytes) { return encode<1>(bytes); }
ByteArray binary16torle(const ByteArray& bytes) { return encode<2>(bytes); }
ByteArray binary24torle(const ByteArray& bytes) { return encode<3>(bytes); }
ByteArray binary32torle(const ByteArray& bytes) { return encode<4>(bytes); }

ByteArray rletobinary8(const ByteArray& bytes) { return decode<1>(bytes, kRleDecodeLimit, nullptr, true); }
ByteArray rletobinary16(const ByteArray& bytes) { return decode<2>(bytes, kRleDecodeLimit, nullptr, true); }
ByteArray rletobinary24(const ByteArray& bytes) { return decode<3>(bytes, kRleDecodeLimit, nullptr, true); }
ByteArray rletobinary32(const ByteArray& bytes) { return decode<4>(bytes, kRleDecodeLimit, nullptr, true); }

ByteArray rletobinary8limited(const ByteArray& bytes, size_t limit, bool* overflow)
{
    return decode<1>(bytes, limit, overflow, false);
}
ByteArray rletobinary16limited(const ByteArray& bytes, size_t limit, bool* overflow)
{
    return decode<2>(bytes, limit, overflow, false);
}
ByteArray rletobinary24limited(const ByteArray& bytes, size_t limit, bool* overflow)
{
    return decode<3>(bytes, limit, overflow, false);
}
ByteArray rletobinary32limited(const ByteArray& bytes, size_t limit, bool* overflow)
{
    return decode<4>(bytes, limit, overflow, false);
}

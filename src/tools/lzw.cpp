#include "tools/lzw.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "tools/large.h"
#include "tools/log.h"
#include "tools/numbers.h"

namespace {

int64_t nowMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A zero-filled array. Large ones are fresh mappings on 2 MiB pages
// (tools/large.h): a table of tens of MiB written at random positions
// otherwise costs one page fault per 4 KiB page, which took longer than
// the look-ups themselves. Only the pages written become memory: the
// compressor's pages are laid out for the largest dictionary the input
// could make, and only the ones it fills are ever touched.
template <class T>
class ZeroArray {
public:
    ZeroArray() = default;
    explicit ZeroArray(size_t count) : count_(count)
    {
        if (count > size_t(-1) / sizeof(T)) throw std::bad_alloc();
        p_ = static_cast<T*>(largeallocatezeroed(count * sizeof(T)));
        if (p_ == nullptr) throw std::bad_alloc();
    }
    ZeroArray(const ZeroArray&) = delete;
    ZeroArray& operator=(const ZeroArray&) = delete;
    ZeroArray(ZeroArray&& o) noexcept { *this = std::move(o); }
    ZeroArray& operator=(ZeroArray&& o) noexcept
    {
        std::swap(p_, o.p_);
        std::swap(count_, o.count_);
        return *this;
    }
    ~ZeroArray() { release(); }
    T& operator[](size_t i) { return p_[i]; }
    const T& operator[](size_t i) const { return p_[i]; }
    T* data() { return p_; }
    const T* data() const { return p_; }
    size_t size() const { return count_; }

private:
    void release()
    {
        largefree(p_, count_ * sizeof(T));
        p_ = nullptr;
    }
    T* p_ = nullptr;
    size_t count_ = 0;
};
using ZeroBytes = ZeroArray<uint8_t>;

// The compressor's dictionary maps (prefix code, next byte) to a code. That
// gives exactly the codes of a dictionary keyed by whole strings (every
// string in it is a known string plus one byte) while each step costs one
// look-up, independent of the string's length.

// Strings of two bytes live in a dense table of 65536 codes. Longer
// strings (prefix code >= 256) live in pages: the children of the codes
// 256 * b to 256 * b + 255 go to page b, a small hash table with linear
// probing. A slot is the key within the page (the prefix's low 8 bits and
// the byte, 16 bits) followed by the code (4 bytes, or 8 for inputs of
// 4 GiB and more), without padding: 6 bytes a slot; a code of 0 is an
// empty slot.
//
// A page starts as a table of 64 slots when its first entry comes and
// doubles whenever it is three quarters full, so every page is between
// three eighths and three quarters full, whatever its prefixes' number of
// children: the first codes of noisy data have up to 256 children each,
// the newest codes none yet. That is about 11 bytes of memory a code
// (noisy 4096 x 4096 pictures make 12 to 18 million codes), where pages
// of one fixed size held 16 bytes a code and sent the children of busy
// prefixes to a table hashed over all codes, whose every look-up waited
// for memory.
//
// The tables lie in one zeroed arena that is only touched where written;
// a page's place and size are one 32-bit word (the place in units of 64
// slots, the size's power of two in the low 5 bits; 0 while the page is
// empty). A table left behind by a growing page is zeroed and handed to
// the next page that grows to its size. Time and memory stay linear in the
// input.
template <class CodeType>
class GrowingDictionary {
public:
    using Code = CodeType;

    explicit GrowingDictionary(size_t length)
        : pages_(((length + 256) >> kBlockBits) + 1),
          pairs_(65536, 0),
          arena_(arenaBytes(length)),
          where_(pages_, 0),
          counts_(pages_, 0)
    {
    }

    // The code of (prefix, byte), or 0 when the string is not known (0 is
    // never a code of a string longer than one byte).
    Code find(Code prefix, uint8_t byte) const
    {
        if (prefix < 256) return pairs_[(size_t(prefix) << 8) | byte];
        const uint32_t place = where_[size_t(prefix) >> kBlockBits];
        if (place == 0) return 0;
        const uint32_t local = localKey(prefix, byte);
        const int bits = int(place & 31);
        const size_t mask = (size_t(1) << bits) - 1;
        const uint8_t* base = arena_.data() + size_t(place >> 5) * kUnitBytes;
        for (size_t s = slotOf(local, bits);; s = (s + 1) & mask) {
            const uint8_t* slot = base + s * kSlotBytes;
            const Code code = codeAt(slot);
            if (code == 0) return 0;
            if (keyAt(slot) == local) return code;
        }
    }

    // Enters (prefix, byte), known to be absent, as the next code.
    void add(Code prefix, uint8_t byte)
    {
        const Code code = next_++;
        if (prefix < 256) {
            pairs_[(size_t(prefix) << 8) | byte] = code;
            return;
        }
        const size_t page = size_t(prefix) >> kBlockBits;
        uint32_t place = where_[page];
        if (place == 0) {
            place = take(kFirstBits);
        } else if ((counts_[page] + 1) * 4 > (uint32_t(1) << (place & 31)) * 3) {
            place = grow(place);
        }
        where_[page] = place;
        ++counts_[page];
        put(place, localKey(prefix, byte), code);
    }

    // When the phrase that is being extended ends here, the next phrase
    // starts with bytes a, b and looks up (code of ab, c): the slot where
    // that look-up starts, for the caller to prefetch (or a table in cache
    // when there is no such look-up). The caller issues the prefetch itself:
    // a function whose only effect is a prefetch counts as having no effect
    // at all, and the compiler drops the calls of it.
    const void* nextPlace(uint8_t a, uint8_t b, uint8_t c) const
    {
        const Code ab = pairs_[(size_t(a) << 8) | b];
        if (ab == 0) return pairs_.data();
        const uint32_t place = where_[size_t(ab) >> kBlockBits];
        if (place == 0) return pairs_.data();
        return arena_.data() + size_t(place >> 5) * kUnitBytes + slotOf(localKey(ab, c), int(place & 31)) * kSlotBytes;
    }

private:
    static constexpr int kBlockBits = 8;
    static constexpr int kFirstBits = 6;  // a new page has 64 slots
    static constexpr size_t kSlotBytes = 2 + sizeof(Code);
    static constexpr size_t kUnitBytes = kSlotBytes << kFirstBits;
    static uint32_t localKey(Code prefix, uint8_t byte) { return uint32_t((size_t(prefix) & 255) << 8) | byte; }
    static size_t slotOf(uint32_t local, int bits) { return size_t((local * 0x9E3779B1u) >> (32 - bits)); }
    static Code codeAt(const uint8_t* slot)
    {
        Code code;
        std::memcpy(&code, slot + 2, sizeof(Code));
        return code;
    }
    static uint32_t keyAt(const uint8_t* slot)
    {
        uint16_t key;
        std::memcpy(&key, slot, 2);
        return key;
    }
    // Address space for the worst case: every page's tables of every size
    // it went through, none handed on. Only what is written becomes memory.
    static size_t arenaBytes(size_t length)
    {
        const size_t codes = length + 512;
        return (codes / 256 + 2) * kUnitBytes * 2 + codes * kSlotBytes * 6 + 16;
    }
    // A zeroed table of 2^bits slots: one left behind by another page, or
    // the next one of the arena.
    uint32_t take(int bits)
    {
        std::vector<uint32_t>& free = free_[size_t(bits)];
        if (!free.empty()) {
            const uint32_t place = free.back();
            free.pop_back();
            return place;
        }
        const size_t units = size_t(1) << (bits - kFirstBits);
        if ((used_ + units) * kUnitBytes + 16 > arena_.size() || used_ + units >= (size_t(1) << 27))
            throw std::bad_alloc();
        const uint32_t place = uint32_t(used_ << 5) | uint32_t(bits);
        used_ += units;
        return place;
    }
    void put(uint32_t place, uint32_t local, Code code)
    {
        const int bits = int(place & 31);
        const size_t mask = (size_t(1) << bits) - 1;
        uint8_t* base = arena_.data() + size_t(place >> 5) * kUnitBytes;
        size_t s = slotOf(local, bits);
        while (codeAt(base + s * kSlotBytes) != 0) s = (s + 1) & mask;
        const uint16_t key = uint16_t(local);
        std::memcpy(base + s * kSlotBytes, &key, 2);
        std::memcpy(base + s * kSlotBytes + 2, &code, sizeof(Code));
    }
    // Moves a page's entries into a table of twice the size.
    uint32_t grow(uint32_t place)
    {
        const int bits = int(place & 31);
        const uint32_t bigger = take(bits + 1);
        uint8_t* old = arena_.data() + size_t(place >> 5) * kUnitBytes;
        const size_t bytes = kSlotBytes << bits;
        for (size_t s = 0; s < (size_t(1) << bits); ++s) {
            const uint8_t* slot = old + s * kSlotBytes;
            const Code code = codeAt(slot);
            if (code != 0) put(bigger, keyAt(slot), code);
        }
        std::memset(old, 0, bytes);
        free_[size_t(bits)].push_back(place);
        return bigger;
    }

    // Every prefix is below 256 + the input length (one code per byte at
    // most), so its page exists.
    size_t pages_;
    std::vector<Code> pairs_;
    ZeroBytes arena_;
    std::vector<uint32_t> where_;
    std::vector<uint32_t> counts_;
    std::vector<uint32_t> free_[32];
    size_t used_ = 0;  // units of the arena handed out
    Code next_ = 256;
};

// Appends the codes of bytes to out (elements wide enough for every code)
// and gives the width.
template <class Dict, class CodeVector>
int64_t compress(const uint8_t* p, size_t length, CodeVector& out)
{
    using Code = typename Dict::Code;
    using Out = typename CodeVector::value_type;
    struct {
        CodeVector& Codes;
        int64_t Width = 8;
    } result{out};
    if (length == 0) return result.Width;
    // Typical pictures need between a fifth and half as many codes as
    // bytes; reserving a quarter avoids most regrowth without overcommitting
    // for flat data.
    if (result.Codes.capacity() < length / 4 + 16) result.Codes.reserve(length / 4 + 16);
    Dict dict(length);

    int64_t lastProgress = nowMilliseconds();
    auto progress = [&](size_t i) {
        const int64_t now = nowMilliseconds();
        if (now - lastProgress < 1001) return;
        // Integer arithmetic: the integer part of i / length * 100, exactly.
        const uint64_t percent = uint64_t((unsigned __int128)i * 100 / length);
        kplog("texttolzwunpacked: " + std::to_string(percent) + "% of " + inttostring(int64_t(length), ' ', 1, true) +
              " Bytes.");
        lastProgress = now;
    };

    progress(0);
    Code w = p[0];
    Code largest = 0;
    constexpr size_t kProgressStep = 524288;
    size_t i = 1;
    while (i < length) {
        // Between two progress points the loop runs without a clock look.
        const size_t stop = std::min(length, (i / kProgressStep + 1) * kProgressStep);
        for (; i < stop; ++i) {
            const uint8_t c = p[i];
            if constexpr (requires { dict.nextPlace(c, c, c); }) {
                // Noisy data end most phrases at a table look-up; the
                // next table look-up is then known already, and its cache
                // miss overlaps with this one.
                if (w >= 256 && i + 2 < length) __builtin_prefetch(dict.nextPlace(c, p[i + 1], p[i + 2]));
            }
            const Code found = dict.find(w, c);
            if (found != 0) {
                w = found;
                continue;
            }
            result.Codes.push_back(Out(w));
            largest = std::max(largest, w);
            dict.add(w, c);
            w = c;
        }
        if (i < length) progress(i);
    }
    result.Codes.push_back(Out(w));
    largest = std::max(largest, w);

    result.Width = 8;
    while (result.Width < 64 && (uint64_t(1) << result.Width) <= uint64_t(largest)) ++result.Width;
    return result.Width;
}

template <class Dict>
LzwCodes compress(const uint8_t* data, size_t size)
{
    LzwCodes result;
    result.Width = compress<Dict>(data, size, result.Codes);
    return result;
}

// 32-bit codes serve every input below 4 GiB.
constexpr size_t kMax32 = size_t(std::numeric_limits<uint32_t>::max()) - 512;

LzwCodes codesOf(const uint8_t* data, size_t size)
{
    if (size < kMax32) return compress<GrowingDictionary<uint32_t>>(data, size);
    return compress<GrowingDictionary<uint64_t>>(data, size);
}

// Decoding. The string of every code is a span of the output written so
// far, so the decoder keeps no strings: pos[i] is where the string of the
// i-th code starts in the output. Dictionary entry 256 + j is the string of
// code j followed by the first byte of code j + 1, and that byte is the one
// right after it in the output, so the entry is the span pos[j] to
// pos[j + 1], inclusive. One array of offsets (4 bytes a code when the
// output stays below 4 GiB) is the whole dictionary, and a code is decoded
// by one copy from the output into itself.
enum class DecodeEnd { Done, Invalid, Overflow };

// The output buffer keeps 16 bytes of slack beyond the written bytes so
// that short strings can be copied with one fixed-size move.
constexpr size_t kSlack = 16;
// The output array is zero-filled (as std::vector does) a slice at a time,
// right before the decoder writes it, so that the fill runs in the cache
// instead of as a separate pass over the whole output.
constexpr size_t kFillStep = size_t(256) << 10;
// Codes this far ahead have their dictionary offset prefetched, and codes
// half as far ahead their string in the output: noisy data reference codes
// all over a dictionary of many MiB, and each of those look-ups would
// otherwise wait for memory one after the other.
constexpr size_t kAheadOffset = 16;
constexpr size_t kAheadString = 8;

// The decoder's arrays of 128 KiB to 2 MiB are made a whole large block
// (tools/large.h): one 2 MiB page costs one page fault, where the same
// array from the ordinary heap costs one for every 4 KiB written, and on a
// virtual machine those faults took as long as decoding a small picture.
// The arrays live only while a stream is decoded (the output a little
// longer), so the unused rest of the page is not kept for long.
size_t wholePages(size_t bytes)
{
    constexpr size_t kSmallest = size_t(128) << 10;
    return bytes >= kSmallest && bytes < kLargeBlockBytes ? kLargeBlockBytes : bytes;
}

// The growing output: a ByteArray whose capacity is reserved ahead and
// whose size follows the decoder a slice at a time.
class Output {
public:
    Output(size_t reserve, size_t limit) : limit_(limit) { buffer_.reserve(wholePages(reserve + kSlack)); }
    uint8_t* data() { return buffer_.data(); }
    // Usable bytes (without the slack).
    size_t end() const { return buffer_.size() < kSlack ? 0 : buffer_.size() - kSlack; }
    // Makes room for at least needed bytes (needed <= limit). codesDone of
    // codeCount codes have given size bytes so far. The array only moves
    // when the first guess of eight bytes a code was too small, which
    // happens for flat data, whose strings grow by about one byte a code:
    // their output grows with the square of the number of codes, so the
    // new capacity is that square law over all codes (at least twice the
    // old capacity, at most the limit), and the array moves once or twice
    // instead of at every doubling. Capacity that is never written is only
    // address space (tools/large.h); when the system refuses that much, a
    // plain doubling is tried.
    void grow(size_t needed, size_t size, size_t codesDone, size_t codeCount)
    {
        if (needed + kSlack > buffer_.capacity()) {
            const size_t plain = std::min(limit_, std::max(buffer_.capacity() * 2, needed + kFillStep));
            size_t want = plain;
            if (codesDone > 0) {
                // codeCount / codesDone in 16.16 fixed point, at most 65536,
                // so that the products below stay within 128 bits.
                const unsigned __int128 ratio = std::min<unsigned __int128>(
                    ((unsigned __int128)codeCount << 16) / codesDone, (unsigned __int128)1 << 32);
                const unsigned __int128 projected = (((unsigned __int128)size * ratio >> 16) * ratio >> 16) * 5 / 4;
                if (projected > want) want = projected > limit_ ? limit_ : size_t(projected);
            }
            want = std::max(want, needed);
            // A fresh array with only the written bytes copied: nothing is
            // zero-filled twice and the copy is the only pass over them.
            ByteArray bigger;
            try {
                bigger.reserve(want + kSlack);
            } catch (const std::bad_alloc&) {
                bigger.reserve(std::max(plain, needed) + kSlack);
            }
            bigger.insert(bigger.end(), buffer_.data(), buffer_.data() + size);
            buffer_.swap(bigger);
        }
        // Capacity may pass the limit (whole pages); the usable size never
        // does, since the decoder checks single bytes only against it.
        const size_t target =
            std::min({buffer_.capacity(), limit_ + kSlack, std::max(needed + kSlack, size + kFillStep)});
        buffer_.resize(target);
    }
    ByteArray finish(size_t size)
    {
        buffer_.resize(size);
        return std::move(buffer_);
    }

private:
    ByteArray buffer_;
    size_t limit_;
};

// Codes given as an array; negative ones are read as a value above every
// possible code, so they end the decoding as invalid.
class CodeArray {
public:
    explicit CodeArray(const std::vector<int64_t>& codes) : codes_(codes.data()), count_(codes.size()) {}
    size_t count() const { return count_; }
    uint64_t at(size_t i) const
    {
        const int64_t c = codes_[i];
        return c < 0 ? std::numeric_limits<uint64_t>::max() : uint64_t(c);
    }

private:
    const int64_t* codes_;
    size_t count_;
};

// Codes of width bits (1 to 64), most significant bit first, read straight
// from the packed bytes by their index: code i starts at bit i * width.
// Codes of up to 57 bits are one unaligned 8-byte load, a byte swap and two
// shifts, wherever 8 bytes remain from their first byte on.
class PackedCodes {
public:
    PackedCodes(const uint8_t* p, size_t bytes, int width)
        : p_(p), bytes_(bytes), width_(width), count_(width > 0 ? size_t((uint64_t(bytes) * 8) / uint64_t(width)) : 0)
    {
        // Codes whose 8-byte load stays inside: i * width / 8 + 8 <= bytes.
        if (width_ <= 57 && bytes_ >= 8)
            fastCount_ = std::min(count_, size_t(((uint64_t(bytes_) - 8) * 8) / uint64_t(width_) + 1));
    }
    size_t count() const { return count_; }
    uint64_t at(size_t i) const
    {
        const uint64_t bit = uint64_t(i) * uint64_t(width_);
        if (i < fastCount_) {
            uint64_t v;
            std::memcpy(&v, p_ + (bit >> 3), 8);
            v = __builtin_bswap64(v);
            return (v << (bit & 7)) >> (64 - width_);
        }
        uint64_t v = 0;
        for (uint64_t b = bit; b < bit + uint64_t(width_); ++b) v = (v << 1) | ((p_[b >> 3] >> (7 - (b & 7))) & 1u);
        return v;
    }

private:
    const uint8_t* p_;
    size_t bytes_;
    int width_;
    size_t count_;
    size_t fastCount_ = 0;
};

template <class Off, class Codes>
DecodeEnd decodeCodes(const Codes& codes, size_t limit, ByteArray& out)
{
    out.clear();
    const size_t n = codes.count();
    if (n == 0) return DecodeEnd::Done;
    if (limit == 0) return DecodeEnd::Overflow;
    // Every code adds at least one byte, so no more than limit codes can be
    // decoded, whatever the stream claims.
    const size_t used = std::min(n, limit);
    // The offsets are written before they are read, so they are not
    // zero-filled.
    const size_t positionBytes = wholePages((used + 1) * sizeof(Off));
    const auto release = [positionBytes](Off* p) { largefree(p, positionBytes); };
    std::unique_ptr<Off[], decltype(release)> positions(static_cast<Off*>(largeallocate(positionBytes)), release);
    if (positions == nullptr) return DecodeEnd::Overflow;
    Off* const pos = positions.get();

    // Noisy pictures decode to three or four bytes per code, smooth ones to
    // far more; eight per code is reserved (address space only, written as
    // the decoder gets there) and the array moves when that is too little.
    const size_t reserve = std::min<uint64_t>(limit, std::max<uint64_t>(uint64_t(used) * 8, 4096));
    Output output(reserve, limit);
    output.grow(1, 0, 0, n);
    uint8_t* o = output.data();
    size_t end = output.end();

    // The first code stands for its low eight bits.
    o[0] = uint8_t(codes.at(0));
    pos[0] = 0;
    size_t size = 1;

    for (size_t i = 1; i < n; ++i) {
        if (i + kAheadOffset < n) {
            const uint64_t f = codes.at(i + kAheadOffset);
            if (f >= 256 && f - 256 < i) __builtin_prefetch(&pos[f - 256]);
        }
        if (i + kAheadString < n) {
            const uint64_t f = codes.at(i + kAheadString);
            if (f >= 256 && f - 256 < i) __builtin_prefetch(o + pos[f - 256]);
        }
        if (i >= used) return DecodeEnd::Overflow;  // more codes than bytes allowed
        pos[i] = Off(size);
        const uint64_t k = codes.at(i);
        if (k < 256) {
            if (size >= end) {
                if (size >= limit) return DecodeEnd::Overflow;
                output.grow(size + 1, size, i, n);
                o = output.data();
                end = output.end();
            }
            o[size++] = uint8_t(k);
            continue;
        }
        // Codes 256 to 256 + i - 1 are defined; the last of them, the one
        // being defined right now, is the previous string and its own first
        // byte.
        const uint64_t j = k - 256;
        if (j >= i) return DecodeEnd::Invalid;
        const size_t start = pos[j];
        const size_t length = size_t(pos[j + 1]) - start + 1;
        if (length > limit - size) return DecodeEnd::Overflow;
        if (length > end - size) {
            output.grow(size + length, size, i, n);
            o = output.data();
            end = output.end();
        }
        uint8_t* dst = o + size;
        const uint8_t* src = o + start;
        if (j + 1 == i) {
            // The string ends with its own first byte, which this copy is
            // about to write; the source ends right where dst begins.
            std::memcpy(dst, src, length - 1);
            dst[length - 1] = *src;
        } else if (length <= kSlack) {
            // The source lies wholly before dst; a fixed 16-byte move may
            // read past its end into bytes that are overwritten next.
            uint8_t tmp[kSlack];
            std::memcpy(tmp, src, kSlack);
            std::memcpy(dst, tmp, kSlack);
        } else {
            std::memcpy(dst, src, length);
        }
        size += length;
    }
    out = output.finish(size);
    return DecodeEnd::Done;
}

template <class Codes>
DecodeEnd decodeAny(const Codes& codes, size_t limit, ByteArray& out)
{
    // 32-bit offsets whenever the output cannot pass 4 GiB: every offset
    // is the length of the output before some code, which stays below the
    // limit. The arrays are bounded by the stream's size, but a system
    // short of memory may still refuse them; that is reported as output
    // too large.
    try {
        if (limit <= (size_t(1) << 32)) return decodeCodes<uint32_t>(codes, limit, out);
        return decodeCodes<uint64_t>(codes, limit, out);
    } catch (const std::bad_alloc&) {
        out.clear();
        return DecodeEnd::Overflow;
    }
}

DecodeEnd decodeVector(const std::vector<int64_t>& codes, size_t limit, ByteArray& out)
{
    // A negative first code is invalid as well; later ones fail in the
    // decoder as codes beyond the next one.
    DecodeEnd end = !codes.empty() && codes[0] < 0 ? DecodeEnd::Invalid : decodeAny(CodeArray(codes), limit, out);
    if (end != DecodeEnd::Done) out.clear();
    return end;
}

}  // namespace

LzwCodes texttolzwunpacked(const ByteArray& bytes)
{
    try {
        return codesOf(bytes.data(), bytes.size());
    } catch (const std::bad_alloc&) {
        kplog("texttolzwunpacked: Out of memory");
        return {};
    }
}

ByteArray lzwunpackedtopacked(const std::vector<int64_t>& codes, int64_t width)
{
    // Widths outside 1..64 cannot be written; there is nothing sensible to
    // pack them into.
    if (width < 1 || width > 64 || codes.empty()) return {};
    const uint64_t totalBits = uint64_t(codes.size()) * uint64_t(width);
    ByteArray out(size_t((totalBits + 7) / 8));
    uint8_t* o = out.data();
    size_t pos = 0;
    uint64_t acc = 0;
    int have = 0;
    auto put = [&](uint64_t v, int k) {  // k <= 32 bits, have < 8 before
        acc = (acc << k) | (v & ((uint64_t(1) << k) - 1));
        have += k;
        while (have >= 8) {
            have -= 8;
            o[pos++] = uint8_t(acc >> have);
        }
    };
    const int w = int(width);
    for (int64_t code : codes) {
        const uint64_t v = uint64_t(code);
        if (w <= 32) {
            put(v, w);
        } else {
            put(v >> 32, w - 32);
            put(v, 32);
        }
    }
    if (have > 0) o[pos++] = uint8_t(acc << (8 - have));
    return out;
}

std::vector<int64_t> lzwpackedtounpacked(const ByteArray& bytes, int64_t width)
{
    if (width < 1 || width > 64) return {};
    const PackedCodes packed(bytes.data(), bytes.size(), int(width));
    std::vector<int64_t> codes(packed.count());
    for (size_t i = 0; i < codes.size(); ++i) codes[i] = int64_t(packed.at(i));
    return codes;
}

ByteArray lzwunpackedtotext(const std::vector<int64_t>& codes)
{
    ByteArray out;
    if (decodeVector(codes, kLzwDecodeLimit, out) == DecodeEnd::Overflow) {
        kplog("lzwunpackedtotext: Output too large.");
    }
    return out;
}

ByteArray lzwunpackedtotextlimited(const std::vector<int64_t>& codes, size_t limit, bool* overflow)
{
    ByteArray out;
    const DecodeEnd end = decodeVector(codes, limit, out);
    if (overflow != nullptr) *overflow = end == DecodeEnd::Overflow;
    return out;
}

namespace {

ByteArray compressPacked(const uint8_t* data, size_t size)
{
    if (size < kMax32) {
        // Codes below 2^32 are kept as 4 bytes each and packed straight
        // after the width byte; no 8-byte code array, no second copy.
        // Noisy pictures emit about one code per three bytes; half as many
        // codes as bytes (2 bytes of memory per byte) never regrows for
        // them.
        std::vector<uint32_t> codes;
        codes.reserve(size / 2 + 16);
        const int width = int(compress<GrowingDictionary<uint32_t>>(data, size, codes));
        if (codes.empty()) return ByteArray{uint8_t(width)};
        const uint64_t totalBits = uint64_t(codes.size()) * uint64_t(width);
        ByteArray out;
        out.resize(1 + size_t((totalBits + 7) / 8));
        out[0] = uint8_t(width);
        uint8_t* o = out.data() + 1;
        // width <= 32 here, so the accumulator (fewer than 8 bits left
        // over plus one code) never exceeds 40 bits.
        uint64_t acc = 0;
        int have = 0;
        for (uint32_t code : codes) {
            acc = (acc << width) | code;
            have += width;
            while (have >= 8) {
                have -= 8;
                *o++ = uint8_t(acc >> have);
            }
        }
        if (have > 0) *o++ = uint8_t(acc << (8 - have));
        return out;
    }
    const LzwCodes codes = codesOf(data, size);
    ByteArray packed = lzwunpackedtopacked(codes.Codes, codes.Width);
    ByteArray out;
    out.reserve(packed.size() + 1);
    out.push_back(uint8_t(codes.Width));
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

}  // namespace

ByteArray lzwcompress(const uint8_t* data, size_t size)
{
    // The code and dictionary arrays grow with the input (about 4 bytes of
    // memory per input byte for noisy pictures: a code per three to five
    // bytes, 11 bytes of dictionary and 4 of code array each); a system
    // that cannot give them ends the compression with an empty result.
    try {
        return compressPacked(data, size);
    } catch (const std::bad_alloc&) {
        kplog("lzwcompress: Out of memory");
        return {};
    }
}

ByteArray lzwcompress(const ByteArray& bytes) { return lzwcompress(bytes.data(), bytes.size()); }

ByteArray lzwdecompress(const uint8_t* stream, size_t size, size_t limit, bool* valid)
{
    if (valid != nullptr) *valid = false;
    if (size == 0) return {};
    const int width = stream[0];
    if (width == 0 || width > 64) return {};
    // The codes are read straight from the packed bytes; no code array.
    const PackedCodes codes(stream + 1, size - 1, width);
    // A 64-bit first code with its top bit set is a negative integer once
    // unpacked into an array of codes, and the decoder of such arrays
    // refuses it; the stream is refused the same way, so that both ways of
    // reading a stream agree. No compressor writes such a code.
    if (codes.count() > 0 && (codes.at(0) >> 63) != 0) return {};
    ByteArray out;
    if (decodeAny(codes, limit, out) != DecodeEnd::Done) return {};
    if (valid != nullptr) *valid = true;
    return out;
}

ByteArray lzwdecompress(const ByteArray& stream, size_t limit, bool* valid)
{
    return lzwdecompress(stream.data(), stream.size(), limit, valid);
}

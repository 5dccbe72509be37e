#include "tools/lzw.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "tools/log.h"
#include "tools/numbers.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

int64_t nowMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The compressor's dictionary maps (prefix code, next byte) to a code. That
// gives exactly the codes of a dictionary keyed by whole strings (every
// string in it is a known string plus one byte) while each step costs one
// look-up, independent of the string's length.
//
// Strings of two bytes (prefix below 256) live in a dense table of 65536
// codes, which stays in the cache and serves most look-ups of noisy data.
// Longer strings live in an open-addressing hash table of codes with a
// power-of-two capacity, at most half full; the key of each code, prefix <<
// 8 | byte, is kept in an array indexed by code, so a slot holds only the
// 4-byte code. Memory: 4 bytes per slot plus 8 bytes per code.
template <class CodeType>
class Dictionary {
public:
    using Code = CodeType;
    explicit Dictionary(size_t inputLength) : pairs_(65536, 0)
    {
        keys_.reserve(inputLength / 4 + 16);
        resize(1024);
    }

    // The code of (prefix, byte), or 0 when the string is not known (0 is
    // never a code of a string longer than one byte).
    Code find(Code prefix, uint8_t byte) const
    {
        if (prefix < 256) return pairs_[(size_t(prefix) << 8) | byte];
        const uint64_t key = (uint64_t(prefix) << 8) | byte;
        for (size_t s = slotOf(key);; s = (s + 1) & mask_) {
            const Code c = slots_[s];
            if (c == 0) return 0;
            if (keys_[c - 256] == key) return c;
        }
    }

    // Enters (prefix, byte), known to be absent, as the next code.
    void add(Code prefix, uint8_t byte)
    {
        const Code code = Code(256 + keys_.size());
        const uint64_t key = (uint64_t(prefix) << 8) | byte;
        keys_.push_back(key);
        if (prefix < 256) {
            pairs_[(size_t(prefix) << 8) | byte] = code;
            return;
        }
        if (++used_ * 2 > slots_.size()) {
            resize(slots_.size() * 2);
        } else {
            place(key, code);
        }
    }

private:
    size_t slotOf(uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> shift_); }
    void place(uint64_t key, Code code)
    {
        size_t s = slotOf(key);
        while (slots_[s] != 0) s = (s + 1) & mask_;
        slots_[s] = code;
    }
    // Rebuilds the table from the key array, so the old table can be given
    // back before the new one is allocated.
    void resize(size_t capacity)
    {
        std::vector<Code>().swap(slots_);
        slots_.assign(capacity, 0);
        mask_ = capacity - 1;
        shift_ = 64 - __builtin_ctzll(capacity);
        for (size_t i = 0; i < keys_.size(); ++i) {
            if ((keys_[i] >> 8) >= 256) place(keys_[i], Code(256 + i));
        }
    }

    std::vector<Code> pairs_;
    std::vector<uint64_t> keys_;
    std::vector<Code> slots_;
    size_t used_ = 0;
    size_t mask_ = 0;
    int shift_ = 64;
};

// Asks for 2 MiB pages over the whole 2 MiB blocks inside [p, p + bytes),
// before the memory is first written: large arrays written once then cost
// one page fault per 2 MiB instead of per 4 KiB.
void preferHugePages(const void* p, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    const uintptr_t begin = (uintptr_t(p) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (uintptr_t(p) + bytes) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

// A zero-filled array of 64-bit words. Large ones come straight from the
// kernel, already zero, on 2 MiB pages where the system allows: a table of
// tens of MiB written at random positions otherwise costs one page fault
// per 4 KiB page, which took longer than the look-ups themselves.
class ZeroWords {
public:
    ZeroWords() = default;
    explicit ZeroWords(size_t count) : count_(count)
    {
        const size_t bytes = count * sizeof(uint64_t);
#ifdef __linux__
        if (bytes >= kHuge) {
            bytes_ = (bytes + kHuge - 1) & ~(kHuge - 1);
            void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p != MAP_FAILED) {
#ifdef MADV_HUGEPAGE
                madvise(p, bytes_, MADV_HUGEPAGE);
#endif
                p_ = static_cast<uint64_t*>(p);
                return;
            }
            bytes_ = 0;
        }
#endif
        p_ = static_cast<uint64_t*>(std::calloc(count == 0 ? 1 : count, sizeof(uint64_t)));
        if (p_ == nullptr) throw std::bad_alloc();
    }
    ZeroWords(const ZeroWords&) = delete;
    ZeroWords& operator=(const ZeroWords&) = delete;
    ZeroWords(ZeroWords&& o) noexcept { *this = std::move(o); }
    ZeroWords& operator=(ZeroWords&& o) noexcept
    {
        std::swap(p_, o.p_);
        std::swap(count_, o.count_);
        std::swap(bytes_, o.bytes_);
        return *this;
    }
    ~ZeroWords() { release(); }
    uint64_t& operator[](size_t i) { return p_[i]; }
    const uint64_t& operator[](size_t i) const { return p_[i]; }
    size_t size() const { return count_; }

private:
    static constexpr size_t kHuge = size_t(2) << 20;
    void release()
    {
        if (p_ == nullptr) return;
#ifdef __linux__
        if (bytes_ != 0) {
            munmap(p_, bytes_);
            p_ = nullptr;
            return;
        }
#endif
        std::free(p_);
        p_ = nullptr;
    }
    uint64_t* p_ = nullptr;
    size_t count_ = 0;
    size_t bytes_ = 0;  // mapped length, 0 when from calloc
};

// The same dictionary for inputs whose codes stay below 2^24 (inputs below
// 16 MiB): each slot packs the code (bits 40 to 63) and its key (bits 0 to
// 39) into one 64-bit word, so a look-up touches one cache line, and a slot
// costs 8 bytes. The compressor also asks it to prefetch the slot that the
// next phrase will most likely need (see compress below).
class PackedDictionary {
public:
    using Code = uint32_t;
    static constexpr size_t kMaxInput = (size_t(1) << 24) - 512;

    // The table starts small and doubles: flat pictures need few entries,
    // and a small table stays in the cache.
    explicit PackedDictionary(size_t) : pairs_(65536, 0) { resize(1024); }

    Code find(Code prefix, uint8_t byte) const
    {
        if (prefix < 256) return pairs_[(size_t(prefix) << 8) | byte];
        const uint64_t key = (uint64_t(prefix) << 8) | byte;
        for (size_t s = slotOf(key);; s = (s + 1) & mask_) {
            const uint64_t slot = slots_[s];
            if (slot == 0) return 0;
            if ((slot & kKeyMask) == key) return Code(slot >> 40);
        }
    }

    void add(Code prefix, uint8_t byte)
    {
        const Code code = next_++;
        if (prefix < 256) {
            pairs_[(size_t(prefix) << 8) | byte] = code;
            return;
        }
        const uint64_t key = (uint64_t(prefix) << 8) | byte;
        place((uint64_t(code) << 40) | key);
        if (++used_ * 2 > slots_.size()) resize(slots_.size() * 2);
    }

    // When the phrase that is being extended ends here, the next phrase
    // starts with bytes a, b and looks up (code of ab, c) in the table.
    void prefetchNext(uint8_t a, uint8_t b, uint8_t c) const
    {
        const Code ab = pairs_[(size_t(a) << 8) | b];
        if (ab != 0) __builtin_prefetch(&slots_[slotOf((uint64_t(ab) << 8) | c)]);
    }

private:
    static constexpr uint64_t kKeyMask = (uint64_t(1) << 40) - 1;
    size_t slotOf(uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> shift_); }
    void place(uint64_t slot)
    {
        size_t s = slotOf(slot & kKeyMask);
        while (slots_[s] != 0) s = (s + 1) & mask_;
        slots_[s] = slot;
    }
    void resize(size_t capacity)
    {
        ZeroWords old(capacity);
        std::swap(old, slots_);
        mask_ = capacity - 1;
        shift_ = 64 - __builtin_ctzll(capacity);
        for (size_t i = 0; i < old.size(); ++i) {
            if (old[i] != 0) place(old[i]);
        }
    }

    std::vector<Code> pairs_;
    ZeroWords slots_;
    Code next_ = 256;
    size_t used_ = 0;
    size_t mask_ = 0;
    int shift_ = 64;
};

// Appends the codes of bytes to out (elements wide enough for every code)
// and gives the width.
template <class Dict, class Out>
int64_t compress(const ByteArray& bytes, std::vector<Out>& out)
{
    using Code = typename Dict::Code;
    struct {
        std::vector<Out>& Codes;
        int64_t Width = 8;
    } result{out};
    const size_t length = bytes.size();
    if (length == 0) return result.Width;
    const uint8_t* p = bytes.data();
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
        kplog("texttolzwunpacked: " + std::to_string(percent) + "% of " +
              inttostring(int64_t(length), ' ', 1, true) + " Bytes.");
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
            if constexpr (requires { dict.prefetchNext(c, c, c); }) {
                // Noisy data end most phrases at a table look-up; the
                // next table look-up is then known already, and its cache
                // miss overlaps with this one.
                if (w >= 256 && i + 2 < length) dict.prefetchNext(c, p[i + 1], p[i + 2]);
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
LzwCodes compress(const ByteArray& bytes)
{
    LzwCodes result;
    result.Width = compress<Dict>(bytes, result.Codes);
    return result;
}

// Decoding. Each dictionary entry is an offset and a length into the output
// written so far: the string of a code is always a copy of bytes already
// written, so entries cost 8 (or 16) bytes whatever their length, and a code
// is decoded by one copy from the output into itself.
enum class DecodeEnd { Done, Invalid, Overflow };

template <class Off>
struct Entry {
    Off start;
    Off length;
};

// The output buffer keeps 16 bytes of slack so that short strings can be
// copied with one fixed-size move.
constexpr size_t kSlack = 16;

template <class Off, class NextCode>
DecodeEnd decodeCodes(NextCode next, size_t codeCount, size_t limit, ByteArray& out)
{
    out.clear();
    uint64_t k;
    if (!next(k)) return DecodeEnd::Done;
    if (limit == 0) return DecodeEnd::Overflow;

    // Every code adds at least one byte, so no more than limit entries can
    // ever be needed, whatever the stream claims.
    std::vector<Entry<Off>> entries;
    entries.reserve(std::min(codeCount, limit));
    preferHugePages(entries.data(), entries.capacity() * sizeof(Entry<Off>));
    // Noisy pictures decode to about three bytes per code; four per code
    // avoids regrowing (a copy plus fresh page faults) for them, and
    // smoother data doubles from there.
    size_t capacity = std::min(limit, std::max<size_t>(codeCount * 4, 4096));
    ByteArray buffer;
    buffer.reserve(capacity + kSlack);
    preferHugePages(buffer.data(), buffer.capacity());
    buffer.resize(capacity + kSlack);
    uint8_t* o = buffer.data();

    // The first code stands for its low eight bits.
    o[0] = uint8_t(k);
    size_t size = 1;
    size_t prevStart = 0;
    size_t prevLength = 1;
    uint64_t expected = 256;

    while (next(k)) {
        size_t length;
        if (k < 256) {
            length = 1;
        } else if (k < expected) {
            length = entries[size_t(k - 256)].length;
        } else if (k == expected) {
            length = prevLength + 1;
        } else {
            return DecodeEnd::Invalid;
        }
        if (length > limit - size) return DecodeEnd::Overflow;
        if (size + length > capacity) {
            capacity = std::min(limit, std::max(capacity * 2, size + length));
            // A fresh array on 2 MiB pages, so that the copy does not fault
            // every 4 KiB; smooth pictures regrow several times.
            ByteArray bigger;
            bigger.reserve(capacity + kSlack);
            preferHugePages(bigger.data(), bigger.capacity());
            bigger.resize(capacity + kSlack);
            std::memcpy(bigger.data(), o, size);
            buffer.swap(bigger);
            o = buffer.data();
        }
        uint8_t* dst = o + size;
        if (k < 256) {
            *dst = uint8_t(k);
        } else if (k < expected) {
            const uint8_t* src = o + entries[size_t(k - 256)].start;
            if (length <= kSlack) {
                uint8_t tmp[kSlack];
                std::memcpy(tmp, src, kSlack);
                std::memcpy(dst, tmp, kSlack);
            } else {
                std::memcpy(dst, src, length);
            }
        } else {
            // The code being defined: the previous string and its own first
            // byte. The previous string ends right where this one starts.
            std::memmove(dst, o + prevStart, prevLength);
            dst[prevLength] = o[prevStart];
        }
        // The previous string followed by the first byte of this one lies
        // in the output already, contiguously.
        entries.push_back({Off(prevStart), Off(prevLength + 1)});
        prevStart = size;
        prevLength = length;
        size += length;
        ++expected;
    }
    buffer.resize(size);
    out = std::move(buffer);
    return DecodeEnd::Done;
}

template <class NextCode>
DecodeEnd decodeAny(NextCode next, size_t codeCount, size_t limit, ByteArray& out)
{
    // 32-bit entries whenever the output cannot reach 4 GiB.
    if (limit < std::numeric_limits<uint32_t>::max() - kSlack) {
        return decodeCodes<uint32_t>(next, codeCount, limit, out);
    }
    return decodeCodes<uint64_t>(next, codeCount, limit, out);
}

// Codes from an array; negative codes are invalid.
DecodeEnd decodeVector(const std::vector<int64_t>& codes, size_t limit, ByteArray& out)
{
    size_t i = 0;
    bool negative = false;
    auto next = [&](uint64_t& k) {
        if (i >= codes.size()) return false;
        const int64_t c = codes[i++];
        if (c < 0) {
            negative = true;
            // Far beyond any expected code, so the decoder stops as invalid.
            k = std::numeric_limits<uint64_t>::max();
        } else {
            k = uint64_t(c);
        }
        return true;
    };
    DecodeEnd end = decodeAny(next, codes.size(), limit, out);
    if (negative && end == DecodeEnd::Done) end = DecodeEnd::Invalid;  // a negative first code
    if (end != DecodeEnd::Done) out.clear();
    return end;
}

// Reads codes of width bits (1 to 64), most significant bit first.
class BitReader {
public:
    BitReader(const uint8_t* p, size_t bytes, int width)
        : p_(p), width_(width), count_(width > 0 ? size_t((uint64_t(bytes) * 8) / uint64_t(width)) : 0)
    {
    }
    size_t count() const { return count_; }
    bool next(uint64_t& v)
    {
        if (read_ == count_) return false;
        ++read_;
        if (width_ <= 32) {
            v = bits(width_);
        } else {
            const uint64_t high = bits(width_ - 32);
            v = (high << 32) | bits(32);
        }
        return true;
    }

private:
    uint64_t bits(int k)
    {
        while (have_ < k) {
            acc_ = (acc_ << 8) | p_[pos_++];
            have_ += 8;
        }
        have_ -= k;
        return (acc_ >> have_) & ((uint64_t(1) << k) - 1);
    }
    const uint8_t* p_;
    int width_;
    size_t count_;
    size_t read_ = 0;
    size_t pos_ = 0;
    uint64_t acc_ = 0;
    int have_ = 0;
};

}  // namespace

LzwCodes texttolzwunpacked(const ByteArray& bytes)
{
    // 32-bit codes serve every input below 4 GiB.
    if (bytes.size() < PackedDictionary::kMaxInput) return compress<PackedDictionary>(bytes);
    if (bytes.size() < size_t(std::numeric_limits<uint32_t>::max()) - 512) return compress<Dictionary<uint32_t>>(bytes);
    return compress<Dictionary<uint64_t>>(bytes);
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
    BitReader reader(bytes.data(), bytes.size(), int(width));
    std::vector<int64_t> codes(reader.count());
    uint64_t v;
    for (size_t i = 0; reader.next(v); ++i) codes[i] = int64_t(v);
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

ByteArray lzwcompress(const ByteArray& bytes)
{
    if (bytes.size() < PackedDictionary::kMaxInput) {
        // Codes below 2^24 are kept as 4 bytes each and packed straight
        // after the width byte; no 8-byte code array, no second copy.
        // Noisy pictures emit about one code per three bytes; half as many
        // codes as bytes (2 bytes of memory per byte) never regrows for
        // them.
        std::vector<uint32_t> codes;
        codes.reserve(bytes.size() / 2 + 16);
        preferHugePages(codes.data(), codes.capacity() * sizeof(uint32_t));
        const int width = int(compress<PackedDictionary>(bytes, codes));
        if (codes.empty()) return ByteArray{uint8_t(width)};
        const uint64_t totalBits = uint64_t(codes.size()) * uint64_t(width);
        ByteArray out;
        out.reserve(1 + size_t((totalBits + 7) / 8));
        preferHugePages(out.data(), out.capacity());
        out.resize(1 + size_t((totalBits + 7) / 8));
        out[0] = uint8_t(width);
        uint8_t* o = out.data() + 1;
        // width <= 24 here, so the accumulator (fewer than 8 bits left
        // over plus one code) never exceeds 32 bits.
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
    const LzwCodes codes = texttolzwunpacked(bytes);
    ByteArray packed = lzwunpackedtopacked(codes.Codes, codes.Width);
    ByteArray out;
    out.reserve(packed.size() + 1);
    out.push_back(uint8_t(codes.Width));
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

ByteArray lzwdecompress(const ByteArray& stream, size_t limit, bool* valid)
{
    if (valid != nullptr) *valid = false;
    if (stream.empty()) return {};
    const int width = stream[0];
    if (width == 0 || width > 64) return {};
    // The codes are read straight from the packed bytes; no code array.
    BitReader reader(stream.data() + 1, stream.size() - 1, width);
    ByteArray out;
    const DecodeEnd end = decodeAny([&](uint64_t& k) { return reader.next(k); }, reader.count(), limit, out);
    if (end != DecodeEnd::Done) return {};
    if (valid != nullptr) *valid = true;
    return out;
}

#include "graphics/draw_bits.h"

#include <array>
#include <cstring>

#include "tools/bytes.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KP_DRAWBITS_X86 1
#endif

namespace drawbits {

namespace {

// Bit 0 of eight bytes gathered into one byte, the first byte in bit 7. The
// product moves bit 0 of byte i to bit 63 - i; no two partial products meet
// in the top byte, so no carry disturbs it.
inline uint8_t gather8(const uint8_t* p)
{
    const uint64_t v = loadword64(p) & 0x0101010101010101ull;
    return static_cast<uint8_t>((v * 0x8040201008040201ull) >> 56);
}

// Every bit of a byte doubled (bit 7 becomes bits 15 and 14).
const std::array<uint16_t, 256>& doubled()
{
    static const std::array<uint16_t, 256> table = [] {
        std::array<uint16_t, 256> t{};
        for (int v = 0; v < 256; ++v) {
            uint16_t d = 0;
            for (int b = 0; b < 8; ++b)
                if (v & (1 << b)) d = static_cast<uint16_t>(d | (3u << (2 * b)));
            t[static_cast<size_t>(v)] = d;
        }
        return t;
    }();
    return table;
}

inline void storeBigEndian16(uint8_t* out, uint16_t v)
{
    out[0] = static_cast<uint8_t>(v >> 8);
    out[1] = static_cast<uint8_t>(v);
}

// Any pw, one pixel at a time: whole bytes of a long run are filled with
// memset, the rest goes through a small bit accumulator (fewer than 8 bits
// are held between steps, so 32 more always fit).
void expandAnyWidth(const uint8_t* pixels, int64_t count, int64_t pw, uint8_t flip, uint8_t* out)
{
    uint64_t acc = 0;
    int held = 0;
    for (int64_t c = 0; c < count; ++c) {
        const bool on = ((pixels[c] ^ flip) & 1) != 0;
        int64_t left = pw;
        while (left > 0) {
            if (held == 0 && left >= 8) {
                const int64_t whole = left / 8;
                std::memset(out, on ? 0xFF : 0x00, static_cast<size_t>(whole));
                out += whole;
                left -= whole * 8;
                continue;
            }
            const int take = static_cast<int>(left < 32 ? left : 32);
            acc = (acc << take) | (on ? ((uint64_t{1} << take) - 1) : 0);
            held += take;
            left -= take;
            while (held >= 8) {
                held -= 8;
                *out++ = static_cast<uint8_t>(acc >> held);
            }
            acc &= (uint64_t{1} << held) - 1;
        }
    }
    if (held > 0) *out = static_cast<uint8_t>(acc << (8 - held));
}

// The portable kernel: eight pixels per step for pw 1, 2 and 4 (which then
// end on a byte boundary), whole bytes for multiples of 8.
void expandPortable(const uint8_t* pixels, int64_t count, int64_t pw, bool invert, uint8_t* out)
{
    const uint8_t flip = invert ? 0xFF : 0x00;
    int64_t c = 0;
    if (pw == 1) {
        for (; c + 8 <= count; c += 8) *out++ = static_cast<uint8_t>(gather8(pixels + c) ^ flip);
    } else if (pw == 2) {
        const auto& d = doubled();
        for (; c + 8 <= count; c += 8, out += 2)
            storeBigEndian16(out, d[static_cast<uint8_t>(gather8(pixels + c) ^ flip)]);
    } else if (pw == 4) {
        const auto& d = doubled();
        for (; c + 8 <= count; c += 8, out += 4) {
            const uint16_t twice = d[static_cast<uint8_t>(gather8(pixels + c) ^ flip)];
            storeBigEndian16(out, d[twice >> 8]);
            storeBigEndian16(out + 2, d[twice & 0xFF]);
        }
    } else if (pw % 8 == 0) {
        const size_t run = static_cast<size_t>(pw / 8);
        for (; c < count; ++c, out += run) std::memset(out, ((pixels[c] ^ flip) & 1) ? 0xFF : 0x00, run);
    }
    if (c < count) expandAnyWidth(pixels + c, count - c, pw, static_cast<uint8_t>(flip & 1), out);
}

#ifdef KP_DRAWBITS_X86

// Shuffle controls for the AVX2 kernel. movemask puts byte k of the
// register into bit k of the result and the result is stored little-endian,
// so byte k must hold the pixel of stream bit 8 * (k / 8) + 7 - k % 8
// (counted from the top of the first byte). For pw 1 the register holds 32
// pixels, lane L pixels 16L ... 16L + 15; for pw 2 and 4 both lanes hold the
// same 16 (or 8) pixels.
std::array<int8_t, 32> shuffleControl(int pw)
{
    std::array<int8_t, 32> ctl{};
    for (int lane = 0; lane < 2; ++lane)
        for (int k = 0; k < 16; ++k) {
            const int bit = 16 * lane + 8 * (k / 8) + 7 - k % 8;
            int pixel = bit / pw;
            if (pw == 1) pixel -= 16 * lane;
            ctl[static_cast<size_t>(16 * lane + k)] = static_cast<int8_t>(pixel);
        }
    return ctl;
}

const std::array<int8_t, 32> control1 = shuffleControl(1);
const std::array<int8_t, 32> control2 = shuffleControl(2);
const std::array<int8_t, 32> control4 = shuffleControl(4);

// Bit 0 of every byte moved to bit 7, where movemask reads it. The 16-bit
// shift carries bit 0 of the low byte into bit 7 of it and bit 0 of the high
// byte into bit 15, which is bit 7 of the high byte.
__attribute__((target("avx2"))) inline __m256i pixelBitsToTop(__m256i v) { return _mm256_slli_epi16(v, 7); }

__attribute__((target("avx2"))) inline void store32(uint8_t* out, uint32_t v) { std::memcpy(out, &v, 4); }

// One step of the AVX2 kernel: 32 bits (4 bytes) of stream from the
// pixels at p: 32 pixels at pw 1, 16 at pw 2, 8 at pw 4. Exactly that many
// pixel bytes are read.
template <int PW, bool Invert>
__attribute__((target("avx2"))) inline uint32_t avx2Step(const uint8_t* p, __m256i ctl)
{
    __m256i v;
    if constexpr (PW == 1)
        v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    else if constexpr (PW == 2)
        v = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    else
        v = _mm256_broadcastsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    v = _mm256_shuffle_epi8(pixelBitsToTop(v), ctl);
    const uint32_t bits = static_cast<uint32_t>(_mm256_movemask_epi8(v));
    return Invert ? ~bits : bits;
}

// The whole row in steps of 32 bits. A partial last step is computed again
// for the last full step's worth of pixels (ending at the row's end, so
// nothing beyond the row is read) and only its tail is kept; rows shorter
// than one step go to the portable kernel.
template <int PW, bool Invert>
__attribute__((target("avx2"))) void expandAvx2Row(const uint8_t* pixels, int64_t count, uint8_t* out,
                                                   const std::array<int8_t, 32>& control)
{
    constexpr int64_t step = 32 / PW;
    if (count < step) {
        expandPortable(pixels, count, PW, Invert, out);
        return;
    }
    const __m256i ctl = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(control.data()));
    int64_t c = 0;
    for (; c + 2 * step <= count; c += 2 * step, out += 8) {
        const uint64_t two = avx2Step<PW, Invert>(pixels + c, ctl) |
                             (static_cast<uint64_t>(avx2Step<PW, Invert>(pixels + c + step, ctl)) << 32);
        std::memcpy(out, &two, 8);
    }
    for (; c + step <= count; c += step, out += 4) store32(out, avx2Step<PW, Invert>(pixels + c, ctl));
    const int64_t rest = count - c;
    if (rest > 0) {
        // The stream bits of pixels count - step ... count - 1, first bit on
        // top; the ones that were already written are shifted out.
        const uint32_t again = __builtin_bswap32(avx2Step<PW, Invert>(pixels + count - step, ctl));
        const uint32_t tail = again << ((step - rest) * PW);
        const int64_t bytes = (rest * PW + 7) / 8;
        for (int64_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(tail >> (24 - 8 * i));
    }
}

__attribute__((target("avx2"))) void expandAvx2(const uint8_t* pixels, int64_t count, int64_t pw, bool invert,
                                                uint8_t* out)
{
    switch (pw) {
    case 1:
        if (invert)
            expandAvx2Row<1, true>(pixels, count, out, control1);
        else
            expandAvx2Row<1, false>(pixels, count, out, control1);
        break;
    case 2:
        if (invert)
            expandAvx2Row<2, true>(pixels, count, out, control2);
        else
            expandAvx2Row<2, false>(pixels, count, out, control2);
        break;
    case 4:
        if (invert)
            expandAvx2Row<4, true>(pixels, count, out, control4);
        else
            expandAvx2Row<4, false>(pixels, count, out, control4);
        break;
    default: expandPortable(pixels, count, pw, invert, out); break;
    }
}

bool haveAvx2()
{
    static const bool have = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return have;
}

#endif

}  // namespace

bool kernelavailable(Kernel kernel)
{
    switch (kernel) {
    case Kernel::Portable: return true;
#ifdef KP_DRAWBITS_X86
    case Kernel::Avx2: return haveAvx2();
#endif
    default: return false;
    }
}

void expandpixelswith(Kernel kernel, const uint8_t* pixels, int64_t count, int64_t pw, bool invert, uint8_t* out)
{
    if (count <= 0 || pw <= 0) return;
#ifdef KP_DRAWBITS_X86
    if (kernel == Kernel::Avx2 && haveAvx2()) {
        expandAvx2(pixels, count, pw, invert, out);
        return;
    }
#endif
    (void)kernel;
    expandPortable(pixels, count, pw, invert, out);
}

void expandpixels(const uint8_t* pixels, int64_t count, int64_t pw, bool invert, uint8_t* out)
{
    expandpixelswith(kernelavailable(Kernel::Avx2) ? Kernel::Avx2 : Kernel::Portable, pixels, count, pw, invert, out);
}

void shiftright(uint8_t* buf, int64_t n, int lead)
{
    if (lead <= 0 || lead > 7) {
        buf[n] = 0;
        return;
    }
    uint64_t low = 0;  // the lead bits shifted out of the previous word or byte
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, buf + i, 8);
        w = __builtin_bswap64(w);  // first byte on top
        const uint64_t shifted = __builtin_bswap64((w >> lead) | (low << (64 - lead)));
        low = w & ((uint64_t{1} << lead) - 1);
        std::memcpy(buf + i, &shifted, 8);
    }
    for (; i < n; ++i) {
        const uint8_t b = buf[i];
        buf[i] = static_cast<uint8_t>((b >> lead) | (low << (8 - lead)));
        low = b & ((1u << lead) - 1);
    }
    buf[n] = static_cast<uint8_t>(low << (8 - lead));
}

}  // namespace drawbits

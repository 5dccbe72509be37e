#pragma once
// Size arithmetic that cannot overflow, and a bounds-checked reader of
// outside bytes. Every reader of files, codec streams and records uses
// these two: a size is computed with checkedsize before anything is
// allocated, and bytes are read through ByteReader, which never reads past
// its span and remembers that a read failed.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

// The product of the factors, or nothing when a factor is negative or the
// product exceeds limit (by default the largest value a uint64_t holds).
// Zero factors give 0.
inline std::optional<uint64_t> checkedsize(std::initializer_list<int64_t> factors, uint64_t limit = UINT64_MAX)
{
    uint64_t product = 1;
    for (int64_t factor : factors) {
        if (factor < 0 || __builtin_mul_overflow(product, static_cast<uint64_t>(factor), &product)) {
            return std::nullopt;
        }
    }
    if (product > limit) return std::nullopt;
    return product;
}

// The sum a + b, or nothing when either is negative or the sum exceeds limit.
inline std::optional<uint64_t> checkedsum(int64_t a, int64_t b, uint64_t limit = UINT64_MAX)
{
    uint64_t sum = 0;
    if (a < 0 || b < 0 || __builtin_add_overflow(static_cast<uint64_t>(a), static_cast<uint64_t>(b), &sum) ||
        sum > limit) {
        return std::nullopt;
    }
    return sum;
}

// Reads integers and byte runs from a span, front to back or at given
// positions. A read that would pass the end returns 0 (or an empty span),
// reads nothing and sets the sticky failure flag, so a parser can read a
// whole header and look at ok() once.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // False once any read or seek has failed.
    bool ok() const { return ok_; }
    size_t size() const { return bytes_.size(); }
    size_t position() const { return position_; }
    size_t remaining() const { return bytes_.size() - position_; }
    bool has(uint64_t count) const { return count <= remaining(); }

    // Moves to an absolute position (at most the size); fails beyond it.
    void seek(uint64_t position)
    {
        if (position > bytes_.size()) {
            fail();
            return;
        }
        position_ = static_cast<size_t>(position);
    }
    void skip(uint64_t count)
    {
        if (!has(count)) {
            fail();
            return;
        }
        position_ += static_cast<size_t>(count);
    }

    uint8_t u8() { return static_cast<uint8_t>(take(1, false)); }
    uint32_t u16le() { return static_cast<uint32_t>(take(2, false)); }
    uint32_t u16be() { return static_cast<uint32_t>(take(2, true)); }
    uint32_t u32le() { return static_cast<uint32_t>(take(4, false)); }
    uint32_t u32be() { return static_cast<uint32_t>(take(4, true)); }
    uint64_t u64le() { return take(8, false); }
    uint64_t u64be() { return take(8, true); }
    int32_t i32le() { return static_cast<int32_t>(u32le()); }
    int32_t i32be() { return static_cast<int32_t>(u32be()); }

    // The next count bytes, or an empty span (and failure) when fewer remain.
    std::span<const uint8_t> bytes(uint64_t count)
    {
        if (!has(count)) {
            fail();
            return {};
        }
        auto run = bytes_.subspan(position_, static_cast<size_t>(count));
        position_ += static_cast<size_t>(count);
        return run;
    }

    // Reads at an absolute offset without moving; 0 and failure when the
    // bytes are not all inside the span.
    uint32_t u16leAt(uint64_t offset) { return static_cast<uint32_t>(peek(offset, 2, false)); }
    uint32_t u16beAt(uint64_t offset) { return static_cast<uint32_t>(peek(offset, 2, true)); }
    uint32_t u32leAt(uint64_t offset) { return static_cast<uint32_t>(peek(offset, 4, false)); }
    uint32_t u32beAt(uint64_t offset) { return static_cast<uint32_t>(peek(offset, 4, true)); }
    uint8_t u8At(uint64_t offset) { return static_cast<uint8_t>(peek(offset, 1, false)); }

    void fail() { ok_ = false; }

private:
    uint64_t take(unsigned width, bool bigendian)
    {
        const uint64_t value = peek(position_, width, bigendian);
        if (ok_) position_ += width;
        return value;
    }

    uint64_t peek(uint64_t offset, unsigned width, bool bigendian)
    {
        if (offset > bytes_.size() || width > bytes_.size() - offset) {
            fail();
            return 0;
        }
        uint64_t value = 0;
        const uint8_t* p = bytes_.data() + offset;
        for (unsigned i = 0; i < width; ++i) {
            const unsigned shift = bigendian ? 8 * (width - 1 - i) : 8 * i;
            value |= uint64_t{p[i]} << shift;
        }
        return value;
    }

    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
    bool ok_ = true;
};

// Apple IIgs super hi-res pictures. A line is drawn from its pixel bytes,
// its scan-line control byte (bit 7: 640 mode, bit 5: fill mode, bits 0-3:
// the palette) and the 16 colours of its palette ($0RGB words, 4 bits a
// channel, little-endian).
//
// Readers of our own: Debian packages no library that reads these formats
// (they are memory images and Apple's own packing, small enough to read
// here with the checked byte arithmetic of the other readers).

#include "codecs/superhires.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "tools/checked.h"

namespace {

constexpr size_t kScreenBytes = 32768;
constexpr size_t kPixelBytes = 32000;  // 200 lines of 160 bytes
constexpr size_t kLineBytes = 160;
constexpr size_t kLines = 200;
constexpr size_t kScbOffset = 32000;
constexpr size_t kPaletteOffset = 32256;
constexpr size_t k3200Bytes = 38400;  // the pixels, then 200 palettes of 32 bytes
constexpr uint8_t kScb640 = 0x80, kScbFill = 0x20;
// The largest Apple Preferred Format picture read: 1280 x 1024 pixels,
// beyond anything the machine could show.
constexpr uint32_t kLargestApfWidth = 1280, kLargestApfLines = 1024;

using Palette = std::array<uint32_t, 16>;

// A $0RGB colour word as an opaque 0xAARRGGBB pixel; 4 bits become 8 by
// repeating them (15 is 255).
uint32_t rgb444(uint8_t low, uint8_t high)
{
    const uint32_t r = high & 0x0F, g = low >> 4, b = low & 0x0F;
    return 0xFF000000u | (r * 17) << 16 | (g * 17) << 8 | (b * 17);
}

// 16 colour words at p; reversed for the 3200-colour screen, which stores
// colour 15 first.
Palette readpalette(const uint8_t* p, bool reversed = false)
{
    Palette palette;
    for (size_t i = 0; i < 16; ++i) {
        const size_t at = 2 * (reversed ? 15 - i : i);
        palette[i] = rgb444(p[at], p[at + 1]);
    }
    return palette;
}

// One line to draw: its pixel bytes (missing bytes are 0), its control
// byte and its colours.
struct Line {
    std::span<const uint8_t> Pixels;
    uint8_t Scb = 0;
    Palette Colors{};
};

// Draws a 640-mode line: four pixels a byte, the first in the top bits;
// pixel n of a byte takes its colour from the quarter 2, 3, 0, 1 of the
// palette.
void draw640(const Line& line, size_t bytes, uint32_t* out)
{
    static constexpr unsigned kQuarter[4] = {8, 12, 0, 4};
    for (size_t i = 0; i < bytes; ++i) {
        const uint8_t b = i < line.Pixels.size() ? line.Pixels[i] : 0;
        for (unsigned n = 0; n < 4; ++n) out[4 * i + n] = line.Colors[kQuarter[n] + ((b >> (6 - 2 * n)) & 3)];
    }
}

// Draws a 320-mode line: two pixels a byte, the first in the high nibble,
// each `repeat` times. In fill mode a pixel 0 repeats the colour before it.
void draw320(const Line& line, size_t bytes, unsigned repeat, uint32_t* out)
{
    const bool fill = (line.Scb & kScbFill) != 0;
    uint32_t last = line.Colors[0];
    for (size_t i = 0; i < 2 * bytes; ++i) {
        const uint8_t b = i / 2 < line.Pixels.size() ? line.Pixels[i / 2] : 0;
        const unsigned value = (i % 2 == 0) ? b >> 4 : b & 0x0F;
        const uint32_t color = (fill && value == 0) ? last : line.Colors[value];
        last = color;
        std::fill_n(out + i * repeat, repeat, color);
    }
}

// The picture of `bytes` bytes a line. A picture with a 640-mode line is
// drawn 640 pixels a 160 bytes wide, its 320-mode lines' pixels doubled.
SuperHiresPicture draw(const std::vector<Line>& lines, size_t bytes, size_t width320, size_t width640)
{
    SuperHiresPicture result;
    result.Mode640 = std::any_of(lines.begin(), lines.end(), [](const Line& l) { return (l.Scb & kScb640) != 0; });
    const size_t width = result.Mode640 ? width640 : width320;
    PlatformPicture& p = result.Picture;
    p.Width = static_cast<int64_t>(width);
    p.Height = static_cast<int64_t>(lines.size());
    p.Pixels.resize(width * lines.size());
    std::vector<uint32_t> row(4 * bytes);
    for (size_t y = 0; y < lines.size(); ++y) {
        if ((lines[y].Scb & kScb640) != 0)
            draw640(lines[y], bytes, row.data());
        else
            draw320(lines[y], bytes, result.Mode640 ? 2 : 1, row.data());
        std::copy_n(row.begin(), width, p.Pixels.begin() + static_cast<std::ptrdiff_t>(y * width));
    }
    return result;
}

// The 32 KiB screen as it lies in memory: pixels, control bytes, palettes.
SuperHiresPicture drawscreen(const uint8_t* screen)
{
    std::vector<Line> lines(kLines);
    for (size_t y = 0; y < kLines; ++y) {
        const uint8_t scb = screen[kScbOffset + y];
        lines[y] = {{screen + y * kLineBytes, kLineBytes}, scb, readpalette(screen + kPaletteOffset + 32 * (scb & 15))};
    }
    return draw(lines, kLineBytes, 320, 640);
}

// The smallest packed run: a flag byte and one byte.
size_t unpackrun(std::span<const uint8_t> in, size_t at, ByteArray& out, size_t expected)
{
    const uint8_t flag = in[at];
    const size_t count = (flag & 0x3F) + 1u;
    const size_t room = expected - out.size();
    switch (flag >> 6) {
    case 0: {  // count literal bytes
        const size_t n = std::min({count, in.size() - at - 1, room});
        out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(at + 1),
                   in.begin() + static_cast<std::ptrdiff_t>(at + 1 + n));
        return 1 + std::min(count, in.size() - at - 1);
    }
    case 2: {  // four bytes, count times
        if (in.size() - at < 5) return in.size() - at;
        for (size_t i = 0; i < 4 * count && out.size() < expected; ++i) out.push_back(in[at + 1 + i % 4]);
        return 5;
    }
    default: {  // one byte, count (flag 1) or 4 x count (flag 3) times
        if (in.size() - at < 2) return in.size() - at;
        const size_t n = std::min((flag >> 6) == 1 ? count : 4 * count, room);
        out.insert(out.end(), n, in[at + 1]);
        return 2;
    }
    }
}

// Whether the blocks of an Apple Preferred Format file, each a 32-bit
// length (itself included) and a name of 1 to 31 letters, fill the file.
// Calls each block's visitor with its name and its data after the name.
template <typename Visit>
bool walkblocks(std::span<const uint8_t> bytes, Visit visit)
{
    size_t at = 0;
    while (at < bytes.size()) {
        ByteReader r(bytes.subspan(at));
        const uint32_t length = r.u32le();
        const uint8_t namelength = r.u8();
        if (!r.ok() || namelength == 0 || namelength > 31 || length < 5u + namelength || length > bytes.size() - at)
            return false;
        const std::span<const uint8_t> name = bytes.subspan(at + 5, namelength);
        if (!std::all_of(name.begin(), name.end(), [](uint8_t c) { return c >= 0x20 && c < 0x7F; })) return false;
        visit(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()),
              bytes.subspan(at + 5 + namelength, length - 5 - namelength));
        at += length;
    }
    return true;
}

// The colour tables of a MULTIPAL block, one a line.
std::vector<Palette> readmultipal(std::span<const uint8_t> block)
{
    ByteReader r(block);
    const uint32_t count = r.u16le();
    std::vector<Palette> palettes;
    if (!r.ok() || !r.has(uint64_t{count} * 32)) return palettes;
    for (uint32_t i = 0; i < count; ++i) palettes.push_back(readpalette(r.bytes(32).data()));
    return palettes;
}

// A MAIN block: master mode, width, colour tables, the line directory (packed
// length and control byte of each line) and the packed lines.
std::optional<SuperHiresPicture> drawmain(std::span<const uint8_t> block, const std::vector<Palette>& multipal)
{
    ByteReader r(block);
    r.skip(2);  // the master mode
    const uint32_t width = r.u16le(), tablecount = r.u16le();
    if (!r.ok() || width == 0 || width > kLargestApfWidth || tablecount > 16 || !r.has(uint64_t{tablecount} * 32))
        return std::nullopt;
    std::vector<Palette> tables;
    for (uint32_t i = 0; i < tablecount; ++i) tables.push_back(readpalette(r.bytes(32).data()));
    const uint32_t linecount = r.u16le();
    if (!r.ok() || linecount == 0 || linecount > kLargestApfLines || !r.has(uint64_t{linecount} * 4))
        return std::nullopt;
    std::vector<uint32_t> directory(linecount);
    for (uint32_t& entry : directory) entry = r.u32le();
    // The width counts pixels of the lines' own mode; the master mode may
    // say otherwise (640 over lines of 320 pixels in real files), so the
    // lines' control bytes decide.
    const bool any320 =
        std::any_of(directory.begin(), directory.end(), [](uint32_t entry) { return ((entry >> 16) & kScb640) == 0; });
    const size_t bytes = any320 ? (width + 1) / 2 : (width + 3) / 4;
    std::vector<ByteArray> unpacked(linecount);
    std::vector<Line> lines(linecount);
    for (size_t y = 0; y < linecount; ++y) {
        const std::span<const uint8_t> packed = r.bytes(directory[y] & 0xFFFF);
        if (!r.ok()) return std::nullopt;
        size_t consumed = 0;
        unpacked[y] = unpackbytes(packed, bytes, consumed);
        const uint8_t scb = static_cast<uint8_t>(directory[y] >> 16);
        // A line whose palette the file lacks is drawn in opaque black.
        Palette colors;
        colors.fill(0xFF000000u);
        if (y < multipal.size())
            colors = multipal[y];
        else if ((scb & 15u) < tables.size())
            colors = tables[scb & 15u];
        lines[y] = {unpacked[y], scb, colors};
    }
    return draw(lines, bytes, width, any320 ? 2 * width : width);
}

}  // namespace

ByteArray unpackbytes(std::span<const uint8_t> packed, size_t expected, size_t& consumed)
{
    ByteArray out;
    out.reserve(expected);
    consumed = 0;
    while (consumed < packed.size() && out.size() < expected) consumed += unpackrun(packed, consumed, out, expected);
    return out;
}

bool issuperhiresscreen(const ByteArray& bytes) { return bytes.size() == kScreenBytes; }

bool issuperhires3200(const ByteArray& bytes) { return bytes.size() == k3200Bytes; }

bool issuperhirespacked(const ByteArray& bytes)
{
    if (bytes.size() < 2 || bytes.size() >= kScreenBytes) return false;
    size_t consumed = 0;
    return unpackbytes(bytes, kScreenBytes, consumed).size() == kScreenBytes && consumed == bytes.size();
}

bool isapplepreferredformat(const ByteArray& bytes)
{
    bool main = false;
    const bool whole = walkblocks(bytes, [&](std::string_view name, std::span<const uint8_t>) {
        if (name == "MAIN") main = true;
    });
    return whole && main;
}

std::optional<SuperHiresPicture> superhiresscreen(const ByteArray& bytes)
{
    if (!issuperhiresscreen(bytes)) return std::nullopt;
    return drawscreen(bytes.data());
}

std::optional<SuperHiresPicture> superhires3200(const ByteArray& bytes)
{
    if (!issuperhires3200(bytes)) return std::nullopt;
    std::vector<Line> lines(kLines);
    for (size_t y = 0; y < kLines; ++y)
        lines[y] = {
            {bytes.data() + y * kLineBytes, kLineBytes}, 0, readpalette(bytes.data() + kPixelBytes + 32 * y, true)};
    return draw(lines, kLineBytes, 320, 640);
}

std::optional<SuperHiresPicture> superhirespacked(const ByteArray& bytes)
{
    if (!issuperhirespacked(bytes)) return std::nullopt;
    size_t consumed = 0;
    return drawscreen(unpackbytes(bytes, kScreenBytes, consumed).data());
}

std::optional<SuperHiresPicture> applepreferredformat(const ByteArray& bytes)
{
    std::span<const uint8_t> main;
    std::vector<Palette> multipal;
    const bool whole = walkblocks(bytes, [&](std::string_view name, std::span<const uint8_t> data) {
        if (name == "MAIN" && main.empty()) main = data;
        if (name == "MULTIPAL") multipal = readmultipal(data);
    });
    if (!whole || main.empty()) return std::nullopt;
    return drawmain(main, multipal);
}

std::optional<SuperHiresPicture> superhirespicture(const ByteArray& bytes)
{
    for (auto* reader : {superhiresscreen, superhires3200, superhirespacked, applepreferredformat}) {
        if (auto picture = reader(bytes)) return picture;
    }
    return std::nullopt;
}

SuperHiresZoom superhireszoom(bool mode640) { return mode640 ? SuperHiresZoom{2, 5} : SuperHiresZoom{4, 5}; }

namespace {

std::optional<PlatformPicture> pictureof(std::optional<SuperHiresPicture> decoded)
{
    if (!decoded) return std::nullopt;
    return std::move(decoded->Picture);
}

}  // namespace

std::optional<PlatformPicture> platformdecodesuperhiresscreen(const ByteArray& bytes)
{
    return pictureof(superhiresscreen(bytes));
}

std::optional<PlatformPicture> platformdecodesuperhires3200(const ByteArray& bytes)
{
    return pictureof(superhires3200(bytes));
}

std::optional<PlatformPicture> platformdecodesuperhirespacked(const ByteArray& bytes)
{
    return pictureof(superhirespacked(bytes));
}

std::optional<PlatformPicture> platformdecodeapplepreferred(const ByteArray& bytes)
{
    return pictureof(applepreferredformat(bytes));
}

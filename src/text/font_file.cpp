#include "text/font_file.h"

#include <algorithm>
#include <string>

#include "tools/checked.h"
#include "tools/files.h"
#include "tools/log.h"
#include "tools/lzw.h"
#include "tools/resources.h"

namespace {

// The largest glyph data a font file can describe: 256 glyphs of 255 x 255
// grey bytes. Decoding an LZW layer never produces more than this (or than
// the font's own cell size asks for, for records made in memory), so a
// hostile stream whose codes keep growing cannot claim gigabytes.
constexpr size_t kLargestFileFontBytes = size_t{256} * 255 * 255;

size_t decompressionlimit(const t_Font& font)
{
    size_t limit = kLargestFileFontBytes;
    if (font.Width > 0 && font.Height > 0 && font.Width <= 65535 && font.Height <= 65535) {
        // At most 1 GiB even for an absurd record.
        const uint64_t cells = uint64_t{256} * static_cast<uint64_t>(font.Width) * static_cast<uint64_t>(font.Height);
        limit = std::max<uint64_t>(limit, std::min<uint64_t>(cells, uint64_t{1} << 30));
    }
    return limit;
}

t_Font loadwith(const ByteArray& bytes, const std::string& operation)
{
    if (bytes.empty()) return t_EmptyFont();
    return t_DecompressFont(t_FontFromFileBytes(bytes, operation));
}

}  // namespace

t_Font t_FontFromFileBytes(const ByteArray& bytes, const std::string& operation)
{
    t_Font font = t_EmptyFont();
    if (bytes.empty()) {
        kplog(operation + ": Could not load file");
        return font;
    }
    const size_t length = bytes.size();
    font.HeaderSize = bytes[0];
    if (length < static_cast<size_t>(font.HeaderSize)) {
        kplog(operation + ": Invalid header size");
        return font;
    }
    // The identifier as far as the file holds it; a file of fewer than five
    // bytes has a short identifier and fails the comparison.
    const size_t identifierEnd = std::min<size_t>(length, 5);
    ByteArray identifier(bytes.begin() + 1, bytes.begin() + static_cast<std::ptrdiff_t>(identifierEnd));
    if (identifier != t_FontIdentifier()) {
        font.Identifier = identifier;
        kplog(operation + ": Invalid file type");
        return font;
    }
    // A header-size byte below 16 lets the fixed fields run past the end of
    // a short file: every field whose bytes are missing reads as 0.
    ByteReader in(bytes);
    font.Format = in.u8At(5);
    font.Size = in.u32beAt(6);
    font.Start = in.u8At(10);
    font.End = in.u8At(11);
    font.Width = in.u8At(12);
    font.Height = in.u8At(13);
    font.Reserved = in.u16beAt(14);
    font.Data.assign(bytes.begin() + font.HeaderSize, bytes.end());
    return font;
}

t_Font t_LoadFont(const std::string& path)
{
    const ByteArray bytes = gettextfromfile(path);
    if (bytes.empty()) {
        kplog("t_LoadFont: Could not load file");
        return t_EmptyFont();
    }
    return loadwith(bytes, "t_LoadFont");
}

t_Font t_LoadFontResource(const std::string& name)
{
    // The name is a file name inside the resources folder, never a path:
    // "../x" or "a/b" could reach any file on the system.
    if (!resourcenameissafe(name)) {
        kplog("t_LoadFontResource: Invalid resource name „" + name + "“");
        return t_EmptyFont();
    }
    const ByteArray bytes = getbinaryfromfile(resourcefolder() + "/" + name);
    if (bytes.empty()) {
        kplog("t_LoadFontResource: Could not load file „" + name + "“");
        return t_EmptyFont();
    }
    return loadwith(bytes, "t_LoadFontResource");
}

ByteArray t_FontToFileBytes(const t_Font& font)
{
    // The fixed fields occupy bytes 0..15 and the header-size byte must
    // describe the header exactly, so 16..255 are the sizes a file can have.
    if (font.HeaderSize < 16 || font.HeaderSize > 255 ||
        font.Identifier.size() > static_cast<size_t>(font.HeaderSize - 1)) {
        return {};
    }
    ByteArray out(static_cast<size_t>(font.HeaderSize), 0);
    out[0] = static_cast<uint8_t>(font.HeaderSize);
    std::copy(font.Identifier.begin(), font.Identifier.end(), out.begin() + 1);
    out[5] = static_cast<uint8_t>(font.Format);
    const uint32_t size = static_cast<uint32_t>(font.Size);
    out[6] = static_cast<uint8_t>(size >> 24);
    out[7] = static_cast<uint8_t>(size >> 16);
    out[8] = static_cast<uint8_t>(size >> 8);
    out[9] = static_cast<uint8_t>(size);
    out[10] = font.Start;
    out[11] = font.End;
    out[12] = static_cast<uint8_t>(font.Width);
    out[13] = static_cast<uint8_t>(font.Height);
    out[14] = static_cast<uint8_t>(font.Reserved >> 8);
    out[15] = static_cast<uint8_t>(font.Reserved);
    out.insert(out.end(), font.Data.begin(), font.Data.end());
    return out;
}

void t_SaveFont(const std::string& path, const t_Font& font)
{
    const t_Font compressed = t_CompressFont(font);
    const ByteArray bytes = t_FontToFileBytes(compressed);
    if (bytes.empty()) {
        kplog("t_SaveFont: Invalid header size");
        return;
    }
    // setbinarytofile logs a failure itself and never destroys the file
    // that was there.
    setbinarytofile(path, bytes);
}

t_Font t_CompressFont(const t_Font& font)
{
    if (font.Format != 0 && font.Format != 2) return font;
    t_Font result = font;
    if (!font.Data.empty()) result.Data = lzwcompress(font.Data);
    result.Format = font.Format + 100;
    return result;
}

t_Font t_DecompressFont(const t_Font& font)
{
    if (font.Format != 100 && font.Format != 102) return font;
    t_Font result = font;
    if (!font.Data.empty()) {
        // Invalid codes (or more output than a font can hold) give empty
        // Data, which every caller reads as "no font".
        bool valid = false;
        result.Data = lzwdecompress(font.Data, decompressionlimit(font), &valid);
        if (!valid) result.Data.clear();
    }
    result.Format = font.Format - 100;
    return result;
}

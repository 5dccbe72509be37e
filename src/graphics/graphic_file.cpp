#include "graphics/graphic_file.h"

#include <algorithm>

#include "tools/binary.h"
#include "tools/checked.h"
#include "tools/files.h"
#include "tools/log.h"

// The fixed fields of the header occupy bytes 0..15.
constexpr int64_t kFixedHeaderBytes = 16;

g_Graphic g_LoadGraphic(const std::string& path)
{
    const ByteArray bytes = getbinaryfromfile(path);
    return g_GraphicFromFileBytes(bytes);
}

g_Graphic g_GraphicFromFileBytes(const ByteArray& bytes)
{
    // This is the reader behind g_LoadGraphic, and its lines carry that name:
    // the user of the converter sees them as the messages of the load.
    if (bytes.empty()) {
        kplog("g_LoadGraphic: Could not load file");
        return g_EmptyGraphic();
    }
    const int64_t length = static_cast<int64_t>(bytes.size());
    // Fields that run past the end of the file read as 0.
    ByteReader in(bytes);

    g_Graphic graphic = g_EmptyGraphic();
    graphic.HeaderSize = bytes[0];
    if (length < graphic.HeaderSize) {
        kplog("g_LoadGraphic: Invalid header size");
        return graphic;
    }
    // A header-size byte below 16 can pass the test above with a file that
    // ends inside the fixed fields. Such a file is read as if the missing
    // header bytes were 0: its identifier then is what the file holds of
    // bytes 1..4 (so it fails the identifier test below unless all four are
    // there), format, scale and reserved bytes that are missing read as 0,
    // as do Size, Width and Height. Data begin at byte HeaderSize as for
    // every other file; nothing is read past the end.
    const int64_t identifierEnd = std::min<int64_t>(5, length);
    ByteArray identifier(bytes.begin() + 1, bytes.begin() + identifierEnd);
    if (identifier != g_GraphicIdentifier()) {
        kplog("g_LoadGraphic: Invalid file type");
        graphic.Identifier = identifier;
        return graphic;
    }
    graphic.Identifier = identifier;
    graphic.Format = in.u8At(5);
    graphic.Size = in.u32beAt(6);
    graphic.Width = in.u16beAt(10);
    graphic.Height = in.u16beAt(12);
    graphic.ScaleWidth = in.u8At(14) >> 4;
    graphic.ScaleHeight = in.u8At(14) & 15;
    graphic.Reserved = in.u8At(15);
    graphic.Data.assign(bytes.begin() + graphic.HeaderSize, bytes.end());
    if (graphic.Format == 200 || graphic.Format == 201) {
        // The old format's two codes are the packed run-length codes of
        // today; the data are the same.
        graphic.Format = graphic.Format == 200 ? g_FormatRLEPackedMonochrome : g_FormatRLEPacked16Color;
        kplog("g_LoadGraphic: File converted from old format.");
    }
    return graphic;
}

ByteArray g_GraphicToFileBytes(const g_Graphic& graphic)
{
    // The header is as long as the value written into its first byte says,
    // so that the file reads back with Data where they were written. A
    // HeaderSize the byte cannot hold, or one too small for the fixed fields
    // (only records that the system never makes), is written as the nearest
    // size that works: below 16 as 16, above 255 as 255.
    const int64_t headerSize = std::clamp<int64_t>(graphic.HeaderSize, kFixedHeaderBytes, 255);
    ByteArray bytes(static_cast<size_t>(headerSize), 0);
    bytes[0] = static_cast<uint8_t>(headerSize);
    // The identifier goes to bytes 1 onwards; bytes beyond the fourth are
    // overwritten by the fixed fields or lie in the padding, and nothing is
    // written beyond the header.
    const size_t identifierBytes = std::min(graphic.Identifier.size(), static_cast<size_t>(headerSize - 1));
    std::copy_n(graphic.Identifier.begin(), identifierBytes, bytes.begin() + 1);
    const auto size = static_cast<uint64_t>(graphic.Size);
    const auto width = static_cast<uint64_t>(graphic.Width);
    const auto height = static_cast<uint64_t>(graphic.Height);
    bytes[5] = static_cast<uint8_t>(graphic.Format);
    bytes[6] = static_cast<uint8_t>(size >> 24);
    bytes[7] = static_cast<uint8_t>(size >> 16);
    bytes[8] = static_cast<uint8_t>(size >> 8);
    bytes[9] = static_cast<uint8_t>(size);
    bytes[10] = static_cast<uint8_t>(width >> 8);
    bytes[11] = static_cast<uint8_t>(width);
    bytes[12] = static_cast<uint8_t>(height >> 8);
    bytes[13] = static_cast<uint8_t>(height);
    bytes[14] = static_cast<uint8_t>((static_cast<uint64_t>(graphic.ScaleWidth) << 4) |
                                     (static_cast<uint64_t>(graphic.ScaleHeight) & 15));
    bytes[15] = static_cast<uint8_t>(graphic.Reserved);
    bytes.insert(bytes.end(), graphic.Data.begin(), graphic.Data.end());
    return bytes;
}

void g_SaveGraphic(const std::string& path, const g_Graphic& graphic)
{
    // setbinarytofile writes beside the old file and renames, and logs its
    // own errors; a failed save leaves the old file as it was.
    setbinarytofile(path, g_GraphicToFileBytes(graphic));
}

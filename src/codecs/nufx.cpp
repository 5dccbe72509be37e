// ShrinkIt (NuFX) archives: a 48-byte master header, then records, each a
// header, an array of 16-byte thread headers and the threads' data in the
// same order. A thread is a file name, a comment, a data fork, a resource
// fork or a disk image, stored plain or compressed with LZW/1 or LZW/2.
//
// A reader of our own: Debian packages no library for NuFX archives (the
// archiver's command-line program is no library, and running it would mean
// temporary files and a process per look at an archive). The format is
// small, and reading it here lets every length be checked with the
// overflow-safe arithmetic of the other readers before anything is read
// or allocated.

#include "codecs/nufx.h"

#include <algorithm>
#include <array>
#include <optional>

#include "tools/checked.h"

namespace {

constexpr size_t kMasterSize = 48;
constexpr size_t kThreadHeaderSize = 16;
constexpr size_t kChunk = 4096;  // ShrinkIt compresses 4 KiB at a time
constexpr uint16_t kClearCode = 0x100;
constexpr uint16_t kFirstCode = 0x101;
constexpr size_t kTableSize = 4096;  // codes of at most 12 bits

// Thread classes and kinds.
constexpr uint16_t kClassData = 2, kClassFilename = 3;
constexpr uint16_t kKindDataFork = 0, kKindDisk = 1;
// Thread formats.
constexpr uint16_t kFormatPlain = 0, kFormatLzw1 = 2, kFormatLzw2 = 3;

// CRC-16 with the polynomial x^16 + x^12 + x^5 + 1, high bit first (the
// XMODEM CRC); the archive uses seed 0 for its headers and LZW/1 data and
// seed 0xFFFF for the CRCs in thread headers.
uint16_t crc16(std::span<const uint8_t> bytes, uint16_t crc)
{
    static const std::array<uint16_t, 256> table = [] {
        std::array<uint16_t, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            uint16_t c = static_cast<uint16_t>(i << 8);
            for (int bit = 0; bit < 8; ++bit) c = static_cast<uint16_t>((c & 0x8000) != 0 ? (c << 1) ^ 0x1021 : c << 1);
            t[i] = c;
        }
        return t;
    }();
    for (uint8_t b : bytes) crc = static_cast<uint16_t>((crc << 8) ^ table[((crc >> 8) ^ b) & 0xFF]);
    return crc;
}

bool hasbytes(std::span<const uint8_t> bytes, size_t at, std::initializer_list<uint8_t> expected)
{
    if (at > bytes.size() || expected.size() > bytes.size() - at) return false;
    return std::equal(expected.begin(), expected.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// The file name bytes in Mac OS Roman (the character set of ProDOS and HFS
// names), as UTF-8; control characters become '?'.
std::string macromantoutf8(std::span<const uint8_t> name)
{
    static const char* const high[128] = {
        "Ä", "Å", "Ç", "É", "Ñ", "Ö", "Ü", "á", "à", "â", "ä", "ã", "å", "ç", "é", "è", "ê", "ë",      "í",
        "ì", "î", "ï", "ñ", "ó", "ò", "ô", "ö", "õ", "ú", "ù", "û", "ü", "†", "°", "¢", "£", "§",      "•",
        "¶", "ß", "®", "©", "™", "´", "¨", "≠", "Æ", "Ø", "∞", "±", "≤", "≥", "¥", "µ", "∂", "∑",      "∏",
        "π", "∫", "ª", "º", "Ω", "æ", "ø", "¿", "¡", "¬", "√", "ƒ", "≈", "∆", "«", "»", "…", "\u00A0", "À",
        "Ã", "Õ", "Œ", "œ", "–", "—", "“", "”", "‘", "’", "÷", "◊", "ÿ", "Ÿ", "⁄", "€", "‹", "›",      "ﬁ",
        "ﬂ", "‡", "·", "‚", "„", "‰", "Â", "Ê", "Á", "Ë", "È", "Í", "Î", "Ï", "Ì", "Ó", "Ô", "\uF8FF", "Ò",
        "Ú", "Û", "Ù", "ı", "ˆ", "˜", "¯", "˘", "˙", "˚", "¸", "˝", "˛", "ˇ"};
    std::string out;
    for (uint8_t c : name) {
        if (c >= 0x80)
            out += high[c - 0x80];
        else
            out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    return out;
}

struct Thread {
    uint16_t Class = 0, Format = 0, Kind = 0, Crc = 0;
    uint32_t Eof = 0, CompEof = 0;
    size_t Offset = 0;  // of its data in the archive
};

struct Record {
    NufxRecord Info;
    uint16_t Version = 0;
    std::vector<Thread> Threads;
};

// The archive walked record by record. Error is set at the first fault;
// Records holds the whole records before it.
struct Walk {
    std::vector<Record> Records;
    std::string Error;
};

// The NuFX archive inside a Binary II wrapper (the first file of the
// wrapper, after its 128-byte header), or the bytes as they are.
std::span<const uint8_t> unwrapbinary2(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 128 || !hasbytes(bytes, 0, {0x0A, 0x47, 0x4C}) || bytes[0x12] != 0x02) return bytes;
    const uint64_t length =
        uint64_t{bytes[0x14]} | uint64_t{bytes[0x15]} << 8 | uint64_t{bytes[0x16]} << 16 | uint64_t{bytes[0x74]} << 24;
    return bytes.subspan(128, static_cast<size_t>(std::min<uint64_t>(length, bytes.size() - 128)));
}

// The length a disk image record extracts to: the block count (in the aux
// type field) times the block size (in the storage type field). Some
// archivers wrote no block size there; 512 bytes, the ProDOS block, is
// taken then. The thread's own length is the fallback when the header
// gives none.
uint64_t disklength(uint32_t blocks, uint32_t blocksize, uint32_t threadeof)
{
    if (blocksize < 256 || blocksize > 4096) blocksize = 512;
    const uint64_t length = uint64_t{blocks} * blocksize;
    return length != 0 ? length : threadeof;
}

// Reads the thread headers of a record at `at` and places their data one
// after the other; false when the data passes the end of the archive.
bool readthreads(std::span<const uint8_t> bytes, size_t at, uint32_t count, Record& record, size_t& end)
{
    ByteReader r(bytes);
    r.seek(at);
    if (!r.has(checkedsize({count, kThreadHeaderSize}).value_or(UINT64_MAX))) return false;
    record.Threads.resize(count);
    for (Thread& t : record.Threads) {
        t.Class = static_cast<uint16_t>(r.u16le());
        t.Format = static_cast<uint16_t>(r.u16le());
        t.Kind = static_cast<uint16_t>(r.u16le());
        t.Crc = static_cast<uint16_t>(r.u16le());
        t.Eof = r.u32le();
        t.CompEof = r.u32le();
    }
    size_t data = r.position();
    for (Thread& t : record.Threads) {
        t.Offset = data;
        const auto next = checkedsum(static_cast<int64_t>(data), t.CompEof, bytes.size());
        if (!next) return false;
        data = static_cast<size_t>(*next);
    }
    end = data;
    return true;
}

// Fills in the name, type and length the listing shows, from the header
// fields and the threads.
void describe(std::span<const uint8_t> bytes, std::span<const uint8_t> headername, uint8_t separator, uint32_t filetype,
              uint32_t auxtype, uint32_t storagetype, Record& record)
{
    std::span<const uint8_t> name = headername;
    NufxRecord& info = record.Info;
    for (const Thread& t : record.Threads) {
        if (t.Class == kClassFilename && name.empty())
            name = bytes.subspan(t.Offset, std::min(t.Eof, t.CompEof));
        else if (t.Class == kClassData && t.Kind == kKindDisk)
            info.IsDisk = true;
    }
    info.FileType = static_cast<uint8_t>(filetype);
    info.AuxType = static_cast<uint16_t>(auxtype);
    // The first thread of the kind counts, as in nufxextract.
    for (const Thread& t : record.Threads) {
        if (t.Class != kClassData || t.Kind != (info.IsDisk ? kKindDisk : kKindDataFork)) continue;
        info.Length = info.IsDisk ? disklength(auxtype, storagetype, t.Eof) : t.Eof;
        break;
    }
    std::string path = macromantoutf8(name);
    if (separator != '/' && separator != 0) {
        std::replace(path.begin(), path.end(), '/', '_');
        std::replace(path.begin(), path.end(), static_cast<char>(separator), '/');
    }
    info.Path = path.empty() ? "(ohne Namen)" : path;
}

// Reads the record at `at`: its header (checked against its CRC), its
// threads and its name. Sets `end` past its data; an error line otherwise.
std::string readrecord(std::span<const uint8_t> bytes, size_t at, size_t number, Record& record, size_t& end)
{
    const std::string which = "Eintrag " + std::to_string(number + 1);
    const std::string cut = "ShrinkIt-Archiv ist unvollständig: " + which + " reicht über das Dateiende hinaus.";
    ByteReader r(bytes);
    r.seek(at);
    if (!r.has(0x3A)) return cut;
    if (!hasbytes(bytes, at, {0x4E, 0xF5, 0x46, 0xD8})) return "ShrinkIt-Archiv ist beschädigt: " + which + " fehlt.";
    const uint32_t headercrc = r.u16leAt(at + 4);
    const uint32_t attribcount = r.u16leAt(at + 6);
    record.Version = static_cast<uint16_t>(r.u16leAt(at + 8));
    const uint32_t threads = r.u32leAt(at + 0x0A);
    const uint8_t separator = r.u8At(at + 0x10);
    const uint32_t filetype = r.u32leAt(at + 0x16), auxtype = r.u32leAt(at + 0x1A);
    const uint32_t storagetype = r.u16leAt(at + 0x1E);
    if (attribcount < 0x3A) return "ShrinkIt-Archiv ist beschädigt: Kopf von " + which + " ist zu kurz.";
    const uint64_t namelength = r.u16leAt(at + attribcount - 2);
    const auto namestart = checkedsum(static_cast<int64_t>(at), attribcount);
    if (!r.ok() || !namestart || !r.has(*namestart - at + namelength)) return cut;
    const size_t threadstart = static_cast<size_t>(*namestart + namelength);
    if (!readthreads(bytes, threadstart, threads, record, end)) return cut;
    const size_t headerend = threadstart + threads * kThreadHeaderSize;
    if (crc16(bytes.subspan(at + 6, headerend - at - 6), 0) != headercrc)
        return "ShrinkIt-Archiv ist beschädigt: Prüfsumme des Kopfs von " + which + " stimmt nicht.";
    describe(bytes, bytes.subspan(static_cast<size_t>(*namestart), static_cast<size_t>(namelength)), separator,
             filetype, auxtype, storagetype, record);
    return {};
}

// Walks the archive up to record number `last` (all records by default).
Walk walk(std::span<const uint8_t> archive, size_t last = SIZE_MAX)
{
    Walk w;
    const std::span<const uint8_t> bytes = unwrapbinary2(archive);
    if (!hasbytes(bytes, 0, {0x4E, 0xF5, 0x46, 0xE9, 0x6C, 0xE5})) {
        w.Error = "Datei ist kein ShrinkIt-Archiv.";
        return w;
    }
    if (bytes.size() < kMasterSize) {
        w.Error = "ShrinkIt-Archiv ist unvollständig: der Archivkopf ist abgeschnitten.";
        return w;
    }
    ByteReader r(bytes);
    if (crc16(bytes.subspan(8, kMasterSize - 8), 0) != r.u16leAt(6)) {
        w.Error = "ShrinkIt-Archiv ist beschädigt: Prüfsumme des Archivkopfs stimmt nicht.";
        return w;
    }
    const uint32_t count = r.u32leAt(8);
    size_t at = kMasterSize;
    for (size_t i = 0; i < count && i <= last; ++i) {
        Record record;
        size_t end = 0;
        w.Error = readrecord(bytes, at, i, record, end);
        if (!w.Error.empty()) return w;
        w.Records.push_back(std::move(record));
        at = end;
    }
    return w;
}

// The LZW decoder of ShrinkIt: codes of 9 to 12 bits, least significant
// bit first; code 0x100 clears the table, 0x101 is the first string of
// two or more bytes. The table lives across the chunks of an LZW/2 thread
// and is cleared for every chunk of LZW/1.
class Lzw {
public:
    explicit Lzw(std::span<const uint8_t> input) : input_(input) {}

    void clear()
    {
        next_ = kFirstCode;
        previous_ = -1;
    }
    size_t position() const { return (bitpos_ + 7) / 8; }
    void seek(size_t position) { bitpos_ = uint64_t{position} * 8; }

    // Decodes exactly `count` bytes into out, then moves to the next whole
    // byte of the input; false on a damaged or cut stream.
    bool decode(uint8_t* out, size_t count)
    {
        size_t produced = 0;
        while (produced < count) {
            int code = 0;
            if (!readcode(code)) return false;
            if (code == kClearCode) {
                clear();
                continue;
            }
            if (!emit(code, out + produced, count - produced, produced)) return false;
        }
        bitpos_ = uint64_t{position()} * 8;
        return true;
    }

private:
    // The width of the next code, which grows one code before the table
    // reaches the next power of two.
    unsigned width() const
    {
        const unsigned n = next_ + 1;
        return n < 0x200 ? 9 : n < 0x400 ? 10 : n < 0x800 ? 11 : 12;
    }

    bool readcode(int& code)
    {
        const unsigned w = width();
        const uint64_t first = bitpos_ / 8;
        const uint64_t last = (bitpos_ + w - 1) / 8;
        if (last >= input_.size()) return false;
        uint32_t window = 0;
        for (uint64_t i = first; i <= last; ++i) window |= uint32_t{input_[i]} << (8 * (i - first));
        code = static_cast<int>((window >> (bitpos_ % 8)) & ((1u << w) - 1));
        bitpos_ += w;
        return true;
    }

    // Writes the string of `code` to out (room bytes free), adding the
    // table entry the code implies.
    bool emit(int code, uint8_t* out, size_t room, size_t& produced)
    {
        if (previous_ < 0) {
            if (code > 0xFF) return false;
            out[0] = static_cast<uint8_t>(code);
            ++produced;
            previous_ = code;
            return true;
        }
        if (code > static_cast<int>(next_) || (code == static_cast<int>(next_) && next_ >= kTableSize)) return false;
        // A code not yet in the table (the string of the previous code
        // followed by its own first byte) ends in the previous first byte.
        const int known = code == static_cast<int>(next_) ? previous_ : code;
        size_t length = 0;
        for (int c = known;; c = prefix_[c]) {
            stack_[length++] = c < 0x100 ? static_cast<uint8_t>(c) : suffix_[c];
            if (c < 0x100) break;
        }
        const uint8_t firstbyte = stack_[length - 1];
        if (code != known) {
            std::copy(stack_.begin(), stack_.begin() + static_cast<std::ptrdiff_t>(length), stack_.begin() + 1);
            stack_[0] = firstbyte;
            ++length;
        }
        if (length > room) return false;
        for (size_t i = 0; i < length; ++i) out[i] = stack_[length - 1 - i];
        produced += length;
        if (next_ < kTableSize) {
            prefix_[next_] = static_cast<uint16_t>(previous_);
            suffix_[next_] = firstbyte;
            ++next_;
        }
        previous_ = code;
        return true;
    }

    std::span<const uint8_t> input_;
    uint64_t bitpos_ = 0;
    unsigned next_ = kFirstCode;
    int previous_ = -1;
    std::array<uint16_t, kTableSize> prefix_{};
    std::array<uint8_t, kTableSize> suffix_{};
    std::array<uint8_t, kTableSize + 1> stack_{};
};

// Undoes ShrinkIt's run-length coding of one chunk: `delimiter`, count - 1
// and the byte stand for a run. The chunk must come out at exactly 4 KiB.
bool unrle(std::span<const uint8_t> in, uint8_t delimiter, uint8_t* out)
{
    size_t o = 0;
    for (size_t i = 0; i < in.size();) {
        if (in[i] != delimiter) {
            if (o == kChunk) return false;
            out[o++] = in[i++];
            continue;
        }
        if (in.size() - i < 3) return false;
        const size_t run = size_t{in[i + 2]} + 1;
        if (run > kChunk - o) return false;
        std::fill_n(out + o, run, in[i + 1]);
        o += run;
        i += 3;
    }
    return o == kChunk;
}

// One chunk after its LZW stage: stored as it is (rle length 4096) or
// run-length coded.
bool finishchunk(std::span<const uint8_t> stage, uint8_t delimiter, uint8_t* out)
{
    if (stage.size() == kChunk) {
        std::copy(stage.begin(), stage.end(), out);
        return true;
    }
    return unrle(stage, delimiter, out);
}

// The header of one chunk: its length after run-length coding (4096 when
// that coding was not used) and whether LZW codes it.
struct ChunkHeader {
    uint32_t RleLength = 0;
    bool Compressed = false;
};

ChunkHeader readchunkheader(ByteReader& r, bool lzw2)
{
    ChunkHeader h;
    if (lzw2) {
        const uint32_t word = r.u16le();
        h.RleLength = word & 0x1FFF;
        h.Compressed = (word & 0x8000) != 0;
        if (h.Compressed) r.skip(2);  // the chunk's compressed length, which some archivers wrote wrong
    } else {
        h.RleLength = r.u16le();
        h.Compressed = r.u8() != 0;
    }
    return h;
}

// Expands the chunk at the reader's position into 4 KiB at out. LZW/1
// clears the table for every chunk, LZW/2 only for a chunk stored without
// LZW (and at a clear code).
bool expandchunk(ByteReader& r, Lzw& lzw, bool lzw2, uint8_t delimiter, uint8_t* out)
{
    const ChunkHeader h = readchunkheader(r, lzw2);
    if (!r.ok() || h.RleLength > kChunk) return false;
    if (!h.Compressed) {
        lzw.clear();
        const auto raw = r.bytes(h.RleLength);
        return r.ok() && finishchunk(raw, delimiter, out);
    }
    std::array<uint8_t, kChunk> stage;
    if (!lzw2) lzw.clear();
    lzw.seek(r.position());
    if (!lzw.decode(stage.data(), h.RleLength)) return false;
    r.seek(lzw.position());
    return finishchunk(std::span(stage).first(h.RleLength), delimiter, out);
}

enum class Expansion { Done, Damaged, WrongCrc };

// Expands an LZW/1 (lzw2 false) or LZW/2 thread to `chunks` chunks of
// 4 KiB, checking the CRC an LZW/1 stream begins with.
Expansion expandlzw(std::span<const uint8_t> in, bool lzw2, size_t chunks, ByteArray& out)
{
    ByteReader r(in);
    const uint32_t storedcrc = lzw2 ? 0 : r.u16le();
    r.skip(1);  // the volume number of a 5.25-inch disk
    const uint8_t delimiter = r.u8();
    if (!r.ok()) return Expansion::Damaged;
    out.assign(chunks * kChunk, 0);
    Lzw lzw(in);
    for (size_t c = 0; c < chunks; ++c)
        if (!expandchunk(r, lzw, lzw2, delimiter, out.data() + c * kChunk)) return Expansion::Damaged;
    if (!lzw2 && crc16(out, 0) != storedcrc) return Expansion::WrongCrc;
    return Expansion::Done;
}

// The smallest number of bytes a compressed chunk takes: its header and a
// byte of data. Bounds what a thread of a given size can expand to.
constexpr uint64_t kSmallestChunk = 3;

std::string wrongcrc(const std::string& which)
{
    return "ShrinkIt-Archiv ist beschädigt: Prüfsumme der Daten von " + which + " stimmt nicht.";
}

// Expands the data of a thread to `length` bytes, or returns an error line.
std::string expand(std::span<const uint8_t> bytes, const Thread& t, uint64_t length, const std::string& which,
                   ByteArray& out)
{
    const std::span<const uint8_t> in = bytes.subspan(t.Offset, t.CompEof);
    const std::string damaged = "ShrinkIt-Archiv ist beschädigt: die Daten von " + which + " sind fehlerhaft.";
    if (length > kNufxLargestRecord) return which + " ist zu groß (" + std::to_string(length) + " Bytes).";
    if (length == 0) return {};
    if (t.Format == kFormatPlain) {
        if (length > in.size()) return damaged;
        out.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(length));
        return {};
    }
    if (t.Format != kFormatLzw1 && t.Format != kFormatLzw2)
        return which + " ist mit einem Verfahren komprimiert, das Rasterbench nicht kennt (Format " +
               std::to_string(t.Format) + ").";
    const uint64_t chunks = (length + kChunk - 1) / kChunk;
    if (chunks * kSmallestChunk > in.size()) return damaged;
    const Expansion e = expandlzw(in, t.Format == kFormatLzw2, static_cast<size_t>(chunks), out);
    if (e == Expansion::Damaged) return damaged;
    if (e == Expansion::WrongCrc) return wrongcrc(which);
    out.resize(static_cast<size_t>(length));
    return {};
}

// The CRC a record stores in a thread header (seed 0xFFFF): on the
// compressed bytes in version 2, on the extracted bytes in version 3.
bool threadcrcok(std::span<const uint8_t> bytes, const Thread& t, uint16_t version, const ByteArray& data)
{
    if (version == 2) return crc16(bytes.subspan(t.Offset, t.CompEof), 0xFFFF) == t.Crc;
    if (version >= 3) return crc16(data, 0xFFFF) == t.Crc;
    return true;
}

}  // namespace

NufxListing nufxlist(std::span<const uint8_t> archive)
{
    Walk w = walk(archive);
    NufxListing listing;
    listing.Error = std::move(w.Error);
    listing.Records.reserve(w.Records.size());
    for (Record& r : w.Records) listing.Records.push_back(std::move(r.Info));
    return listing;
}

NufxData nufxextract(std::span<const uint8_t> archive, size_t record)
{
    NufxData result;
    const Walk w = walk(archive, record);
    if (record >= w.Records.size()) {
        result.Error =
            !w.Error.empty() ? w.Error : "Das ShrinkIt-Archiv hat keinen Eintrag " + std::to_string(record + 1) + ".";
        return result;
    }
    const Record& r = w.Records[record];
    const std::string which = "Eintrag " + std::to_string(record + 1) + " (" + r.Info.Path + ")";
    const std::span<const uint8_t> bytes = unwrapbinary2(archive);
    for (const Thread& t : r.Threads) {
        if (t.Class != kClassData || t.Kind != (r.Info.IsDisk ? kKindDisk : kKindDataFork)) continue;
        result.Error = expand(bytes, t, r.Info.Length, which, result.Bytes);
        if (result.Error.empty() && !threadcrcok(bytes, t, r.Version, result.Bytes)) result.Error = wrongcrc(which);
        if (!result.Error.empty()) result.Bytes.clear();
        return result;
    }
    return result;
}

#include "tools/tables.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "tools/log.h"

namespace {

struct KpTables {
    ByteArray Upper;
    ByteArray Lower;
    std::vector<int64_t> HexValue;
    ByteArray HexDigit;
};

// Written once, inside the call_once of initkptools, before the flag is set;
// read only after the flag has been seen set.
KpTables builtTables;
std::once_flag buildOnce;
std::atomic<bool> initialized{false};

const ByteArray emptyBytes;
const std::vector<int64_t> emptyIntegers;

bool inRange(int c, int lo, int hi) { return c >= lo && c <= hi; }

void buildTables()
{
    builtTables.Upper.resize(256);
    builtTables.Lower.resize(256);
    for (int c = 0; c < 256; ++c) {
        // Latin-1 letters with a case partner 32 codes apart; the
        // multiplication and division signs (215, 247), the ligature-like
        // letters without a single-letter partner (223, 255) and the rest
        // map to themselves.
        bool lowerLetter = inRange(c, 97, 122) || inRange(c, 224, 228) || inRange(c, 231, 246) || inRange(c, 249, 252);
        bool upperLetter = inRange(c, 65, 90) || inRange(c, 192, 196) || inRange(c, 199, 214) || inRange(c, 217, 220);
        builtTables.Upper[c] = static_cast<uint8_t>(lowerLetter ? c - 32 : c);
        builtTables.Lower[c] = static_cast<uint8_t>(upperLetter ? c + 32 : c);
    }
    builtTables.HexValue.assign(256, -1);
    builtTables.HexDigit.resize(16);
    for (int v = 0; v < 16; ++v) {
        int digit = v <= 9 ? '0' + v : 'A' + (v - 10);
        builtTables.HexDigit[v] = static_cast<uint8_t>(digit);
        builtTables.HexValue[builtTables.Upper[digit]] = v;
        builtTables.HexValue[builtTables.Lower[digit]] = v;
    }
}

}  // namespace

void initkptools()
{
    kplog("initkptools: Start.");
    std::call_once(buildOnce, buildTables);
    // srandom takes an unsigned seed; the low 31 bits of the time in seconds
    // keep it the same on every platform width.
    srandom(static_cast<unsigned>(static_cast<uint64_t>(std::time(nullptr)) & 0x7FFFFFFFu));
    initialized.store(true, std::memory_order_release);
    kplog("initkptools: End.");
}

bool kptoolsinitialized() { return initialized.load(std::memory_order_acquire); }

const ByteArray& uppercasetable() { return kptoolsinitialized() ? builtTables.Upper : emptyBytes; }
const ByteArray& lowercasetable() { return kptoolsinitialized() ? builtTables.Lower : emptyBytes; }
const std::vector<int64_t>& hexvaluetable() { return kptoolsinitialized() ? builtTables.HexValue : emptyIntegers; }
const ByteArray& hexdigittable() { return kptoolsinitialized() ? builtTables.HexDigit : emptyBytes; }

#include "tools/rle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tools/log.h"
#include "tools/numbers.h"

namespace {

using Codec = std::function<ByteArray(const ByteArray&)>;
using Limited = std::function<ByteArray(const ByteArray&, size_t, bool*)>;

struct Width {
    int w;
    Codec encode;
    Codec decode;
    Limited limited;
};

const std::vector<Width>& widths()
{
    static const std::vector<Width> all = {
        {1, binary8torle, rletobinary8, rletobinary8limited},
        {2, binary16torle, rletobinary16, rletobinary16limited},
        {3, binary24torle, rletobinary24, rletobinary24limited},
        {4, binary32torle, rletobinary32, rletobinary32limited},
    };
    return all;
}

ByteArray repeat(const ByteArray& element, size_t n)
{
    ByteArray out;
    for (size_t i = 0; i < n; ++i) out.insert(out.end(), element.begin(), element.end());
    return out;
}

ByteArray cat(std::initializer_list<ByteArray> parts)
{
    ByteArray out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

bool encodableLength(size_t len, int w) { return len >= size_t(4 * w) && len % size_t(w) == 0; }

// The reversibility rule of rle.h: input the encoder encodes always comes
// back; input it passes through comes back unless it is itself the
// encoder's output for something else.
void expectReversible(const Width& c, const ByteArray& x)
{
    const ByteArray encoded = c.encode(x);
    bool overflow = false;
    const ByteArray back = c.limited(encoded, size_t(1) << 24, &overflow);
    if (encodableLength(x.size(), c.w)) {
        ASSERT_FALSE(overflow);
        ASSERT_EQ(back, x) << "width " << c.w << ", length " << x.size();
        return;
    }
    ASSERT_EQ(encoded, x);
    // A pass-through input that claims more than the limit is an encoder
    // output of something that large (a 241 command in canonical form).
    if (back != x && !overflow) {
        ASSERT_EQ(c.encode(back), x) << "width " << c.w
                                     << ": pass-through input decoded although it is "
                                        "no encoder output, length "
                                     << x.size();
    }
}

// A plain element-by-element model of the codec, written straight from the
// format: the fast codecs scan 15 or 16 bytes a step and must give the same
// bytes and the same log lines for every input, wherever a run, a marker
// or a block boundary falls.
namespace model {

std::string encoderName(int w) { return "binary" + std::to_string(8 * w) + "torle"; }
std::string decoderName(int w) { return "rletobinary" + std::to_string(8 * w); }

ByteArray element(const ByteArray& x, size_t i, int w)
{
    return ByteArray(x.begin() + long(i), x.begin() + long(i) + w);
}

uint32_t candidate(const ByteArray& e)
{
    if (e.size() == 1) return e[0];
    if (e.size() == 4) return uint32_t(e[1]) << 8 | e[2];
    return uint32_t(e[0]) << 8 | e[1];
}

// With forced >= 0, that candidate's marker is used instead of the one the
// encoder chooses (for streams that decode right but are no encoder output).
ByteArray encode(const ByteArray& x, int w, std::vector<std::string>& log, int64_t forced = -1)
{
    const size_t W = size_t(w);
    if (w == 3) log.push_back("binary24torle: Size " + std::to_string(x.size()) + " bytes.");
    if (x.size() < 4 * W || x.size() % W != 0) return x;
    std::vector<uint64_t> counts(w == 1 ? 256 : 65536, 0);
    for (size_t i = 0; i < x.size(); i += W) ++counts[candidate(element(x, i, w))];
    uint64_t bound = x.size();
    uint32_t c = 0;
    for (uint32_t v = 0; v < counts.size(); ++v) {
        if (counts[v] < bound) {
            bound = counts[v];
            c = v;
        }
    }
    if (forced >= 0) c = uint32_t(forced);
    if (w == 2)
        log.push_back("binary16torle: " + std::to_string(counts[c]) + " elements found: " + std::to_string(c) + ".");
    if (w == 3) {
        log.push_back("binary24torle: " + std::to_string(counts[c]) + " elements found: $" +
                      stringof(uint16tohexbinary(c)) + ".");
    }
    if (w == 4)
        log.push_back("binary32torle: " + std::to_string(counts[c]) + " elements found: $" + std::to_string(c) + ".");
    ByteArray m;
    if (w == 1) m = {uint8_t(c)};
    if (w == 2) m = {uint8_t(c >> 8), uint8_t(c)};
    if (w == 3) m = {uint8_t(c >> 8), uint8_t(c), 0x55};
    if (w == 4) m = {0x55, uint8_t(c >> 8), uint8_t(c), 0x55};
    ByteArray out = m;
    auto put = [&](const ByteArray& b) { out.insert(out.end(), b.begin(), b.end()); };
    size_t i = 0;
    while (i < x.size()) {
        const ByteArray v = element(x, i, w);
        size_t n = 1;
        while (i + n * W < x.size() && element(x, i + n * W, w) == v) ++n;
        if (n <= 3 && v != m) {
            for (size_t k = 0; k < n; ++k) put(v);
        } else if (n <= 3) {
            put(m);
            out.push_back(uint8_t(n));
            if (w > 1) log.push_back(encoderName(w) + ": " + std::to_string(n) + " elements appended.");
        } else if (n <= 239) {
            put(m);
            out.push_back(uint8_t(n));
            put(v);
        } else if (n <= 65535) {
            put(m);
            put({240, uint8_t(n >> 8), uint8_t(n)});
            put(v);
        } else {
            put(m);
            put({241, uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
            put(v);
        }
        i += n * W;
    }
    return out;
}

// The decoder for streams of a length the encoder encodes (the others are
// told apart by the canonical-form rule, which this model leaves out).
ByteArray decode(const ByteArray& s, int w, std::vector<std::string>& log)
{
    const size_t W = size_t(w);
    const std::string name = decoderName(w);
    const ByteArray m = element(s, 0, w);
    ByteArray out;
    auto hex = [&](size_t from, size_t count) {
        std::string t;
        for (size_t k = from; k < from + count && k < s.size(); ++k) t += (k != from ? " " : "") + bytetohex(s[k]);
        return t;
    };
    size_t i = W;
    while (i < s.size()) {
        if (i + W > s.size() || element(s, i, w) != m) {
            if (i + W > s.size()) break;  // a partial element at the end
            const ByteArray v = element(s, i, w);
            out.insert(out.end(), v.begin(), v.end());
            i += W;
            continue;
        }
        if (i + W >= s.size()) break;
        const uint8_t c = s[i + W];
        auto repeat = [&](const ByteArray& v, uint64_t n) {
            for (uint64_t k = 0; k < n; ++k) out.insert(out.end(), v.begin(), v.end());
        };
        if (c == 0) {
            log.push_back(name + ": Repeat count cannot be zero.");
            if (w == 3) {
                log.push_back(name + ": " + hex(i - 2, 2) + hex(i, 3));
                log.push_back(name + ": " + bytetohex(s[i + 3]));
                log.push_back(name + ": " + hex(i + 4, 2) + hex(i + 6, 3));
            }
            i += W + 1;
        } else if (c <= 3) {
            log.push_back(name + ": Appending " + std::to_string(c) + " elements.");
            repeat(m, c);
            i += W + 1;
        } else if (c <= 239) {
            if (s.size() - i < 2 * W + 1) break;
            repeat(element(s, i + W + 1, w), c);
            i += 2 * W + 1;
        } else if (c == 240) {
            if (s.size() - i < 2 * W + 3) break;
            repeat(element(s, i + W + 3, w), uint64_t(s[i + W + 1]) << 8 | s[i + W + 2]);
            i += 2 * W + 3;
        } else if (c == 241) {
            if (s.size() - i < 2 * W + 5) break;
            log.push_back(name + (w == 1 ? ": Decode LongInt count" : ": Decode LongInt count."));
            const uint64_t n = uint64_t(s[i + W + 1]) << 24 | uint64_t(s[i + W + 2]) << 16 |
                               uint64_t(s[i + W + 3]) << 8 | s[i + W + 4];
            repeat(element(s, i + W + 5, w), n);
            i += 2 * W + 5;
        } else {
            log.push_back(name + ": Illegal command ($" + bytetohex(c) + ")");
            i += W + 1;
        }
    }
    return out;
}

}  // namespace model

// Inputs shaped for the 15- and 16-byte steps of the fast paths: lengths
// from 0 to 200 elements plus ragged tails, runs of every length from 1 to
// 20 starting at every offset of a block, and marker elements at every
// offset, over literals that never repeat on their own.
TEST(Rle, EncoderMatchesPlainModelAtEveryOffset)
{
    std::mt19937 rng(77);
    for (const auto& c : widths()) {
        const size_t w = size_t(c.w);
        // Literals: consecutive elements always differ, and 0x55 never
        // occurs, so the marker's candidate is one that does not occur
        // unless a case puts it in.
        auto literals = [&](size_t elements) {
            ByteArray x;
            for (size_t e = 0; e < elements; ++e) {
                for (size_t k = 0; k < w; ++k) x.push_back(uint8_t(0x60 + (e * 7 + k * 3) % 97));
            }
            return x;
        };
        std::vector<ByteArray> inputs;
        for (size_t elements = 0; elements <= 200; ++elements) {
            inputs.push_back(literals(elements));
            ByteArray ragged = literals(elements);
            ragged.push_back(uint8_t(rng()));
            inputs.push_back(ragged);
        }
        for (size_t at = 0; at < 40; ++at) {
            for (size_t run = 1; run <= 20; ++run) {
                ByteArray x = literals(60);
                const ByteArray v = model::element(x, at * w, c.w);
                for (size_t k = 1; k < run; ++k) x.insert(x.begin() + long((at + 1) * w), v.begin(), v.end());
                inputs.push_back(x);
            }
        }
        // Every candidate present at least once, so that the marker element
        // occurs and is written as a command wherever it lies: each
        // candidate but the smallest once, then one to six elements of the
        // smallest (the marker itself when there is one of it, else next to
        // the marker's single occurrence).
        {
            ByteArray m(w, 0), all;
            if (w == 3) m = {0, 0, 0x55};
            if (w == 4) m = {0x55, 0, 0, 0x55};
            const uint32_t candidates = w == 1 ? 256 : 65536;
            for (uint32_t v = 1; v < candidates; ++v) {
                if (w == 1) all.push_back(uint8_t(v));
                if (w == 2) all.insert(all.end(), {uint8_t(v >> 8), uint8_t(v)});
                if (w == 3) all.insert(all.end(), {uint8_t(v >> 8), uint8_t(v), 0x55});
                if (w == 4) all.insert(all.end(), {0x55, uint8_t(v >> 8), uint8_t(v), 0x55});
            }
            for (size_t at = 0; at < (w == 1 ? 40u : 20u); ++at) {
                for (size_t run : {1u, 2u, 3u, 5u}) {
                    ByteArray x = all;
                    for (size_t k = 0; k < run; ++k) x.insert(x.begin() + long(at * w), m.begin(), m.end());
                    inputs.push_back(x);
                }
            }
        }
        for (int trial = 0; trial < 300; ++trial) {
            // Few values: short and long runs everywhere.
            ByteArray x;
            const size_t n = rng() % 300;
            for (size_t e = 0; e < n; ++e) {
                const ByteArray v(w, uint8_t(rng() % 3));
                const size_t run = rng() % 4 == 0 ? 1 + rng() % 40 : 1;
                for (size_t k = 0; k < run; ++k) x.insert(x.end(), v.begin(), v.end());
            }
            inputs.push_back(x);
        }
        for (const auto& x : inputs) {
            std::vector<std::string> expectedLog;
            const ByteArray expected = model::encode(x, c.w, expectedLog);
            LogCapture log;
            ASSERT_EQ(c.encode(x), expected) << "width " << w << ", length " << x.size();
            ASSERT_EQ(log.lines(), expectedLog) << "width " << w << ", length " << x.size();
            log.clear();
            if (encodableLength(x.size(), c.w)) {
                ASSERT_EQ(c.decode(expected), x) << "width " << w << ", length " << x.size();
            }
        }
    }
}

// Hostile streams (marker elements at any offset, every command byte,
// commands cut off at the end) decode as the plain model says, log lines
// included.
TEST(Rle, DecoderMatchesPlainModelOnArbitraryStreams)
{
    std::mt19937 rng(91);
    const uint8_t commands[] = {0, 1, 2, 3, 4, 17, 239, 240, 241, 242, 255};
    for (const auto& c : widths()) {
        const size_t w = size_t(c.w);
        for (int trial = 0; trial < 3000; ++trial) {
            ByteArray s;
            for (size_t k = 0; k < w; ++k) s.push_back(uint8_t(rng() % 2));  // the marker: bytes 0 and 1
            const size_t units = rng() % 60;
            for (size_t u = 0; u < units; ++u) {
                const unsigned kind = rng() % 4;
                if (kind == 0) {
                    // A command: the marker, a command byte, a small count
                    // for the long forms, a value.
                    s.insert(s.end(), s.begin(), s.begin() + long(w));
                    const uint8_t command = commands[rng() % sizeof(commands)];
                    s.push_back(command);
                    if (command == 240 || command == 241) {
                        s.insert(s.end(), command == 240 ? 1 : 3, 0);
                        s.push_back(uint8_t(rng() % 50));
                    }
                    for (size_t k = 0; k < w; ++k) s.push_back(uint8_t(rng() % 3));
                } else {
                    // Literal bytes that sometimes form a marker at an odd
                    // offset; none of them makes a long count.
                    const size_t n = 1 + rng() % 40;
                    for (size_t k = 0; k < n; ++k) s.push_back(uint8_t(kind == 1 ? rng() % 2 : 2 + rng() % 238));
                }
            }
            while (!encodableLength(s.size(), c.w)) s.push_back(uint8_t(rng()));
            std::vector<std::string> expectedLog;
            const ByteArray expected = model::decode(s, c.w, expectedLog);
            LogCapture log;
            const ByteArray got = c.decode(s);
            if (got != expected) {
                size_t k = 0;
                while (k < got.size() && k < expected.size() && got[k] == expected[k]) ++k;
                std::string hex;
                for (uint8_t b : s) hex += bytetohex(b) + " ";
                FAIL() << "width " << w << " trial " << trial << " sizes " << got.size() << " " << expected.size()
                       << " first difference " << k << " stream " << hex;
            }
            ASSERT_EQ(log.lines(), expectedLog) << "width " << w << ", trial " << trial;
        }
    }
}

// Streams of lengths the encoder passes through, long enough for the
// decoder's vector scans: each decodes exactly when it is an encoder output
// (encode(decode(s)) == s, by the plain model), with the model's log lines,
// and comes back unchanged and silent otherwise. The streams are encoder
// outputs of pictures with runs of every length class, marker candidates 0
// and above (elements of candidate 0, 1 and 2 present or not), every
// candidate present (the marker occurs in the data), and near misses of
// them: a run of four written as literals, a literal continuing a run
// command, another marker than the encoder's, a byte more or less, a byte
// changed.
TEST(Rle, FormCheckOfLongStreamsMatchesPlainModel)
{
    std::mt19937 rng(4242);
    const size_t runLengths[] = {1, 1, 1, 2, 3, 4, 5, 17, 239, 240, 241, 1000};
    size_t checked = 0, decoded = 0;
    for (const auto& c : widths()) {
        if (c.w == 1) continue;  // every 8-bit stream of four bytes or more is decoded
        const size_t w = size_t(c.w);
        auto elementOf = [&](uint32_t cand) {
            ByteArray e(w);
            for (auto& b : e) b = uint8_t(rng());
            if (w == 4) {
                e[1] = uint8_t(cand >> 8);
                e[2] = uint8_t(cand);
            } else {
                e[0] = uint8_t(cand >> 8);
                e[1] = uint8_t(cand);
            }
            return e;
        };
        for (int trial = 0; trial < 40; ++trial) {
            const int kind = trial < 39 ? trial % 3 : 3;  // the last one with every candidate
            ByteArray x;
            if (kind == 3) {
                // Every candidate once, so that the marker occurs in the data.
                for (uint32_t v = 0; v < 65536; ++v) {
                    const ByteArray e = elementOf(v);
                    x.insert(x.end(), e.begin(), e.end());
                }
            }
            const size_t elements = (trial % 5 == 0) ? 60 + rng() % 60 : 500 + rng() % 6000;
            while (x.size() < elements * w) {
                // kind 0: candidates from 1 up (marker candidate 0); 1: some
                // of candidates 0, 1 and 2 present; 2: a few values only.
                uint32_t cand = 1 + rng() % 4000;
                if (kind == 1 && rng() % 8 == 0) cand = rng() % 3;
                if (kind == 2) cand = 1 + rng() % 3;
                const ByteArray e = elementOf(cand);
                const size_t run = runLengths[rng() % (sizeof(runLengths) / sizeof(runLengths[0]))];
                for (size_t k = 0; k < run; ++k) x.insert(x.end(), e.begin(), e.end());
            }
            std::vector<std::string> ignored;
            const ByteArray s = model::encode(x, c.w, ignored);
            std::vector<ByteArray> streams = {s, cat({s, {7}}), ByteArray(s.begin(), s.end() - 1)};
            ByteArray changed = s;
            changed[w + rng() % (s.size() - w)] ^= uint8_t(1 + rng() % 255);
            streams.push_back(changed);
            // Another marker: the encoder's candidate plus one, or one that
            // occurs in the data.
            const uint32_t chosen = uint32_t(model::candidate(model::element(s, 0, c.w)));
            streams.push_back(model::encode(x, c.w, ignored, (chosen + 1) % 65536));
            streams.push_back(model::encode(x, c.w, ignored, model::candidate(model::element(x, 0, c.w))));
            // Runs of four as literals, and run commands with one more
            // element of their value as a literal after or before them.
            for (size_t i = w; i + 2 * w + 1 <= s.size(); ++i) {
                if (std::equal(s.begin(), s.begin() + long(w), s.begin() + long(i)) && s[i + w] >= 4 &&
                    s[i + w] <= 238) {
                    const ByteArray v(s.begin() + long(i + w + 1), s.begin() + long(i + 2 * w + 1));
                    if (s[i + w] == 4) {
                        streams.push_back(cat({ByteArray(s.begin(), s.begin() + long(i)), repeat(v, 4),
                                               ByteArray(s.begin() + long(i + 2 * w + 1), s.end())}));
                    } else {
                        ByteArray t = s;
                        t[i + w] = uint8_t(s[i + w] - 1);
                        t.insert(t.begin() + long(i + 2 * w + 1), v.begin(), v.end());
                        streams.push_back(t);
                        t = s;
                        t[i + w] = uint8_t(s[i + w] - 1);
                        t.insert(t.begin() + long(i), v.begin(), v.end());
                        streams.push_back(t);
                    }
                }
            }
            for (const ByteArray& t : streams) {
                if (encodableLength(t.size(), c.w)) continue;
                std::vector<std::string> expectedLog, encodeLog;
                ByteArray expected = model::decode(t, c.w, expectedLog);
                const bool isOutput =
                    encodableLength(expected.size(), c.w) && model::encode(expected, c.w, encodeLog) == t;
                if (!isOutput) {
                    expected = t;
                    expectedLog.clear();
                }
                LogCapture log;
                ASSERT_EQ(c.decode(t), expected) << "width " << w << ", trial " << trial << ", length " << t.size();
                ASSERT_EQ(log.lines(), expectedLog) << "width " << w << ", trial " << trial;
                ++checked;
                decoded += isOutput ? 1 : 0;
            }
        }
    }
    // Both outcomes occur often.
    EXPECT_GT(decoded, 40u);
    EXPECT_GT(checked - decoded, 200u);
}

// A long stretch of literals is searched for the marker in pieces (windows
// of 16 KiB), and the pieces must not change what is decoded or whether a
// stream of a length the encoder passes through counts as its output: three
// equal literal elements in a row are the encoder's output, four are not,
// wherever they fall against a piece's end. The stream is the marker and
// one stretch of literals, then a run command or not, so that lengths of
// both kinds occur; the equal elements are put at every offset near the
// ends of the first pieces and at offsets spread over the rest.
TEST(Rle, LongLiteralStretchesInPieces)
{
    for (const auto& c : widths()) {
        const size_t w = size_t(c.w);
        const size_t elements = 3 * 16384 / w + 100;
        // Neighbours always differ and no byte is 0, so the marker is the
        // element of candidate 0 and every element is a literal.
        ByteArray x;
        for (size_t e = 0; e < elements; ++e) {
            for (size_t k = 0; k < w; ++k) x.push_back(uint8_t(1 + (e * 5 + k * 11 + e / 7) % 200));
        }
        LogCapture log;
        const ByteArray encoded = c.encode(x);
        ASSERT_EQ(encoded.size(), x.size() + w);
        const ByteArray marker(encoded.begin(), encoded.begin() + long(w));
        ASSERT_EQ(ByteArray(encoded.begin() + long(w), encoded.end()), x);
        log.clear();  // the encoder's count line
        std::vector<size_t> starts;
        for (size_t e = 0; e + 4 < elements; e += 97) starts.push_back(e);
        for (size_t piece = 1; piece <= 2; ++piece) {
            const size_t end = piece * (16384 / w);  // first element of the next piece
            for (size_t e = end - 6; e <= end + 2; ++e) starts.push_back(e);
        }
        const ByteArray v = {0xF0, 0xF1, 0xF2, 0xF3};  // unlike every element of x
        for (size_t n : {3u, 4u}) {
            for (size_t at : starts) {
                ByteArray y = x;
                for (size_t e = at; e < at + n; ++e) std::copy(v.begin(), v.begin() + long(w), y.begin() + long(e * w));
                // Then, or not, a run of five elements u (unlike x and v): its command makes
                // a length the encoder passes through (for 16 to 32 bits).
                const ByteArray u(w, 0xE7);
                for (bool withRun : {false, true}) {
                    const ByteArray t = withRun ? cat({marker, y, marker, {5}, u}) : cat({marker, y});
                    const ByteArray decoded = withRun ? cat({y, repeat(u, 5)}) : y;
                    const bool canonical = n == 3;
                    const ByteArray expected = encodableLength(t.size(), c.w) || canonical ? decoded : t;
                    ASSERT_EQ(c.decode(t), expected)
                        << "width " << w << ", " << n << " equal at element " << at << (withRun ? ", then a run" : "");
                }
            }
        }
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(Rle, EncoderFixtures)
{
    ByteArray all256;
    for (int v = 0; v < 256; ++v) all256.push_back(uint8_t(v));
    ByteArray all256Encoded = {0, 0, 1};
    for (int v = 1; v < 256; ++v) all256Encoded.push_back(uint8_t(v));

    struct Case {
        const char* name;
        int w;
        ByteArray in;
        ByteArray out;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {"three bytes pass", 1, {1, 2, 3}, {1, 2, 3}, {}},
        {"nine bytes pass 16", 2, ByteArray(9, 7), ByteArray(9, 7), {}},
        {"empty 24", 3, {}, {}, {"binary24torle: Size 0 bytes."}},
        {"eleven bytes 24", 3, ByteArray(11, 1), ByteArray(11, 1), {"binary24torle: Size 11 bytes."}},
        {"odd 32", 4, ByteArray(18, 1), ByteArray(18, 1), {}},
        {"run of five", 1, {7, 7, 7, 7, 7}, {0, 0, 5, 7}, {}},
        {"short runs literal", 1, {1, 2, 2, 3}, {0, 1, 2, 2, 3}, {}},
        {"marker of value 0 avoided", 1, {0, 0, 0, 0}, {1, 1, 4, 0}, {}},
        {"all bytes", 1, all256, all256Encoded, {}},
        {"run of 239", 1, ByteArray(239, 9), {0, 0, 239, 9}, {}},
        {"run of 240", 1, ByteArray(240, 9), {0, 0, 240, 0, 240, 9}, {}},
        {"run of 65535", 1, ByteArray(65535, 9), {0, 0, 240, 255, 255, 9}, {}},
        {"run of 65536", 1, ByteArray(65536, 9), {0, 0, 241, 0, 1, 0, 0, 9}, {}},
        {"sixteen FF 32",
         4,
         ByteArray(16, 0xFF),
         {0x55, 0x00, 0x00, 0x55, 0x55, 0x00, 0x00, 0x55, 0x04, 0xFF, 0xFF, 0xFF, 0xFF},
         {"binary32torle: 0 elements found: $0."}},
        {"run 16", 2, repeat({0, 0}, 5), {0, 1, 0, 1, 5, 0, 0}, {"binary16torle: 0 elements found: 1."}},
        {"literals 16",
         2,
         {0, 1, 0, 2, 0, 3, 0, 4},
         {0, 0, 0, 1, 0, 2, 0, 3, 0, 4},
         {"binary16torle: 0 elements found: 0."}},
        {"run 24",
         3,
         repeat({0, 0, 9}, 4),
         {0, 1, 0x55, 0, 1, 0x55, 4, 0, 0, 9},
         {"binary24torle: Size 12 bytes.", "binary24torle: 0 elements found: $0001."}},
        {"two runs 32",
         4,
         cat({repeat({1, 0, 0, 1}, 300), repeat({2, 0, 1, 2}, 4)}),
         {0x55, 0, 2, 0x55, 0x55, 0, 2, 0x55, 240, 1, 44, 1, 0, 0, 1, 0x55, 0, 2, 0x55, 4, 2, 0, 1, 2},
         {"binary32torle: 0 elements found: $2."}},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(widths()[size_t(c.w - 1)].encode(c.in), c.out) << c.name;
        EXPECT_EQ(log.lines(), c.log) << c.name;
    }
}

// Inputs in which every counted candidate occurs, so that the marker
// element itself occurs and is written as a short marker command.
TEST(Rle, MarkerElementInDataIsEncodedAsCommand)
{
    {
        // 16 bit: every value once, 0 twice: the marker is 1 (count 1).
        ByteArray in = {0, 0};
        for (uint32_t v = 0; v < 65536; ++v) in.insert(in.end(), {uint8_t(v >> 8), uint8_t(v)});
        LogCapture log;
        const ByteArray out = binary16torle(in);
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"binary16torle: 1 elements found: 1.",
                                                         "binary16torle: 1 elements appended."}));
        ASSERT_GE(out.size(), 9u);
        EXPECT_EQ(ByteArray(out.begin(), out.begin() + 9), (ByteArray{0, 1, 0, 0, 0, 0, 0, 1, 1}));
        EXPECT_EQ(out.size(), in.size() + 3);
        EXPECT_EQ(rletobinary16(out), in);
    }
    {
        // 24 bit: every first-two-byte value p once with third byte 0x55,
        // and the marker element 00 00 55 three times in a row.
        ByteArray in = {0, 0, 0x55, 0, 0, 0x55};
        for (uint32_t v = 0; v < 65536; ++v) in.insert(in.end(), {uint8_t(v >> 8), uint8_t(v), 0x55});
        LogCapture log;
        const ByteArray out = binary24torle(in);
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], "binary24torle: Size " + std::to_string(in.size()) + " bytes.");
        EXPECT_EQ(lines[1], "binary24torle: 1 elements found: $0001.");
        EXPECT_EQ(lines[2], "binary24torle: 1 elements appended.");
        EXPECT_EQ(rletobinary24(out), in);
    }
    {
        // 32 bit: marker 55 00 00 55 occurring as runs of 1, 2 and 3.
        // Every other candidate occurs seven times, the marker's six times.
        ByteArray in;
        for (uint32_t v = 0; v < 65536; ++v) in.insert(in.end(), {0x55, uint8_t(v >> 8), uint8_t(v), 0x55});
        for (int n : {2, 3}) {
            for (int block = 0; block < 3; ++block) {
                for (uint32_t v = 1; v < 65536; ++v) in.insert(in.end(), {0x55, uint8_t(v >> 8), uint8_t(v), 0x55});
            }
            in.insert(in.end(), {1, 1, 1, 1});
            for (int k = 0; k < n; ++k) in.insert(in.end(), {0x55, 0, 0, 0x55});
        }
        LogCapture log;
        const ByteArray out = binary32torle(in);
        EXPECT_EQ(log.lines(), (std::vector<std::string>{
                                   "binary32torle: 6 elements found: $0.", "binary32torle: 1 elements appended.",
                                   "binary32torle: 2 elements appended.", "binary32torle: 3 elements appended."}));
        log.clear();
        EXPECT_EQ(rletobinary32(out), in);
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"rletobinary32: Appending 1 elements.",
                                                         "rletobinary32: Appending 2 elements.",
                                                         "rletobinary32: Appending 3 elements."}));
    }
}

TEST(Rle, DecoderFixtures)
{
    struct Case {
        const char* name;
        int w;
        ByteArray in;
        ByteArray out;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {"run", 1, {0, 0, 5, 7}, {7, 7, 7, 7, 7}, {}},
        {"illegal", 1, {0, 0, 245, 1}, {1}, {"rletobinary8: Illegal command ($F5)"}},
        {"zero", 1, {9, 9, 0, 2}, {2}, {"rletobinary8: Repeat count cannot be zero."}},
        {"marker run", 1, {0, 0, 2, 5}, {0, 0, 5}, {"rletobinary8: Appending 2 elements."}},
        {"long count", 1, {0, 0, 241, 0, 0, 0, 5, 7}, {7, 7, 7, 7, 7}, {"rletobinary8: Decode LongInt count"}},
        {"zero long count", 1, {0, 0, 241, 0, 0, 0, 0, 7, 3}, {3}, {"rletobinary8: Decode LongInt count"}},
        {"zero 240 count", 1, {0, 0, 240, 0, 0, 7, 3}, {3}, {}},
        {"long count 16",
         2,
         {0, 0, 0, 0, 241, 0, 0, 0, 2, 1, 2, 0, 0, 0},
         {1, 2, 1, 2},
         {"rletobinary16: Decode LongInt count.", "rletobinary16: Repeat count cannot be zero."}},
        {"zero 24 with neighbourhood",
         3,
         {0x10, 0x20, 0x55, 1, 2, 3, 4, 5, 6, 0x10, 0x20, 0x55, 0, 0x10, 0x20, 0x55, 0xF1, 0, 0, 0, 2, 7, 8, 9},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 7, 8, 9},
         {"rletobinary24: Repeat count cannot be zero.", "rletobinary24: 05 0610 20 55", "rletobinary24: 00",
          "rletobinary24: 10 2055 F1 00", "rletobinary24: Decode LongInt count."}},
        {"zero 24 at the end",
         3,
         {0x10, 0x20, 0x55, 0x10, 0x20, 0x55, 0, 0x10, 0x20, 0x55, 0, 0xAB},
         {},
         {"rletobinary24: Repeat count cannot be zero.", "rletobinary24: 20 5510 20 55", "rletobinary24: 00",
          "rletobinary24: 10 2055 00 AB", "rletobinary24: Repeat count cannot be zero.", "rletobinary24: 55 0010 20 55",
          "rletobinary24: 00", "rletobinary24: AB"}},
        {"illegal 32 and 240 form",
         4,
         {0x55, 0, 0, 0x55, 0x55, 0, 0, 0x55, 0xF5, 0x55, 0, 0, 0x55, 240, 0, 240, 1, 2, 3, 4},
         repeat({1, 2, 3, 4}, 240),
         {"rletobinary32: Illegal command ($F5)"}},
        // Commands cut off by the end are dropped without a word, the 241
        // command included; so is a marker without a command byte.
        {"cut 241", 1, {0, 1, 2, 0, 241, 0, 0}, {1, 2}, {}},
        {"cut 241 value", 1, {0, 1, 2, 0, 241, 0, 0, 0, 9}, {1, 2}, {}},
        {"cut counted", 1, {0, 1, 2, 0, 5}, {1, 2}, {}},
        {"cut 240", 2, {0, 0, 1, 1, 2, 2, 0, 0, 240, 1, 0, 3}, {1, 1, 2, 2}, {}},
        {"lone marker", 1, {0, 1, 2, 0}, {1, 2}, {}},
        {"partial element",
         4,
         {9, 9, 9, 9, 9, 9, 9, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3},
         {1, 2, 3, 4, 5, 6, 7, 8},
         {"rletobinary32: Repeat count cannot be zero."}},
        // Lengths the encoder passes through: decoded only when they are
        // exactly an encoder output.
        {"pass 8", 1, {5, 6, 7}, {5, 6, 7}, {}},
        {"no encoder output is this short", 1, {0, 4, 7}, {0, 4, 7}, {}},
        {"not canonical 8", 1, {0, 4, 0}, {0, 4, 0}, {}},  // marker 1 would have been chosen
        {"single element", 2, {0, 1}, {0, 1}, {}},
        {"encoder output 16", 2, {0, 1, 0, 1, 5, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
        {"nine bytes 16", 2, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}},
        {"illegal in short 16", 2, {0, 0, 0, 0, 245}, {0, 0, 0, 0, 245}, {}},
        {"encoder output 32",
         4,
         {0x55, 0, 0, 0x55, 0x55, 0, 0, 0x55, 4, 0xFF, 0xFF, 0xFF, 0xFF},
         ByteArray(16, 0xFF),
         {}},
        {"long count short 32",
         4,
         {0x55, 0, 0, 0x55, 0x55, 0, 0, 0x55, 241, 0, 0, 0, 5, 1, 2, 3, 4},
         {0x55, 0, 0, 0x55, 0x55, 0, 0, 0x55, 241, 0, 0, 0, 5, 1, 2, 3, 4},
         {}},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(widths()[size_t(c.w - 1)].decode(c.in), c.out) << c.name;
        EXPECT_EQ(log.lines(), c.log) << c.name;
    }
}

TEST(Rle, LimitedDecodersStopBeforeAllocating)
{
    // Four gigabyte-sized claims with a small limit return at once.
    for (const auto& c : widths()) {
        const size_t w = size_t(c.w);
        ByteArray marker(w, 0);
        ByteArray stream = marker;
        for (int k = 0; k < 4; ++k) {
            stream.insert(stream.end(), marker.begin(), marker.end());
            stream.insert(stream.end(), {241, 0xFF, 0xFF, 0xFF, 0xFF});
            stream.insert(stream.end(), w, 7);
        }
        while (!encodableLength(stream.size(), c.w)) stream.push_back(1);  // literal padding
        bool overflow = false;
        LogCapture log;
        const ByteArray out = c.limited(stream, 1 << 20, &overflow);
        EXPECT_TRUE(overflow) << w;
        EXPECT_TRUE(out.empty()) << w;
        ASSERT_EQ(log.lines().size(), 1u) << w;  // the long-count line of the first command, nothing else
        EXPECT_NE(log.lines()[0].find("Decode LongInt count"), std::string::npos);
    }
    // The plain decoders have a fixed ceiling and say so.
    {
        ByteArray stream = {0, 0, 241, 0xFF, 0xFF, 0xFF, 0xFF, 7};
        LogCapture log;
        EXPECT_TRUE(rletobinary8(stream).empty());
        EXPECT_EQ(log.lines(),
                  (std::vector<std::string>{"rletobinary8: Decode LongInt count", "rletobinary8: Output too large."}));
    }
    // What fits before the limit is kept.
    {
        bool overflow = false;
        EXPECT_EQ(rletobinary8limited({0, 1, 2, 0, 5, 9}, 4, &overflow), (ByteArray{1, 2}));
        EXPECT_TRUE(overflow);
        EXPECT_EQ(rletobinary8limited({0, 1, 2, 0, 5, 9}, 7, &overflow), (ByteArray{1, 2, 9, 9, 9, 9, 9}));
        EXPECT_FALSE(overflow);
        EXPECT_EQ(rletobinary16limited({0, 0, 1, 2, 3, 4, 5, 6}, 4, &overflow), (ByteArray{1, 2, 3, 4}));
        EXPECT_TRUE(overflow);
        // A run that decodes to more bytes than the stream holds, then
        // literals that cross the limit: the run and the literals that fit.
        ByteArray nines(10, 9);
        nines.insert(nines.end(), {1, 2});
        EXPECT_EQ(rletobinary8limited({0, 0, 10, 9, 1, 2, 3, 4, 5}, 12, &overflow), nines);
        EXPECT_TRUE(overflow);
        nines.insert(nines.end(), {3, 4, 5});
        EXPECT_EQ(rletobinary8limited({0, 0, 10, 9, 1, 2, 3, 4, 5}, 15, &overflow), nines);
        EXPECT_FALSE(overflow);
        // A pass-through input longer than the limit.
        EXPECT_TRUE(rletobinary8limited({5, 6, 7}, 2, &overflow).empty());
        EXPECT_TRUE(overflow);
        EXPECT_EQ(rletobinary8limited({5, 6, 7}, 3, nullptr), (ByteArray{5, 6, 7}));
    }
}

// Every byte string up to a small length over an alphabet of the bytes
// that matter (markers, command bytes, 0x55), as encoder input and as
// decoder input.
TEST(Rle, ExhaustiveShortInputs)
{
    struct Plan {
        int w;
        std::vector<uint8_t> alphabet;
        size_t maxLength;
    };
    const std::vector<Plan> plans = {
        // Lengths up to the shortest encoder output (3w + 1) and a little beyond.
        {1, {0, 1, 2, 4, 7, 240, 241, 255}, 5},
        {2, {0, 1, 4, 240, 241}, 7},
        {3, {0, 4, 0x55}, 10},
        {4, {0, 4, 0x55}, 11},
    };
    LogCapture log;  // the decoders report the hostile ones
    for (const auto& plan : plans) {
        const Width& c = widths()[size_t(plan.w - 1)];
        const size_t a = plan.alphabet.size();
        for (size_t len = 0; len <= plan.maxLength; ++len) {
            size_t total = 1;
            for (size_t k = 0; k < len; ++k) total *= a;
            ByteArray x(len);
            for (size_t n = 0; n < total; ++n) {
                size_t r = n;
                for (size_t k = 0; k < len; ++k, r /= a) x[k] = plan.alphabet[r % a];
                expectReversible(c, x);
                if (!encodableLength(len, c.w)) {
                    // As a stream: given back unless it is an encoder output.
                    const ByteArray d = c.decode(x);
                    if (d != x) {
                        ASSERT_EQ(c.encode(d), x) << "width " << c.w << ", length " << len;
                    }
                }
            }
            log.clear();
        }
    }
}

TEST(Rle, RoundTripsOfRandomData)
{
    std::mt19937 rng(20260101);
    LogCapture log;
    for (const auto& c : widths()) {
        const size_t w = size_t(c.w);
        for (size_t elements = 0; elements <= 300; ++elements) {
            for (int kind = 0; kind < 4; ++kind) {
                ByteArray x;
                if (kind == 0) {
                    // Noise.
                    for (size_t i = 0; i < elements * w; ++i) x.push_back(uint8_t(rng()));
                } else if (kind == 1) {
                    // Runs of every length over few values, 0x55 among them.
                    const uint8_t values[] = {0, 0x55, 7, 255};
                    while (x.size() < elements * w) {
                        ByteArray e(w);
                        for (auto& b : e) b = values[rng() % 4];
                        const size_t run = 1 + rng() % (rng() % 4 == 0 ? 300 : 6);
                        for (size_t k = 0; k < run && x.size() < elements * w; ++k)
                            x.insert(x.end(), e.begin(), e.end());
                    }
                } else if (kind == 2) {
                    // Bytes of a few values and a ragged end.
                    for (size_t i = 0; i < elements * w + rng() % w; ++i) x.push_back(uint8_t(rng() % 3));
                } else {
                    // Command-like bytes.
                    const uint8_t values[] = {0, 1, 3, 4, 239, 240, 241, 242, 0x55};
                    for (size_t i = 0; i < elements * w + rng() % 3; ++i) x.push_back(values[rng() % 9]);
                }
                expectReversible(c, x);
            }
            log.clear();
        }
        // Long runs in every form, the marker value among them.
        for (size_t run : {239u, 240u, 65535u, 65536u, 70001u}) {
            ByteArray x = repeat(ByteArray(w, 0), run);
            const ByteArray tail = repeat(ByteArray(w, 1), 2);
            x.insert(x.end(), tail.begin(), tail.end());
            expectReversible(c, x);
        }
    }
    // 8 bit with every byte value present, so the marker occurs in runs of 1 to 5.
    for (int trial = 0; trial < 50; ++trial) {
        ByteArray x;
        for (int v = 0; v < 256; ++v) x.push_back(uint8_t(v));
        for (int k = 0; k < 200; ++k) {
            const size_t run = 1 + rng() % 5;
            const uint8_t v = uint8_t(rng() % 4);
            x.insert(x.begin() + long(rng() % x.size()), run, v);
        }
        expectReversible(widths()[0], x);
    }
}

}  // namespace

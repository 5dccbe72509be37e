#include "tools/numbers.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "tools/strings.h"
#include "tools/utf8.h"

namespace {

// The digits of hexdigittable; kept here as well so that formatting works
// even before initkptools has built the table.
constexpr char HexDigits[] = "0123456789ABCDEF";

// Largest pad that the formatters add, as for repeatstring.
constexpr int64_t MaxPad = 32767;

// Inserts "." before every digit (except the first) from which the number of
// digits to the end is a multiple of three: 1234567 gives 1.234.567.
std::string grouped(const std::string& digits)
{
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back('.');
        out.push_back(digits[i]);
    }
    return out;
}

// padchar repeated count times, following the rules of the formatters: no
// pad for a negative padchar or a count outside 1..32767, U+0000 for a
// padchar that is no scalar value.
std::string padding(int64_t padchar, int64_t count)
{
    if (padchar < 0 || count < 1 || count > MaxPad) return "";
    std::string one;
    utf8::append(one, padchar);
    return repeatstring(one, count);
}

// The characters of a pure ASCII result are its bytes; only the pad may
// hold multi-byte characters, and it is counted before it is added.
std::string padded(int64_t padchar, int64_t width, const std::string& body)
{
    auto length = static_cast<int64_t>(body.size());
    if (width <= length) return body;
    return padding(padchar, width - length) + body;
}

// Reads the exponent text of a number in exponent form: leading blanks
// skipped, an optional "-" followed by optional blanks, then digits up to
// the first non-digit. The value is held within +-100000, far beyond any
// exponent of a double, so the arithmetic cannot overflow.
int64_t readExponent(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
        while (i < text.size() && text[i] == ' ') ++i;
    }
    int64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (value < 100000) value = value * 10 + (text[i] - '0');
        ++i;
    }
    return negative ? -value : value;
}

}  // namespace

std::string inttostring(int64_t value, int64_t padchar, int64_t width, bool grouping)
{
    // The magnitude as unsigned, so that the smallest int64_t has one too.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    if (grouping) digits = grouped(digits);
    if (value < 0) digits.insert(digits.begin(), '-');
    return padded(padchar, width, digits);
}

std::string doubletostring(double value)
{
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // The shortest round-trip digits in scientific form, e.g. "-1.5e+03",
    // then laid out positionally for moderate values.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    double magnitude = std::fabs(value);
    // Positional form from 1e-4 up to 2^54 (and for zero), where every
    // digit of the shortest form still stands for itself; outside that the
    // exponent form is shorter and keeps only the significant digits.
    bool positional = magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 18014398509481984.0);
    if (positional) {
        size_t e = text.find('e');
        std::string mantissa = text.substr(0, e);
        int64_t exponent = 0;
        if (e != std::string::npos) {
            // to_chars writes the exponent as a sign and digits; from_chars
            // does not take the "+".
            size_t digitsAt = e + 1 < text.size() && text[e + 1] == '+' ? e + 2 : e + 1;
            std::from_chars(text.data() + digitsAt, text.data() + text.size(), exponent);
        }
        std::string sign;
        if (!mantissa.empty() && mantissa[0] == '-') {
            sign = "-";
            mantissa.erase(0, 1);
        }
        std::string digits;
        for (char c : mantissa)
            if (c != '.') digits.push_back(c);
        // The first digit stands before the point at 10^exponent.
        std::string integerPart, fractionPart;
        if (exponent < 0) {
            integerPart = "0";
            fractionPart = std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        } else {
            auto intDigits = static_cast<size_t>(exponent + 1);
            if (digits.size() <= intDigits) {
                integerPart = digits + std::string(intDigits - digits.size(), '0');
            } else {
                integerPart = digits.substr(0, intDigits);
                fractionPart = digits.substr(intDigits);
            }
        }
        if (fractionPart.empty()) fractionPart = "0";
        text = sign + integerPart + "." + fractionPart;
    }
    for (char& c : text)
        if (c == '.') c = ',';
    if (text.size() >= 3 && text.compare(text.size() - 2, 2, ",0") == 0) text.resize(text.size() - 2);
    return text;
}

std::string realtostring(int64_t padchar, int64_t width, int64_t decimals, bool grouping, double value)
{
    std::string s = doubletostring(value);
    if (!s.empty() && static_cast<unsigned char>(s[0]) >= 64) return s;

    std::string mantissa = s;
    int64_t exponent = 0;
    size_t e = s.find('e');
    if (e != std::string::npos) {
        mantissa = s.substr(0, e);
        std::string_view rest = std::string_view(s).substr(e + 1);
        if (!rest.empty() && rest[0] == '+') rest.remove_prefix(1);
        exponent = readExponent(rest);
    }

    std::string sign;
    if (!mantissa.empty() && mantissa[0] == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    std::string integerDigits = mantissa;
    std::string fractionDigits;
    size_t comma = mantissa.find(',');
    if (comma != std::string::npos) {
        integerDigits = mantissa.substr(0, comma);
        fractionDigits = mantissa.substr(comma + 1);
    }

    // Move the decimal comma by the exponent. The exponent of a double is
    // within -324..308, so the zeros added here stay few.
    if (exponent < 0) {
        fractionDigits = std::string(static_cast<size_t>(-exponent - 1), '0') + integerDigits + fractionDigits;
        integerDigits = "0";
    } else if (exponent > 0) {
        std::string all = integerDigits + fractionDigits;
        auto split = static_cast<size_t>(exponent + 1);
        if (all.size() > split) {
            integerDigits = all.substr(0, split);
            fractionDigits = all.substr(split);
        } else {
            integerDigits = all + std::string(split - all.size(), '0');
            fractionDigits.clear();
        }
    }

    if (grouping) integerDigits = grouped(integerDigits);
    std::string body = sign + integerDigits;
    std::string result = padded(padchar, width, body);

    // |decimals| as unsigned, so that the smallest int64_t has one too.
    uint64_t places = decimals < 0 ? 0 - static_cast<uint64_t>(decimals) : static_cast<uint64_t>(decimals);
    std::string fraction;
    if (places > 0) {
        if (fractionDigits.size() >= places) {
            fraction = fractionDigits.substr(0, static_cast<size_t>(places));
        } else {
            // The zeros up to |decimals| digits are a pad like any other:
            // a fill of more than 32767 zeros is left out rather than
            // allocated.
            uint64_t missing = places - fractionDigits.size();
            fraction = fractionDigits;
            if (missing <= static_cast<uint64_t>(MaxPad)) fraction.append(static_cast<size_t>(missing), '0');
        }
        if (decimals < 0) {
            size_t keep = fraction.find_last_not_of('0');
            fraction.resize(keep == std::string::npos ? 0 : keep + 1);
        }
    }
    if (!fraction.empty()) result += "," + fraction;
    return result;
}

std::string bytetohex(int64_t value)
{
    auto v = static_cast<uint8_t>(static_cast<uint64_t>(value) & 0xFF);
    return std::string{HexDigits[v >> 4], HexDigits[v & 0x0F]};
}

namespace {
ByteArray hexBinary(uint64_t value, int digits)
{
    ByteArray out(static_cast<size_t>(digits));
    for (int i = digits - 1; i >= 0; --i) {
        out[static_cast<size_t>(i)] = static_cast<uint8_t>(HexDigits[value & 0x0F]);
        value >>= 4;
    }
    return out;
}
}  // namespace

ByteArray uint16tohexbinary(int64_t value) { return hexBinary(static_cast<uint64_t>(value) & 0xFFFF, 4); }

ByteArray uint32tohexbinary(int64_t value) { return hexBinary(static_cast<uint64_t>(value) & 0xFFFFFFFFu, 8); }

std::string uint32tohex(int64_t value) { return stringof(uint32tohexbinary(value)); }

std::string rulerstring(int64_t length, bool fullnumbers, bool margins)
{
    static constexpr std::string_view Cell = "....!....";
    std::string ruler;
    // Integer division truncates toward zero, so lengths from -9 to 9 give
    // one decade and lengths below -9 none.
    int64_t decades = length / 10 + 1;
    if (decades > 0) ruler.reserve(static_cast<size_t>(decades) * 10);
    for (int64_t k = 1; k <= decades; ++k) {
        std::string number = std::to_string(k);
        if (fullnumbers && k > 9) {
            size_t keep = number.size() < 10 ? 10 - number.size() : 0;
            ruler.append(Cell.substr(0, keep));
            ruler.append(number);
        } else {
            ruler.append(Cell);
            ruler.push_back(number.back());
        }
    }
    if (!margins) {
        if (length < 1) return "";
        return ruler.substr(0, static_cast<size_t>(length));
    }
    std::string inner = midstring(ruler, 2, length < 2 ? 0 : length - 2);
    // A decade number reaching into the last column would be cut by the
    // "R"; its remaining digit is replaced by a dot.
    if (length % 10 == 0 && !inner.empty() && static_cast<unsigned char>(inner.back()) >= '0') inner.back() = '.';
    return "L" + inner + "R";
}

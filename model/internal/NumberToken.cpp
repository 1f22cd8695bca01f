#include "NumberToken.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <system_error>

namespace stlmesh {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// White space as the C library skips it before a number ("C" locale).
bool isLeadingSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isExactlyZeroRule(const char* first, const char* last) {
    const size_t length = size_t(last - first);
    return (length == 1 && first[0] == '0') || (length == 2 && first[0] == '-' && first[1] == '0');
}

// Adds the exponent at first, if there is one, and returns its end; an 'e'
// without digits is no exponent. A huge exponent is kept huge, not wrapped.
const char* readExponent(const char* first, const char* last, int& exponent) {
    if (first == last || (*first != 'e' && *first != 'E')) return first;
    const char* p = first + 1;
    const bool negative = p != last && *p == '-';
    if (p != last && (*p == '-' || *p == '+')) ++p;
    if (p == last || !isDigit(*p)) return first;
    int power = 0;
    for (; p != last && isDigit(*p); ++p) power = std::min(10 * power + (*p - '0'), 1 << 20);
    exponent += negative ? -power : power;
    return p;
}

// Exporters write numbers of at most 15 digits with small exponents
// ("1.299589e+01"). Then the digits as an integer and the power of ten are
// both exact doubles, and one multiplication or division by the power,
// rounded once, is the correctly rounded value: the same double fast_float
// gives, at 13 against 36 ns a token of %e output (measured on 1M tokens).
// Anything longer or further out returns nullptr, for fast_float to read.
// Reads the same characters fast_float would: digits, a point, digits, and
// an exponent only where a digit follows its 'e' and sign.
const char* convertShortDecimal(const char* first, const char* last, double& value) {
    static constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr int kMostDigits = 15;
    constexpr int kMostPower = 22;
    uint64_t mantissa = 0;     // wraps past kMostDigits, when it is not used
    ptrdiff_t digitCount = 0;  // a token may hold billions of digits
    int exponent = 0;
    const char* p = first;
    for (; p != last && isDigit(*p); ++p, ++digitCount)
        mantissa = 10 * mantissa + uint64_t(*p - '0');
    if (p != last && *p == '.') {
        const char* fraction = ++p;
        for (; p != last && isDigit(*p); ++p) mantissa = 10 * mantissa + uint64_t(*p - '0');
        if (p - fraction > kMostDigits) return nullptr;
        digitCount += p - fraction;
        exponent = -int(p - fraction);
    }
    if (digitCount == 0 || digitCount > kMostDigits) return nullptr;
    p = readExponent(p, last, exponent);
    if (exponent < -kMostPower || exponent > kMostPower) return nullptr;
    const double digits = double(mantissa);
    value =
        exponent < 0 ? digits / kExactPowersOfTen[-exponent] : digits * kExactPowersOfTen[exponent];
    return p;
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The end of a hexadecimal float's text after its "0x": digits, a point and
// digits (at least one digit in all), then "p", a sign and decimal digits
// where those digits are there. nullptr when there is no digit.
const char* hexFloatEnd(const char* first, const char* last, bool& exponentNegative) {
    const char* p = first;
    bool anyDigit = false;
    for (; p != last && isHexDigit(*p); ++p) anyDigit = true;
    if (p != last && *p == '.') {
        for (++p; p != last && isHexDigit(*p); ++p) anyDigit = true;
    }
    if (!anyDigit) return nullptr;
    if (p == last || (*p != 'p' && *p != 'P')) return p;
    const char* exponent = p + 1;
    exponentNegative = exponent != last && *exponent == '-';
    if (exponent != last && (*exponent == '-' || *exponent == '+')) ++exponent;
    if (exponent == last || !isDigit(*exponent)) return p;
    while (exponent != last && isDigit(*exponent)) ++exponent;
    return exponent;
}

}  // namespace

float NumberToken::toFloat(const char* first, const char* last) {
    if (isExactlyZeroRule(first, last)) return 0.0f;
    double value;
    if (convertDecimal(first, last, value)) return float(value);
    return convertOtherForms(first, last);
}

const char* NumberToken::readDecimal(const char* first, const char* last, float& value) {
    double converted;
    const char* end = convertDecimal(first, last, converted);
    if (end == nullptr) return nullptr;
    value = isExactlyZeroRule(first, end) ? 0.0f : float(converted);
    return end;
}

// fast_float reads decimals as the C library does (correctly rounded), at
// any length and exponent. What it reads otherwise is left to
// convertOtherForms: leading white space and '+', which it refuses; hex
// floats, where it would stop at the 'x'; "inf" and "nan". Returns the end of
// the number read, or nullptr.
const char* NumberToken::convertDecimal(const char* first, const char* last, double& value) {
    const bool negative = first < last && *first == '-';
    const char* digits = negative ? first + 1 : first;
    if (digits == last || !(isDigit(*digits) || *digits == '.')) return nullptr;
    if (last - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        return nullptr;
    if (const char* end = convertShortDecimal(digits, last, value)) {
        if (negative) value = -value;
        return end;
    }
    const fast_float::from_chars_result result = fast_float::from_chars(first, last, value);
    return result.ec == std::errc() ? result.ptr : nullptr;
}

// The forms fast_float leaves, read as the C library reads them in the "C"
// locale, whatever locale the program has set: white space, then a sign
// ('+' too), then a hexadecimal float (std::from_chars, correctly rounded
// as strtod is), or a decimal, "inf", "infinity", "nan" or "nan(...)"
// (fast_float). Where nothing converts, +0.
float NumberToken::convertOtherForms(const char* first, const char* last) {
    const char* p = first;
    while (p < last && isLeadingSpace(*p)) ++p;
    const bool negative = p < last && *p == '-';
    if (p < last && (*p == '-' || *p == '+')) ++p;
    double value = 0.0;
    const bool converted =
        convertHex(p, last, value) || (p < last && *p != '+' && *p != '-' &&
                                       fast_float::from_chars(p, last, value).ec == std::errc());
    if (!converted) return 0.0f;
    return float(negative ? -value : value);
}

// "0x" and a hexadecimal significand (digits, a point, digits, at least one
// digit), with an optional binary exponent; returns nullptr for anything
// else, such as "0x" alone, which strtod reads as the 0 before the 'x'. The
// text is measured here, as strtod reads it (an exponent without digits, as
// in "p+-8", is no exponent), and only that text is given to from_chars.
const char* NumberToken::convertHex(const char* first, const char* last, double& value) {
    if (last - first < 3 || first[0] != '0' || (first[1] != 'x' && first[1] != 'X')) return nullptr;
    const char* const significand = first + 2;
    bool exponentNegative = false;
    const char* const end = hexFloatEnd(significand, last, exponentNegative);
    if (end == nullptr) return nullptr;
    const std::from_chars_result result =
        std::from_chars(significand, end, value, std::chars_format::hex);
    if (result.ec == std::errc::result_out_of_range) {
        value = exponentNegative ? 0.0 : HUGE_VAL;
    } else if (result.ec != std::errc() || result.ptr != end) {
        return nullptr;
    }
    return end;
}

}  // namespace stlmesh

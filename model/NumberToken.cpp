#include "NumberToken.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Every power of ten up to 1e22 is a double exactly; beyond that it is not.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kLargestExactPower = 22;
// Integers up to 2^53 are doubles exactly.
constexpr uint64_t kLargestExactMantissa = uint64_t(1) << 53;
// 19 decimal digits always fit in 64 bits.
constexpr int kMostMantissaDigits = 19;
// Far beyond any exponent that can change the outcome of the direct path.
constexpr int kExponentCeiling = 100000;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// White space as the C library skips it before a number ("C" locale).
bool isLeadingSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Characters that can occur in what the C library reads as a number after
// the leading white space: signs, digits, the point, exponent and hex
// letters, "inf"/"nan" and the text of "nan(...)". The library stops at the
// first character outside this set, so copying the run of them loses nothing.
bool mayBelongToNumber(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '+' ||
           c == '-' || c == '(' || c == ')' || c == '_';
}

bool isExactlyZeroRule(const char* first, const char* last) {
    const size_t length = size_t(last - first);
    return (length == 1 && first[0] == '0') || (length == 2 && first[0] == '-' && first[1] == '0');
}

// An exponent's digits, saturating far above any exponent that matters.
int readExponentDigits(const char* p, const char* last) {
    int exponent = 0;
    for (; p < last && isDigit(*p); ++p) {
        if (exponent < kExponentCeiling) exponent = exponent * 10 + (*p - '0');
    }
    return exponent;
}

}  // namespace

float NumberToken::toFloat(const char* first, const char* last) {
    if (isExactlyZeroRule(first, last)) return 0.0f;
    double value;
    if (convertPlainDecimal(first, last, value)) return float(value);
    return convertWithLibrary(first, last);
}

// Clinger's fast path: an exact mantissa times or divided by an exact power
// of ten is one correctly rounded operation, so it equals the correctly
// rounded double the C library gives. Returns false for anything else.
bool NumberToken::convertPlainDecimal(const char* first, const char* last, double& value) {
    const char* p = first;
    while (p < last && isLeadingSpace(*p)) ++p;
    bool negative = false;
    if (p < last && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return false;

    uint64_t mantissa = 0;
    int mantissaDigits = 0;
    int exponent = 0;
    bool sawDigit = false;
    auto takeDigit = [&](char c) {
        sawDigit = true;
        if (mantissa == 0 && c == '0') return true;  // a leading zero is not significant
        if (mantissaDigits == kMostMantissaDigits) return false;
        mantissa = mantissa * 10 + uint64_t(c - '0');
        ++mantissaDigits;
        return true;
    };
    for (; p < last && isDigit(*p); ++p) {
        if (!takeDigit(*p)) return false;
    }
    if (p < last && *p == '.') {
        // Billions of fraction digits would overflow the count: far below
        // any exponent the direct path takes, the library decides.
        for (++p; p < last && isDigit(*p); ++p) {
            if (!takeDigit(*p) || exponent == -kExponentCeiling) return false;
            --exponent;
        }
    }
    if (!sawDigit) return false;

    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (q < last && (*q == '+' || *q == '-')) negativeExponent = *q++ == '-';
        const int written = readExponentDigits(q, last);
        // A saturated exponent no longer says the value: the library decides.
        if (written >= kExponentCeiling) return false;
        exponent += negativeExponent ? -written : written;
    }

    if (mantissa == 0) {
        value = negative ? -0.0 : 0.0;
        return true;
    }
    if (mantissa > kLargestExactMantissa) return false;
    if (exponent < -kLargestExactPower || exponent > kLargestExactPower) return false;
    value = double(mantissa);
    value =
        exponent >= 0 ? value * kExactPowersOfTen[exponent] : value / kExactPowersOfTen[-exponent];
    if (negative) value = -value;
    return true;
}

// The library needs a terminated string; copy only the part of the token it
// could read, so text after the number costs nothing. Short prefixes stay on
// the stack; only an extraordinarily long number allocates.
float NumberToken::convertWithLibrary(const char* first, const char* last) {
    const char* end = first;
    while (end < last && isLeadingSpace(*end)) ++end;
    while (end < last && mayBelongToNumber(*end)) ++end;
    const size_t length = size_t(end - first);

    char onStack[128];
    std::string onHeap;
    char* copy = onStack;
    if (length >= sizeof onStack) {
        onHeap.resize(length);
        copy = &onHeap[0];
    }
    if (length > 0) std::memcpy(copy, first, length);
    copy[length] = '\0';
    // Where nothing converts, atof gives +0; mingw-w64's strtod gives -0
    // after a lone sign, so the result is taken only from a conversion.
    char* converted = nullptr;
    const double value = std::strtod(copy, &converted);
    return converted == copy ? 0.0f : float(value);
}

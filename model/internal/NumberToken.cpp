#include "NumberToken.h"

#include <fast_float/fast_float.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace {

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

}  // namespace

float NumberToken::toFloat(const char* first, const char* last) {
    if (isExactlyZeroRule(first, last)) return 0.0f;
    double value;
    if (convertDecimal(first, last, value)) return float(value);
    return convertWithLibrary(first, last);
}

// fast_float reads decimals as the C library does (correctly rounded), at
// any length and exponent, and as fast as the hand-written exact-product
// conversion it replaced (44 against 45 ns a token of exporters' %e output),
// which had to hand long tokens to the library. What it reads otherwise is
// left to the library: leading white space and '+', which it refuses; hex
// floats, where it would stop at the 'x'; "inf" and "nan", whose payload it
// drops.
bool NumberToken::convertDecimal(const char* first, const char* last, double& value) {
    const char* digits = first < last && *first == '-' ? first + 1 : first;
    if (digits == last || !(isDigit(*digits) || *digits == '.')) return false;
    if (last - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        return false;
    return fast_float::from_chars(first, last, value).ec == std::errc();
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

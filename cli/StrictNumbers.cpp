/*
 * Converts a whole text to a number or refuses it, and writes the caller's value only on success.
 */
#include "StrictNumbers.h"

#include <fast_float/fast_float.h>

#include <cmath>

bool parseFiniteFloat(const std::string& text, float& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    // One correctly rounded conversion straight to float: through a double
    // first, a few values would round twice.
    float parsed = 0.0f;
    const fast_float::from_chars_result result = fast_float::from_chars(first, last, parsed);
    // The conversion stops at the first character it cannot use, so "1.5mm" leaves result.ptr
    // before last and is refused.
    if (text.empty() || result.ec != std::errc() || result.ptr != last) return false;
    if (!std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

bool parseWholeNumber(const std::string& text, uint64_t& value) {
    // UINT64_MAX, 18446744073709551615, has 20 digits.
    if (text.empty() || text.size() > 20) return false;
    uint64_t parsed = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = uint64_t(c - '0');
        // Tests before multiplying, as the product could wrap. After 1844674407370955161 a digit 5
        // still fits and gives UINT64_MAX; for a digit 6 the bound is 1844674407370955160, so it
        // is refused.
        if (parsed > (UINT64_MAX - digit) / 10) return false;
        parsed = parsed * 10 + digit;
    }
    value = parsed;
    return true;
}

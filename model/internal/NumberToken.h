#pragma once

namespace stlmesh {

// Converts one number token of an ASCII STL file to the float that
// (float)atof would give for it, without copying or allocating in the common
// case.
//
// The token is the characters [first, last); it need not be terminated, and
// nothing outside it is read. The result is bit for bit (float)atof(token),
// except that a token that is exactly "0" or exactly "-0" gives +0.0 (so a
// bare "-0" never yields negative zero, while "-0.0" does). Everything atof
// accepts behaves as atof: leading white space, a leading '+', hex floats,
// "inf" and "nan", values beyond the float range (infinities), and text after
// the number (ignored, so a trailing carriage return is harmless). A token
// that does not start with a number gives +0.0. A NaN is the quiet NaN of its
// sign, whatever payload "nan(...)" names (C libraries differ there).
//
// Decimal tokens, with or without a minus sign, are converted to the
// correctly rounded double, as the C library's conversion gives (short ones
// here, the rest by fast_float), and that is narrowed to float; the other
// forms are read by fast_float and std::from_chars as the C library reads
// them in the "C" locale. No conversion consults the locale, so a program
// that sets one with a decimal comma reads the same bits.
class NumberToken {
public:
    static float toFloat(const char* first, const char* last);

    // For a scan that finds a token's end by reading its number: where the
    // text at first starts with a decimal number that fast_float reads
    // (optional minus sign, digits or a point first), returns the end of that
    // number and sets value to what toFloat gives for the token [first, end).
    // Returns nullptr for anything else (hex floats, a leading '+' or blank,
    // "inf"), value untouched. Reads nothing at or past last.
    static const char* readDecimal(const char* first, const char* last, float& value);

private:
    static const char* convertDecimal(const char* first, const char* last, double& value);
    static float convertOtherForms(const char* first, const char* last);
    static const char* convertHex(const char* first, const char* last, double& value);
};

}  // namespace stlmesh

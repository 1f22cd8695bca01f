#pragma once

#include <cstdint>
#include <string>

// Numbers of the command line, read strictly: a decimal number and nothing
// else (no hexadecimal, no leading blanks, no trailing text, no "inf" or
// "nan"), converted once, in any locale, and checked in the type it is used
// in, so that a value that overflows a float or wraps an integer is refused
// rather than taken.

// A decimal number whose float value is finite; false otherwise.
bool parseFiniteFloat(const std::string& text, float& value);

// Decimal digits only, at most the value of a uint64_t; false otherwise.
bool parseWholeNumber(const std::string& text, uint64_t& value);

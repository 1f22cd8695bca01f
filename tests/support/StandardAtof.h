#pragma once

#include <cstdlib>

// atof as the C standard defines it, strtod(text, NULL), with the standard's
// result where nothing converts: +0. The tests' oracle for number tokens,
// the same on every platform: the atof of Windows' msvcrt knows neither hex
// floats nor "inf" and "nan", and mingw-w64's strtod gives -0 for a lone "-".
inline double standardAtof(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end == text ? 0.0 : value;
}

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace stlmesh {

// Text of a mesh file, held whole (its size is the file's, never a count
// the file claims), taken apart into lines and blank-separated tokens.
// Lines end at a line feed; a carriage return before it (CRLF) is dropped,
// and so is one that ends the file.

class TextScanner {
public:
    explicit TextScanner(std::string_view wholeText) : rest(wholeText) {}

    // The next line, without its ending; false at the end of the text.
    bool nextLine(std::string_view& line);
    // 1-based number of the line nextLine returned last.
    uint64_t lineNumber() const { return lines; }

private:
    std::string_view rest;
    uint64_t lines = 0;
};

// Takes the first token (a run of characters other than blanks, tabs and
// line endings) off the front of text; false when only those are left.
bool nextToken(std::string_view& text, std::string_view& token);

// A whole token as a float, correctly rounded from its decimal value
// (fast_float): the shortest text a writer gives for a float reads back
// to that float. "inf" and "nan" are accepted; false for anything else
// that is not a number as a whole.
bool parseFloatToken(std::string_view token, float& value);

// A whole token as a double, correctly rounded.
bool parseDoubleToken(std::string_view token, double& value);

// A whole token as a signed decimal integer; false when it is not one or
// does not fit in 64 bits.
bool parseIntegerToken(std::string_view token, int64_t& value);

}  // namespace stlmesh

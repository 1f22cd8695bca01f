#pragma once

#include <string_view>

#include "KeywordLine.h"

namespace stlmesh {

// Reads the lines of ASCII STL text into what they could mean.
//
// The rules: lines end at a line feed or a carriage return (CR LF leaves an
// empty line between them, which means nothing). A line means something only
// where it contains "facet" or "vertex"; "endfacet" is looked for too. Blanks
// and tabs separate fields (runs count as one). The normal is fields 3 to 5
// of a line with at least five fields, else zero (none given); the corner is fields
// 2 to 4 of a line with at least four. Keywords match in lowercase, or in any
// case when asked. Numbers convert as NumberToken does.
//
// The lines exporters write ("facet normal X Y Z", "vertex X Y Z",
// "endfacet", "outer loop", "endloop", blank lines) are recognised whole in
// one pass, with the numbers converted as they are met; any other line, or
// one of those with anything unusual in it, is read by the rules above.
class AsciiLineReader {
public:
    explicit AsciiLineReader(bool keywordsInAnyCase) : anyCase(keywordsInAnyCase) {}

    // Reads the line that starts at first, within [first, last). Returns the
    // end of the line (its line end character, or last); `line` is filled and
    // `meaningful` set when the line mentions a keyword.
    const char* readLine(const char* first, const char* last, KeywordLine& line,
                         bool& meaningful) const;

    // The rules, for a line [first, last) given whole, or the start of one
    // too long to hold (a field cut at last converts as far as it goes).
    bool readByRules(const char* first, const char* last, KeywordLine& line) const;
    bool contains(const char* first, const char* last, const char* word) const;
    static void readFields(const char* first, const char* last, KeywordLine& line);

    // The first line end in [first, last), or last.
    static const char* findLineEnd(const char* first, const char* last);

private:
    const char* readCommonLine(const char* first, const char* last, KeywordLine& line,
                               bool& meaningful) const;
    const char* word(const char* first, const char* last, std::string_view text) const;
    static const char* numbers(const char* first, const char* last, Float3& value);

    const bool anyCase;
};

}  // namespace stlmesh

#pragma once

#include <string>
#include <vector>

namespace stlmesh {

// Splits a text into tokens at any of a set of separator characters. Runs of
// separators count as one, and separators at either end are dropped.
//
// Changing the source or the separators moves the scan back to the start of
// the source. The last token taken stays available in `current` until the
// next one is taken.
class TokenScanner {
public:
    // Blank, tab, vertical tab, line feed, carriage return, form feed.
    static constexpr char defaultSeparators[] = " \t\v\n\r\f";

    TokenScanner();
    TokenScanner(const std::string& source, const std::string& separators);

    void assign(const std::string& source, const std::string& separators);
    void setSource(const std::string& source);
    void setSeparators(const std::string& separators);

    // The next token, or an empty string when none is left.
    std::string nextToken();
    // All remaining tokens, in order; the scan is then at the end.
    std::vector<std::string> tokens();
    // The rest of the source after the separators at the scan position; the
    // scan is then at the end. Empty when nothing but separators is left.
    std::string remainder();

    void skipSeparators();
    bool isSeparator(char c) const;

private:
    std::string source;
    std::string current;
    std::string separators;
    std::string::size_type position = 0;
};

}  // namespace stlmesh

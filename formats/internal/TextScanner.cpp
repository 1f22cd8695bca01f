/*
 * Cuts a text held in memory into lines, lines into tokens, and tokens into numbers. Nothing is
 * copied: lines and tokens are views into the caller's text, which must outlive them. The
 * scanner's rest and the text given to nextToken shrink from the front as pieces are taken.
 */
#include "TextScanner.h"

#include <charconv>

#include "fast_float/fast_float.h"

namespace stlmesh {

bool TextScanner::nextLine(std::string_view& line) {
    if (rest.empty()) return false;
    const size_t end = rest.find('\n');
    line = rest.substr(0, end);
    // Without the separate case for a last line that has no line feed, npos + 1 would wrap to 0
    // and the same text would be handed out again.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++lines;
    return true;
}

bool nextToken(std::string_view& text, std::string_view& token) {
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) {
        text = {};
        return false;
    }
    const size_t end = text.find_first_of(" \t\r\n", start);
    token = text.substr(start, end == std::string_view::npos ? end : end - start);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end);
    return true;
}

namespace {

template <class Number>
bool parseNumberToken(std::string_view token, Number& value) {
    const char* first = token.data();
    const char* last = first + token.size();
    if (first != last && *first == '+') ++first;
    const fast_float::from_chars_result result = fast_float::from_chars(first, last, value);
    // The pointer test refuses a token with characters left over, such as "1.5x", where from_chars
    // itself reports success.
    return result.ec == std::errc() && result.ptr == last;
}

}  // namespace

bool parseFloatToken(std::string_view token, float& value) {
    return parseNumberToken(token, value);
}

bool parseDoubleToken(std::string_view token, double& value) {
    return parseNumberToken(token, value);
}

bool parseIntegerToken(std::string_view token, int64_t& value) {
    const char* first = token.data();
    const char* last = first + token.size();
    if (first != last && *first == '+') ++first;
    const std::from_chars_result result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last;
}

}  // namespace stlmesh

#include "AsciiLineReader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "NumberToken.h"

namespace stlmesh {

namespace {

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

bool isFieldSeparator(char c) {
    return c == ' ' || c == '\t';
}

// ASCII letters only, as the keywords are; no locale is consulted.
char lowercase(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

const char* skipSeparators(const char* first, const char* last) {
    while (first != last && isFieldSeparator(*first)) ++first;
    return first;
}

bool endsLine(const char* first, const char* last) {
    return first == last || isLineEnd(*first);
}

// A field of a line, [begin, end).
struct Field {
    const char* begin;
    const char* end;
};

// Fills up to `most` fields and returns how many it found (at most `most`).
int splitFields(const char* first, const char* last, Field* fields, int most) {
    int found = 0;
    const char* p = first;
    while (found < most) {
        p = skipSeparators(p, last);
        if (p == last) break;
        const char* begin = p;
        while (p < last && !isFieldSeparator(*p)) ++p;
        fields[found++] = Field{begin, p};
    }
    return found;
}

float number(const Field& field) {
    return NumberToken::toFloat(field.begin, field.end);
}

const KeywordLine kCornerLine{false, true, false, true, Float3{}, Float3{}};
const KeywordLine kFacetLine{true, false, false, false, Float3{}, Float3{}};
const KeywordLine kEndfacetLine{true, false, true, false, Float3{}, Float3{}};

}  // namespace

// Two library scans, as memchr is much faster than a loop: most files have
// one kind of line end. An empty range may have no address at all, which
// memchr must not be given.
const char* AsciiLineReader::findLineEnd(const char* first, const char* last) {
    if (first == last) return last;
    const void* lineFeed = std::memchr(first, '\n', size_t(last - first));
    const char* end = lineFeed ? static_cast<const char*>(lineFeed) : last;
    const void* carriageReturn = std::memchr(first, '\r', size_t(end - first));
    return carriageReturn ? static_cast<const char*>(carriageReturn) : end;
}

const char* AsciiLineReader::readLine(const char* first, const char* last, KeywordLine& line,
                                      bool& meaningful) const {
    if (const char* end = readCommonLine(first, last, line, meaningful)) return end;
    const char* end = findLineEnd(first, last);
    meaningful = readByRules(first, end, line);
    return end;
}

// Each shape is accepted only where the rules give it the same meaning: its
// keyword is the line's only word, its numbers are plain decimals that end
// at a field's end (so none of them holds a keyword either), and the field
// count is the one the rules count. Returns nullptr for any other line.
const char* AsciiLineReader::readCommonLine(const char* first, const char* last, KeywordLine& line,
                                            bool& meaningful) const {
    const char* p = skipSeparators(first, last);
    meaningful = false;
    if (endsLine(p, last)) return p;
    const char* end = nullptr;
    bool mentionsKeyword = true;
    switch (lowercase(*p)) {
        case 'v':
            if ((end = word(p, last, "vertex")) == nullptr) return nullptr;
            line = kCornerLine;
            end = numbers(end, last, line.corner);
            break;
        case 'f':
            end = word(p, last, "facet");
            if (end == nullptr || end == last || !isFieldSeparator(*end)) return nullptr;
            if ((end = word(skipSeparators(end, last), last, "normal")) == nullptr) return nullptr;
            line = kFacetLine;
            end = numbers(end, last, line.facetNormal);
            break;
        case 'e':
            if ((end = word(p, last, "endfacet")) != nullptr) {
                line = kEndfacetLine;
            } else {
                end = word(p, last, "endloop");
                mentionsKeyword = false;
            }
            break;
        case 'o':
            end = word(p, last, "outer");
            if (end != nullptr) end = word(skipSeparators(end, last), last, "loop");
            mentionsKeyword = false;
            break;
    }
    if (end == nullptr) return nullptr;
    end = skipSeparators(end, last);
    if (!endsLine(end, last)) return nullptr;
    meaningful = mentionsKeyword;
    return end;
}

// The end of `text` where the line at first starts with it, else nullptr.
const char* AsciiLineReader::word(const char* first, const char* last,
                                  std::string_view text) const {
    if (size_t(last - first) < text.size()) return nullptr;
    if (!anyCase)
        return std::memcmp(first, text.data(), text.size()) == 0 ? first + text.size() : nullptr;
    for (char letter : text) {
        if (lowercase(*first++) != letter) return nullptr;
    }
    return first;
}

// Three numbers, each after a run of separators; returns the end of the
// last, or nullptr. A number that stops inside its field leaves no
// separator for the next, and the last must be followed by the line's end.
const char* AsciiLineReader::numbers(const char* first, const char* last, Float3& value) {
    float* const targets[3] = {&value.x, &value.y, &value.z};
    for (float* target : targets) {
        const char* start = skipSeparators(first, last);
        if (start == first) return nullptr;
        first = NumberToken::readDecimal(start, last, *target);
        if (first == nullptr) return nullptr;
    }
    return first;
}

// A line that mentions neither "facet" nor "vertex" changes nothing, and
// "endfacet" contains "facet".
bool AsciiLineReader::readByRules(const char* first, const char* last, KeywordLine& line) const {
    line.mentionsFacet = contains(first, last, "facet");
    line.mentionsVertex = contains(first, last, "vertex");
    if (!line.mentionsFacet && !line.mentionsVertex) return false;
    line.mentionsEndfacet = line.mentionsFacet && contains(first, last, "endfacet");
    readFields(first, last, line);
    return true;
}

// What a line means as a facet line, its normal, is worked out only where it
// mentions "facet", and its corner only where it mentions "vertex".
void AsciiLineReader::readFields(const char* first, const char* last, KeywordLine& line) {
    Field fields[5];
    const int fieldCount = splitFields(first, last, fields, 5);
    line.facetNormal = line.mentionsFacet && fieldCount == 5
                           ? Float3{number(fields[2]), number(fields[3]), number(fields[4])}
                           : Float3{};
    line.hasCorner = line.mentionsVertex && fieldCount >= 4;
    if (line.hasCorner)
        line.corner = Float3{number(fields[1]), number(fields[2]), number(fields[3])};
}

bool AsciiLineReader::contains(const char* first, const char* last, const char* text) const {
    const std::string_view haystack(first, size_t(last - first));
    if (!anyCase) return haystack.find(text) != std::string_view::npos;
    const std::string_view lowercaseText(text);
    return std::search(haystack.begin(), haystack.end(), lowercaseText.begin(), lowercaseText.end(),
                       [](char c, char w) { return lowercase(c) == w; }) != haystack.end();
}

}  // namespace stlmesh

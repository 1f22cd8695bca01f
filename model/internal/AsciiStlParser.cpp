#include "AsciiStlParser.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "NumberToken.h"
#include "ParallelFor.h"

namespace {

// A block and what its lines hold take about 1.6 times its size, so a block
// is kept to a fraction of the file: reading then needs less memory than
// holding the file.
constexpr size_t kBlockBytes = 16 << 20;
constexpr size_t kSmallestBlockBytes = 64 << 10;
constexpr uint64_t kFileFractionPerBlock = 8;
// Below this a block is not worth spreading over threads.
constexpr size_t kBytesPerPart = 256 << 10;

// A line feed, a carriage return, or both together end a line; CR LF then
// leaves an empty line between them, which means nothing.
bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// The first line end in [first, last), or last. Two library scans, as
// memchr is much faster than a loop: most files have one kind of line end.
const char* findLineEnd(const char* first, const char* last) {
    const void* lineFeed = std::memchr(first, '\n', size_t(last - first));
    const char* end = lineFeed ? static_cast<const char*>(lineFeed) : last;
    const void* carriageReturn = std::memchr(first, '\r', size_t(end - first));
    return carriageReturn ? static_cast<const char*>(carriageReturn) : end;
}

// The end of the last whole line in [first, last): one past its line end,
// or first when there is none.
const char* endOfLastLine(const char* first, const char* last) {
    while (last != first && !isLineEnd(last[-1])) --last;
    return last;
}

bool isFieldSeparator(char c) {
    return c == ' ' || c == '\t';
}

// ASCII letters only, as the keywords are; no locale is consulted.
char lowercase(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The longest keyword, less one: the bytes a keyword can reach across the
// cut between two pieces of a long line.
constexpr size_t kKeywordOverlap = sizeof("endfacet") - 2;

}  // namespace

AsciiStlParser::AsciiStlParser(std::vector<float>& positionArray,
                               std::vector<uint32_t>& cornerFacetArray,
                               std::vector<Float3>& faceNormalArray, bool keywordsInAnyCase)
    : positions(positionArray),
      cornerFacets(cornerFacetArray),
      faceNormals(faceNormalArray),
      anyCase(keywordsInAnyCase) {}

// Whole lines are parsed as each block arrives; the unfinished last line
// moves to the front of the block. A line that fills the block is followed
// to its end piece by piece, never held whole.
void AsciiStlParser::parseFile(std::FILE* file, uint64_t expectedBytes) {
    std::vector<char> block(size_t(std::clamp<uint64_t>(expectedBytes / kFileFractionPerBlock,
                                                        kSmallestBlockBytes, kBlockBytes)));
    size_t held = 0;
    for (;;) {
        if (held == block.size()) held = followLongLine(file, block);
        const size_t got = std::fread(block.data() + held, 1, block.size() - held, file);
        if (got == 0) break;
        held += got;
        const char* first = block.data();
        const char* lineEnd = endOfLastLine(first, first + held);
        parseLines(first, lineEnd);
        held = size_t(first + held - lineEnd);
        std::memmove(block.data(), lineEnd, held);
    }
    parseLines(block.data(), block.data() + held);
    closeFacet();
}

// The block holds the start of a line without an end. Its fields are taken
// from that start (a field cut by the block's end converts as far as it
// goes); whether it names a keyword is decided over the whole line, read on
// in pieces that keep the last few bytes of the piece before. Returns how
// many bytes after the line's end the block holds at its front.
size_t AsciiStlParser::followLongLine(std::FILE* file, std::vector<char>& block) {
    const char* start = block.data();
    KeywordLine line{};
    line.mentionsFacet = line.mentionsVertex = true;
    readFields(start, start + block.size(), line);
    line.mentionsFacet = contains(start, start + block.size(), "facet");
    line.mentionsVertex = contains(start, start + block.size(), "vertex");
    line.mentionsEndfacet = contains(start, start + block.size(), "endfacet");
    size_t kept = kKeywordOverlap;
    std::memmove(block.data(), block.data() + block.size() - kept, kept);
    for (;;) {
        const size_t got = std::fread(block.data() + kept, 1, block.size() - kept, file);
        const char* first = block.data();
        const char* end = findLineEnd(first + kept, first + kept + got);
        line.mentionsFacet |= contains(first, end, "facet");
        line.mentionsVertex |= contains(first, end, "vertex");
        line.mentionsEndfacet |= contains(first, end, "endfacet");
        if (end != first + kept + got || got == 0) {
            line.hasCorner = line.hasCorner && line.mentionsVertex;
            if (!line.mentionsFacet) line.facetNormal = Float3{0.0f, 0.0f, 1.0f};
            follow(line);
            const size_t rest = size_t(first + kept + got - end);
            std::memmove(block.data(), end, rest);
            return rest;
        }
        kept = kKeywordOverlap;
        std::memmove(block.data(), first + got, kept);
    }
}

// Cuts the text into parts at line feeds, reads each part's keyword lines on
// its own thread, then follows them all in order.
void AsciiStlParser::parseLines(const char* first, const char* last) {
    const size_t partCount = std::max<size_t>(
        1, std::min(size_t(last - first) / kBytesPerPart, 2 * parallelWorkerCount()));
    std::vector<const char*> cuts(partCount + 1, last);
    cuts[0] = first;
    for (size_t part = 1; part < partCount; ++part) {
        const char* target = first + size_t(last - first) * part / partCount;
        const char* lineEnd = findLineEnd(target, last);
        cuts[part] = std::max(cuts[part - 1], lineEnd == last ? last : lineEnd + 1);
    }
    linesPerPart.resize(partCount);
    parallelFor(partCount, [&](size_t part) {
        readKeywordLines(cuts[part], cuts[part + 1], linesPerPart[part]);
    });
    for (size_t part = 0; part < partCount; ++part) {
        for (const KeywordLine& line : linesPerPart[part]) follow(line);
    }
}

// The "vertex" test comes first, so a line holding both words adds a corner.
void AsciiStlParser::follow(const KeywordLine& line) {
    if (!insideFacet) {
        if (!line.mentionsFacet) return;
        faceNormals.push_back(line.facetNormal);
        insideFacet = true;
        facetHasCorner = false;
    } else if (line.mentionsVertex) {
        if (!line.hasCorner) return;
        positions.insert(positions.end(), {line.corner.x, line.corner.y, line.corner.z});
        cornerFacets.push_back(uint32_t(faceNormals.size() - 1));
        facetHasCorner = true;
    } else if (line.mentionsEndfacet) {
        closeFacet();
    }
}

// A facet that produced no corner keeps no normal, so that faceNormals stays
// one entry per triangle the facets made; every later triangle would take its
// neighbour's normal in the smoothing build otherwise.
void AsciiStlParser::closeFacet() {
    if (insideFacet && !facetHasCorner) faceNormals.pop_back();
    insideFacet = false;
}

void AsciiStlParser::readKeywordLines(const char* first, const char* last,
                                      std::vector<KeywordLine>& lines) const {
    lines.clear();
    KeywordLine line;
    while (first < last) {
        const char* lineEnd = findLineEnd(first, last);
        if (readKeywordLine(first, lineEnd, line)) lines.push_back(line);
        first = lineEnd == last ? last : lineEnd + 1;
    }
}

// A line that mentions neither "facet" nor "vertex" changes nothing, and
// "endfacet" contains "facet".
bool AsciiStlParser::readKeywordLine(const char* first, const char* last, KeywordLine& line) const {
    line.mentionsFacet = contains(first, last, "facet");
    line.mentionsVertex = contains(first, last, "vertex");
    if (!line.mentionsFacet && !line.mentionsVertex) return false;
    line.mentionsEndfacet = line.mentionsFacet && contains(first, last, "endfacet");
    readFields(first, last, line);
    return true;
}

// What a line means as a facet line, its normal, is worked out only where it
// mentions "facet", and its corner only where it mentions "vertex".
void AsciiStlParser::readFields(const char* first, const char* last, KeywordLine& line) {
    Field fields[5];
    const int fieldCount = splitFields(first, last, fields, 5);
    line.facetNormal = line.mentionsFacet && fieldCount == 5
                           ? Float3{number(fields[2]), number(fields[3]), number(fields[4])}
                           : Float3{0.0f, 0.0f, 1.0f};
    line.hasCorner = line.mentionsVertex && fieldCount >= 4;
    if (line.hasCorner)
        line.corner = Float3{number(fields[1]), number(fields[2]), number(fields[3])};
}

// Fills up to `most` fields and returns how many it found (at most `most`).
int AsciiStlParser::splitFields(const char* first, const char* last, Field* fields, int most) {
    int found = 0;
    const char* p = first;
    while (found < most) {
        while (p < last && isFieldSeparator(*p)) ++p;
        if (p == last) break;
        const char* begin = p;
        while (p < last && !isFieldSeparator(*p)) ++p;
        fields[found++] = Field{begin, p};
    }
    return found;
}

bool AsciiStlParser::contains(const char* first, const char* last, const char* word) const {
    const std::string_view text(first, size_t(last - first));
    if (!anyCase) return text.find(word) != std::string_view::npos;
    const std::string_view lowercaseWord(word);
    return std::search(text.begin(), text.end(), lowercaseWord.begin(), lowercaseWord.end(),
                       [](char c, char w) { return lowercase(c) == w; }) != text.end();
}

float AsciiStlParser::number(const Field& field) {
    return NumberToken::toFloat(field.begin, field.end);
}

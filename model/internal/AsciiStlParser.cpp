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

// The end of the last whole line in [first, last): one past its line feed,
// or first when there is none.
const char* endOfLastLine(const char* first, const char* last) {
    while (last != first && last[-1] != '\n') --last;
    return last;
}

}  // namespace

AsciiStlParser::AsciiStlParser(std::vector<float>& positionArray,
                               std::vector<uint32_t>& cornerFacetArray,
                               std::vector<Float3>& faceNormalArray)
    : positions(positionArray), cornerFacets(cornerFacetArray), faceNormals(faceNormalArray) {}

// Whole lines are parsed as each block arrives; the unfinished last line
// moves to the front of the block, which doubles when one line fills it.
void AsciiStlParser::parseFile(std::FILE* file, uint64_t expectedBytes) {
    std::vector<char> block(size_t(std::clamp<uint64_t>(expectedBytes / kFileFractionPerBlock,
                                                        kSmallestBlockBytes, kBlockBytes)));
    size_t held = 0;
    for (;;) {
        if (held == block.size()) block.resize(2 * block.size());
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
        const void* lineFeed = std::memchr(target, '\n', size_t(last - target));
        cuts[part] =
            std::max(cuts[part - 1], lineFeed ? static_cast<const char*>(lineFeed) + 1 : last);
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
    } else if (line.mentionsVertex) {
        if (!line.hasCorner) return;
        positions.insert(positions.end(), {line.corner.x, line.corner.y, line.corner.z});
        cornerFacets.push_back(uint32_t(faceNormals.size() - 1));
    } else if (line.mentionsEndfacet) {
        insideFacet = false;
    }
}

void AsciiStlParser::readKeywordLines(const char* first, const char* last,
                                      std::vector<KeywordLine>& lines) {
    lines.clear();
    KeywordLine line;
    while (first < last) {
        const void* lineFeed = std::memchr(first, '\n', size_t(last - first));
        const char* lineEnd = lineFeed ? static_cast<const char*>(lineFeed) : last;
        if (readKeywordLine(first, lineEnd, line)) lines.push_back(line);
        first = lineFeed ? lineEnd + 1 : last;
    }
}

// A line that mentions neither "facet" nor "vertex" changes nothing, and
// "endfacet" contains "facet". What a line means as a facet line, its
// normal, is worked out only where it mentions "facet", and its corner only
// where it mentions "vertex".
bool AsciiStlParser::readKeywordLine(const char* first, const char* last, KeywordLine& line) {
    line.mentionsFacet = contains(first, last, "facet");
    line.mentionsVertex = contains(first, last, "vertex");
    if (!line.mentionsFacet && !line.mentionsVertex) return false;
    line.mentionsEndfacet = line.mentionsFacet && contains(first, last, "endfacet");
    Field fields[5];
    const int fieldCount = splitFields(first, last, fields, 5);
    line.facetNormal = line.mentionsFacet && fieldCount == 5
                           ? Float3{number(fields[2]), number(fields[3]), number(fields[4])}
                           : Float3{0.0f, 0.0f, 1.0f};
    line.hasCorner = line.mentionsVertex && fieldCount >= 4;
    if (line.hasCorner)
        line.corner = Float3{number(fields[1]), number(fields[2]), number(fields[3])};
    return true;
}

// Fills up to `most` fields and returns how many it found (at most `most`).
int AsciiStlParser::splitFields(const char* first, const char* last, Field* fields, int most) {
    int found = 0;
    const char* p = first;
    while (found < most) {
        while (p < last && *p == ' ') ++p;
        if (p == last) break;
        const char* begin = p;
        while (p < last && *p != ' ') ++p;
        fields[found++] = Field{begin, p};
    }
    return found;
}

bool AsciiStlParser::contains(const char* first, const char* last, const char* word) {
    return std::string_view(first, size_t(last - first)).find(word) != std::string_view::npos;
}

float AsciiStlParser::number(const Field& field) {
    return NumberToken::toFloat(field.begin, field.end);
}

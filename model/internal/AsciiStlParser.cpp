#include "AsciiStlParser.h"

#include <algorithm>
#include <cstring>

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

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// The end of the last whole line in [first, last): one past its line end,
// or first when there is none.
const char* endOfLastLine(const char* first, const char* last) {
    while (last != first && !isLineEnd(last[-1])) --last;
    return last;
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
      reader(keywordsInAnyCase) {}

// Whole lines are parsed as each block arrives; the unfinished last line
// moves to the front of the block. A line that fills the block is followed
// to its end piece by piece, never held whole. The soup is built in this
// parser's arrays, taken over from the caller's and handed back at the end.
void AsciiStlParser::parseFile(std::FILE* file, uint64_t expectedBytes) {
    positions.swap(soup.positions);
    cornerFacets.swap(soup.cornerFacets);
    faceNormals.swap(soup.faceNormals);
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
    follower.closeFacet();
    positions.swap(soup.positions);
    cornerFacets.swap(soup.cornerFacets);
    faceNormals.swap(soup.faceNormals);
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
    AsciiLineReader::readFields(start, start + block.size(), line);
    line.mentionsFacet = reader.contains(start, start + block.size(), "facet");
    line.mentionsVertex = reader.contains(start, start + block.size(), "vertex");
    line.mentionsEndfacet = reader.contains(start, start + block.size(), "endfacet");
    size_t kept = kKeywordOverlap;
    std::memmove(block.data(), block.data() + block.size() - kept, kept);
    for (;;) {
        const size_t got = std::fread(block.data() + kept, 1, block.size() - kept, file);
        const char* first = block.data();
        const char* end = AsciiLineReader::findLineEnd(first + kept, first + kept + got);
        line.mentionsFacet |= reader.contains(first, end, "facet");
        line.mentionsVertex |= reader.contains(first, end, "vertex");
        line.mentionsEndfacet |= reader.contains(first, end, "endfacet");
        if (end != first + kept + got || got == 0) {
            line.hasCorner = line.hasCorner && line.mentionsVertex;
            if (!line.mentionsFacet) line.facetNormal = Float3{0.0f, 0.0f, 1.0f};
            follower.follow(line);
            const size_t rest = size_t(first + kept + got - end);
            std::memmove(block.data(), end, rest);
            return rest;
        }
        kept = kKeywordOverlap;
        std::memmove(block.data(), first + got, kept);
    }
}

// Cuts the text into parts at line ends, reads each part on its own thread,
// then joins them in order.
void AsciiStlParser::parseLines(const char* first, const char* last) {
    const size_t partCount = std::max<size_t>(
        1, std::min(size_t(last - first) / kBytesPerPart, 2 * parallelWorkerCount()));
    std::vector<const char*> cuts(partCount + 1, last);
    cuts[0] = first;
    for (size_t part = 1; part < partCount; ++part) {
        const char* target = first + size_t(last - first) * part / partCount;
        const char* lineEnd = AsciiLineReader::findLineEnd(target, last);
        cuts[part] = std::max(cuts[part - 1], lineEnd == last ? last : lineEnd + 1);
    }
    parts.resize(partCount);
    parallelFor(partCount, [&](size_t part) { readPart(cuts[part], cuts[part + 1], parts[part]); });
    for (size_t part = 0; part < partCount; ++part) appendPart(parts[part]);
}

// Whatever state the part starts in, the lines of its head leave the facet
// state closed at the merge; the rest of the part means the same from there
// on, so it can be followed without knowing what came before.
void AsciiStlParser::readPart(const char* first, const char* last, Part& part) const {
    part.head.clear();
    part.merged = false;
    part.piece.positions.clear();
    part.piece.cornerFacets.clear();
    part.piece.faceNormals.clear();
    FacetFollower pieceFollower(part.piece);
    FacetStateMerge merge;
    KeywordLine line;
    bool meaningful;
    while (first < last) {
        const char* end = reader.readLine(first, last, line, meaningful);
        if (meaningful && part.merged) {
            pieceFollower.follow(line);
        } else if (meaningful) {
            part.head.push_back(line);
            part.merged = merge.follow(line);
        }
        first = end == last ? last : end + 1;
    }
    part.end = pieceFollower.where();
}

// The piece's facet numbers count from its own first facet.
void AsciiStlParser::appendPart(const Part& part) {
    for (const KeywordLine& line : part.head) follower.follow(line);
    if (!part.merged) return;
    const uint32_t firstFacet = uint32_t(soup.faceNormals.size());
    const FacetSoup& piece = part.piece;
    soup.positions.insert(soup.positions.end(), piece.positions.begin(), piece.positions.end());
    soup.faceNormals.insert(soup.faceNormals.end(), piece.faceNormals.begin(),
                            piece.faceNormals.end());
    for (uint32_t facet : piece.cornerFacets) soup.cornerFacets.push_back(firstFacet + facet);
    follower.continueFrom(part.end);
}

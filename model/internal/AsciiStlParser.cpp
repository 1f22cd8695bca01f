#include "AsciiStlParser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <stlmesh/ParallelFor.h>

namespace stlmesh {

namespace {

// Two blocks (the one parsed, the one read) and what the lines of one hold
// take about 2.3 times a block, so a block is kept to a fraction of the
// file: reading then needs less memory than holding the file.
constexpr size_t kBlockBytes = 16 << 20;
constexpr size_t kSmallestBlockBytes = 64 << 10;
constexpr uint64_t kFileFractionPerBlock = 8;
// Below this a block is not worth spreading over threads.
constexpr size_t kBytesPerPart = 256 << 10;
// Past this, a parse that may hand its facets on never reserves for more.
constexpr size_t kMostHeld = SIZE_MAX / 16;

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

AsciiStlParser::AsciiStlParser(SoupArray<float>& positionArray,
                               SoupArray<uint32_t>& cornerFacetArray,
                               std::vector<Float3>& faceNormalArray, bool keywordsInAnyCase)
    : positions(positionArray),
      cornerFacets(cornerFacetArray),
      faceNormals(faceNormalArray),
      reader(keywordsInAnyCase) {}

// Whole lines are parsed as each block arrives, while the file is read on
// into the other block, behind the unfinished last line. A line that fills
// the block is followed to its end piece by piece, never held whole. The
// soup is built in this parser's arrays, taken over from the caller's and
// handed back at the end.
void AsciiStlParser::parseFile(std::FILE* file, uint64_t expectedBytes) {
    positions.swap(soup.positions);
    cornerFacets.swap(soup.cornerFacets);
    faceNormals.swap(soup.faceNormals);
    fileBytes = expectedBytes;
    const size_t blockBytes = size_t(std::clamp<uint64_t>(expectedBytes / kFileFractionPerBlock,
                                                          kSmallestBlockBytes, kBlockBytes));
    std::vector<char> block(blockBytes), next(blockBytes);
    size_t held = std::fread(block.data(), 1, block.size(), file);
    for (;;) {
        const char* first = block.data();
        const char* lineEnd = endOfLastLine(first, first + held);
        if (lineEnd == first && held == block.size()) {
            held = followLongLine(file, block);
            held += std::fread(block.data() + held, 1, block.size() - held, file);
            continue;
        }
        const size_t unfinished = size_t(first + held - lineEnd);
        std::memcpy(next.data(), lineEnd, unfinished);
        size_t got = 0;
        runTogether(
            [&] { got = std::fread(next.data() + unfinished, 1, next.size() - unfinished, file); },
            [&] { parseLines(first, lineEnd); });
        block.swap(next);
        held = unfinished + got;
        if (got == 0) break;
    }
    parseLines(block.data(), block.data() + held);
    // The facet still open is closed by the file's end.
    if (handingOn || (sink && holdsTooMany())) {
        (*sink)(soup, 1.0);
        soup.clear();
    }
    positions.swap(soup.positions);
    cornerFacets.swap(soup.cornerFacets);
    faceNormals.swap(soup.faceNormals);
}

void AsciiStlParser::parseFile(std::FILE* file, uint64_t expectedBytes, size_t heldFacets,
                               const FacetSink& takeFacets) {
    sink = &takeFacets;
    heldFacetLimit = heldFacets;
    handingOn = false;
    parseFile(file, expectedBytes);
    sink = nullptr;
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
            if (!line.mentionsFacet) line.facetNormal = Float3{};
            FacetFollower follower(soup);
            follower.continueFrom(state);
            follower.follow(line);
            state = follower.where();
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
    const size_t cores = usableCoreCount();
    const size_t partCount =
        std::max<size_t>(1, std::min(size_t(last - first) / kBytesPerPart, 2 * cores));
    std::vector<const char*> cuts(partCount + 1, last);
    cuts[0] = first;
    for (size_t part = 1; part < partCount; ++part) {
        const char* target = first + size_t(last - first) * part / partCount;
        const char* lineEnd = AsciiLineReader::findLineEnd(target, last);
        cuts[part] = std::max(cuts[part - 1], lineEnd == last ? last : lineEnd + 1);
    }
    bytesParsed += uint64_t(last - first);
    parts.resize(partCount);
    for (size_t part = 0; part < partCount; ++part) {
        reserveForText(parts[part], size_t(cuts[part + 1] - cuts[part]));
    }
    parallelFor(
        partCount, [&](size_t part) { readPart(cuts[part], cuts[part + 1], parts[part]); }, cores);
    placeParts();
    copyParts();
    if (handingOn || (sink && holdsTooMany())) handOnCompleteFacets();
}

// The soup holds more facets than it may, or will at the rate of facets to
// text so far: a regular file then hands its facets on from its first block,
// before it holds many.
bool AsciiStlParser::holdsTooMany() const {
    const size_t facets = soup.faceNormals.size();
    return facets > heldFacetLimit || double(facets) / shareParsed() > double(heldFacetLimit);
}

// Room for what a part of `bytes` of text holds, made on the calling thread
// (reserved, not touched): arrays grown on a helper thread would come from
// a heap that the C library makes for that thread, with 64 MB of address
// space reserved for it. Text of at least kFewestBytesPerCorner a corner,
// as every exporter's is ("vertex 0 0 0" and its share of the facet's other
// lines), never outgrows it; the room stays for the next block.
void AsciiStlParser::reserveForText(Part& part, size_t bytes) {
    constexpr size_t kFewestBytesPerCorner = 16;
    constexpr size_t kHeadLines = 16;
    const size_t corners = bytes / kFewestBytesPerCorner + 3;
    part.head.reserve(kHeadLines);
    part.piece.positions.reserve(3 * corners);
    part.piece.cornerFacets.reserve(corners);
    part.piece.faceNormals.reserve(corners / 3 + 1);
}

// Whatever state the part starts in, the lines of its head leave the facet
// state closed at the merge; the rest of the part means the same from there
// on, so it can be followed without knowing what came before.
void AsciiStlParser::readPart(const char* first, const char* last, Part& part) const {
    part.head.clear();
    part.merged = false;
    part.piece.clear();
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

// Follows each part's head where the part before left off, and works out
// where its head soup and its piece go in the soup; then makes room for all.
void AsciiStlParser::placeParts() {
    SoupSize size{soup.positions.size(), soup.cornerFacets.size(), soup.faceNormals.size()};
    const auto grow = [&size](const FacetSoup& stretch) {
        size.positions += stretch.positions.size();
        size.corners += stretch.cornerFacets.size();
        size.facets += stretch.faceNormals.size();
    };
    for (Part& part : parts) {
        part.headSoup.clear();
        FacetFollower follower(part.headSoup, uint32_t(size.facets));
        follower.continueFrom(state);
        for (const KeywordLine& line : part.head) follower.follow(line);
        state = follower.where();
        part.headAt = size;
        grow(part.headSoup);
        part.pieceAt = size;
        if (!part.merged) continue;
        grow(part.piece);
        state = part.end;
    }
    reserveAhead(size);
    soup.positions.resize(size.positions);
    soup.cornerFacets.resize(size.corners);
    soup.faceNormals.resize(size.facets);
}

// The soup grows with the text. Where a block outgrows the arrays, they are
// made large enough for the whole file at the rate of soup to text so far,
// with an eighth to spare for files whose rate varies: a regular file's soup
// is then laid out once, and its pages are first touched by the threads that
// copy into them, rather than copied on one thread at every doubling. Room
// reserved is not touched, so an estimate too high costs no memory in use.
// A parse that may hand its facets on holds at most about the facets it may
// hold and a block's, and makes room for no more; once it hands them on, it
// holds about a block's soup at a time.
void AsciiStlParser::reserveAhead(const SoupSize& size) {
    const double share = handingOn ? 1.0 : shareParsed();
    const auto reserve = [this, share](auto& array, size_t needed, size_t perFacet) {
        if (needed <= array.capacity()) return;
        size_t wanted = std::max(size_t(double(needed) / share * 1.125), 2 * array.capacity());
        if (sink)
            wanted = std::min(wanted, needed + perFacet * std::min(heldFacetLimit, kMostHeld));
        array.reserve(std::max(needed, wanted));
    };
    reserve(soup.positions, size.positions, 9);
    reserve(soup.cornerFacets, size.corners, 3);
    reserve(soup.faceNormals, size.facets, 1);
}

// A piece's facet numbers count from its own first facet.
void AsciiStlParser::copyParts() {
    const auto copy = [this](const FacetSoup& stretch, const SoupSize& at, uint32_t firstFacet) {
        std::copy(stretch.positions.begin(), stretch.positions.end(),
                  soup.positions.begin() + ptrdiff_t(at.positions));
        std::copy(stretch.faceNormals.begin(), stretch.faceNormals.end(),
                  soup.faceNormals.begin() + ptrdiff_t(at.facets));
        std::transform(stretch.cornerFacets.begin(), stretch.cornerFacets.end(),
                       soup.cornerFacets.begin() + ptrdiff_t(at.corners),
                       [firstFacet](uint32_t facet) { return firstFacet + facet; });
    };
    parallelFor(parts.size(), [&](size_t k) {
        copy(parts[k].headSoup, parts[k].headAt, 0);
        copy(parts[k].piece, parts[k].pieceAt, uint32_t(parts[k].pieceAt.facets));
    });
}

double AsciiStlParser::shareParsed() const {
    return std::clamp(double(bytesParsed) / double(std::max<uint64_t>(fileBytes, 1)), 1e-6, 1.0);
}

// The facet still open, if it has corners, is the soup's last. Its corners
// are kept aside while the facets before it are handed on, and then start
// the soup again as its facet 0, which is where the next block's facets are
// numbered from. A facet left open over many blocks is moved once: from then
// on it is the soup's first, and nothing is handed on before it closes.
void AsciiStlParser::handOnCompleteFacets() {
    const bool open = state.insideFacet && state.facetHasCorner;
    if (soup.faceNormals.empty() || (open && soup.cornerFacets.front() == soup.cornerFacets.back()))
        return;
    size_t openCorner = soup.cornerFacets.size();
    if (open) {
        while (soup.cornerFacets[openCorner - 1] == soup.cornerFacets.back()) --openCorner;
        openFacet.clear();
        openFacet.positions.assign(soup.positions.begin() + ptrdiff_t(3 * openCorner),
                                   soup.positions.end());
        openFacet.cornerFacets.assign(soup.cornerFacets.size() - openCorner, 0);
        openFacet.faceNormals.push_back(soup.faceNormals.back());
        soup.positions.resize(3 * openCorner);
        soup.cornerFacets.resize(openCorner);
        soup.faceNormals.pop_back();
    }
    (*sink)(soup, shareParsed());
    if (!handingOn) {
        // The room made for the facets held is given back.
        SoupArray<float>().swap(soup.positions);
        SoupArray<uint32_t>().swap(soup.cornerFacets);
        std::vector<Float3>().swap(soup.faceNormals);
        handingOn = true;
    }
    soup.clear();
    if (!open) return;
    soup.positions.assign(openFacet.positions.begin(), openFacet.positions.end());
    soup.cornerFacets.assign(openFacet.cornerFacets.begin(), openFacet.cornerFacets.end());
    soup.faceNormals.assign(openFacet.faceNormals.begin(), openFacet.faceNormals.end());
}

}  // namespace stlmesh

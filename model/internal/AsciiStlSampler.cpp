#include "AsciiStlSampler.h"

#include <algorithm>
#include <vector>

#include <stlmesh/BitMixing.h>
#include <stlmesh/ParallelFor.h>

#include "AsciiLineReader.h"

namespace stlmesh {

namespace {

// A window's text is read a piece at a time: the first piece holds a facet
// or two as exporters write them (about 250 bytes a facet), a line too long
// for it is read again in a piece four times as large, and a line longer
// than the largest piece ends its window.
constexpr size_t kFirstPieceBytes = 1 << 10;
constexpr size_t kLargestPieceBytes = 256 << 10;
// A facet or two from each of many regions: facets that follow one another
// in a file often lie side by side, so runs of them would draw the model in
// patches or bands with gaps between them (runs of 256, and even of 4, from
// a torus written ring by ring).
constexpr uint32_t kFacetsPerWindow = 1;
// Even a small sample is spread over this many regions.
constexpr uint32_t kFewestWindows = 64;
constexpr uint32_t kMostWindows = 1 << 18;
// Room for a facet written with generous spacing: a region with less room
// than its share needs is read from its start.
constexpr uint64_t kRoomyFacetBytes = 4096;

struct Window {
    uint64_t begin;  // where the region starts; the first line starts at or after it
    uint64_t end;    // where the next region starts
    uint32_t quota;
    FacetSoup soup;
    uint64_t coveredBytes = 0;  // of the region, whose facets were all taken
};

// The soup's sizes after the window's last whole facet.
struct SoupMark {
    size_t positions = 0;
    size_t corners = 0;
    size_t facets = 0;

    static SoupMark of(const FacetSoup& soup) {
        return {soup.positions.size(), soup.cornerFacets.size(), soup.faceNormals.size()};
    }
    void cut(FacetSoup& soup) const {
        soup.positions.resize(positions);
        soup.cornerFacets.resize(corners);
        soup.faceNormals.resize(facets);
    }
};

bool opensFacet(const KeywordLine& line) {
    return line.mentionsFacet && !line.mentionsEndfacet && !line.mentionsVertex;
}

// The text of a window, one piece at a time; a piece always starts at a line.
class WindowText {
public:
    WindowText(const InputFile& source, uint64_t offset) : file(source), pieceOffset(offset) {
        fill();
    }

    // The next whole line, [first, end); false at the end of the file, or
    // when a line does not fit in a piece.
    bool nextLine(const char*& first, const char*& end) {
        for (;;) {
            const char* last = piece.data() + held;
            const char* lineEnd = AsciiLineReader::findLineEnd(cursor, last);
            if (lineEnd != last || (atEndOfFile && cursor != last)) {
                first = cursor;
                end = lineEnd;
                cursor = lineEnd == last ? last : lineEnd + 1;
                return true;
            }
            if (atEndOfFile) return false;
            if (cursor == piece.data()) {
                if (piece.size() == kLargestPieceBytes) return false;
                piece.resize(std::min(4 * piece.size(), kLargestPieceBytes));
            } else {
                pieceOffset += uint64_t(cursor - piece.data());
            }
            fill();
        }
    }

    uint64_t offsetOf(const char* place) const {
        return pieceOffset + uint64_t(place - piece.data());
    }
    uint64_t offsetOfNextLine() const { return offsetOf(cursor); }
    bool endOfFileReached() const { return atEndOfFile && cursor == piece.data() + held; }

private:
    void fill() {
        held = file.readAt(pieceOffset, piece.data(), piece.size());
        atEndOfFile = held < piece.size();
        cursor = piece.data();
    }

    const InputFile& file;
    std::vector<char> piece = std::vector<char>(kFirstPieceBytes);
    uint64_t pieceOffset;
    size_t held = 0;
    bool atEndOfFile = false;
    const char* cursor = nullptr;
};

void readWindow(const InputFile& file, const AsciiLineReader& reader, bool startsAtLine,
                Window& window) {
    // A region after the first starts one byte early, so a line that starts
    // exactly at its beginning is not passed over with the cut one.
    WindowText text(file, startsAtLine ? window.begin : window.begin - 1);
    const char* first = nullptr;
    const char* end = nullptr;
    if (!startsAtLine && !text.nextLine(first, end)) return;
    FacetFollower follower(window.soup);
    SoupMark whole;
    uint32_t taken = 0;
    uint64_t takenUpTo = window.begin;
    bool regionDone = false;
    while (taken < window.quota) {
        if (!text.nextLine(first, end)) {
            regionDone = text.endOfFileReached();
            break;
        }
        KeywordLine line;
        bool meaningful = false;
        reader.readLine(first, end, line, meaningful);
        if (!meaningful) continue;
        const bool inside = follower.where().insideFacet;
        if (!inside && !opensFacet(line)) continue;
        if (!inside && text.offsetOf(first) >= window.end) {
            regionDone = true;
            break;
        }
        follower.follow(line);
        if (inside && !follower.where().insideFacet) {
            ++taken;
            whole = SoupMark::of(window.soup);
            takenUpTo = text.offsetOfNextLine();
        }
    }
    // The file's end closes an open facet, as it does for the whole read.
    if (regionDone && follower.where().insideFacet && text.endOfFileReached())
        whole = SoupMark::of(window.soup);
    whole.cut(window.soup);
    window.coveredBytes =
        (regionDone ? window.end : std::min(takenUpTo, window.end)) - window.begin;
}

// Where a region with room to spare starts its run: a fixed pseudo-random
// distance into the spare room. Runs at equal distances would fall into
// step with the rows of a regular mesh (a torus written ring by ring) and
// draw it in stripes.
uint64_t startShift(const Window& window, uint64_t k) {
    const uint64_t needed = window.quota * kRoomyFacetBytes;
    const uint64_t length = window.end - window.begin;
    if (length <= needed) return 0;
    return mixedBits(k * 0x9e3779b97f4a7c15ull) % (length - needed);
}

std::vector<Window> windowsOver(uint64_t textStart, uint64_t textEnd, uint32_t maxFacets) {
    const uint64_t wanted = (uint64_t(maxFacets) + kFacetsPerWindow - 1) / kFacetsPerWindow;
    const uint64_t length = textEnd - textStart;
    const uint64_t count = std::max<uint64_t>(
        1, std::min({std::max<uint64_t>(wanted, std::min(maxFacets, kFewestWindows)),
                     uint64_t(kMostWindows), length}));
    std::vector<Window> windows(count);
    for (uint64_t k = 0; k < count; ++k) {
        windows[k].begin = textStart + length * k / count;
        windows[k].end = textStart + length * (k + 1) / count;
        windows[k].quota = uint32_t(maxFacets * (k + 1) / count - maxFacets * k / count);
        if (k > 0) windows[k].begin += startShift(windows[k], k);
    }
    return windows;
}

// The windows' soups in file order, each facet numbered as the whole soup
// numbers it.
void joinWindows(std::vector<Window>& windows, FacetSoup& soup) {
    SoupMark total;
    for (const Window& window : windows) {
        total.positions += window.soup.positions.size();
        total.corners += window.soup.cornerFacets.size();
        total.facets += window.soup.faceNormals.size();
    }
    soup.clear();
    soup.positions.reserve(total.positions);
    soup.cornerFacets.reserve(total.corners);
    soup.faceNormals.reserve(total.facets);
    for (Window& window : windows) {
        const uint32_t firstFacet = uint32_t(soup.faceNormals.size());
        soup.positions.insert(soup.positions.end(), window.soup.positions.begin(),
                              window.soup.positions.end());
        soup.faceNormals.insert(soup.faceNormals.end(), window.soup.faceNormals.begin(),
                                window.soup.faceNormals.end());
        for (uint32_t facet : window.soup.cornerFacets)
            soup.cornerFacets.push_back(firstFacet + facet);
        window.soup.clear();
    }
}

}  // namespace

double sampleAsciiFacets(const InputFile& file, uint64_t textStart, bool keywordsInAnyCase,
                         uint32_t maxFacets, FacetSoup& soup) {
    soup.clear();
    const uint64_t textEnd = file.size();
    if (maxFacets == 0 || textStart >= textEnd) return 1.0;
    const AsciiLineReader reader(keywordsInAnyCase);
    std::vector<Window> windows = windowsOver(textStart, textEnd, maxFacets);
    parallelFor(windows.size(), [&](size_t k) { readWindow(file, reader, k == 0, windows[k]); });
    uint64_t covered = 0;
    for (const Window& window : windows) covered += window.coveredBytes;
    joinWindows(windows, soup);
    return std::max(1.0, double(textEnd - textStart) / double(std::max<uint64_t>(covered, 1)));
}

}  // namespace stlmesh

#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "AsciiLineReader.h"
#include "FacetFollower.h"
#include "Float3.h"

// Turns the text of an ASCII STL file into a triangle soup, reading the file
// in large blocks and parsing lines where they lie, without copying lines or
// allocating per token. What the lines mean is AsciiLineReader's and
// FacetFollower's; a last line without an end counts too, and a facet still
// open at the end of the file is closed there.
//
// The soup is kept compact: per facet one faceNormals entry; per corner its
// three floats in positions and the number of its facet in cornerFacets (so
// the corner's normal is faceNormals[cornerFacets[q]]).
//
// Each block is cut into parts read by a few threads at once. A part's
// first lines are kept aside until the facet state is the same whichever
// state the part starts in; from there the part builds its own piece of
// soup. The pieces are then joined in line order, the kept lines followed
// between them, so the soup is the one a single pass gives.
class AsciiStlParser {
public:
    AsciiStlParser(std::vector<float>& positions, std::vector<uint32_t>& cornerFacets,
                   std::vector<Float3>& faceNormals, bool keywordsInAnyCase);

    // Parses the file from its current position to its end. Memory beyond
    // the soup is one block (a fraction of expectedBytes, the file's size,
    // within fixed limits) and what its lines hold; a longer line is followed
    // in pieces of a block, its fields taken from its first block.
    void parseFile(std::FILE* file, uint64_t expectedBytes);

private:
    // What one thread made of its part of a block.
    struct Part {
        std::vector<KeywordLine> head;  // the lines before the states merge
        bool merged = false;            // whether they merged within the part
        FacetSoup piece;                // from the merge on
        FacetState end;                 // where the piece left the facet state
    };

    void parseLines(const char* first, const char* last);
    void readPart(const char* first, const char* last, Part& part) const;
    void appendPart(const Part& part);
    size_t followLongLine(std::FILE* file, std::vector<char>& block);

    std::vector<float>& positions;
    std::vector<uint32_t>& cornerFacets;
    std::vector<Float3>& faceNormals;
    FacetSoup soup;
    FacetFollower follower{soup};
    std::vector<Part> parts;
    const AsciiLineReader reader;
};

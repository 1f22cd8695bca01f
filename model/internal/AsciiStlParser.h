#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include <stlmesh/Float3.h>

#include "AsciiLineReader.h"
#include "FacetFollower.h"

namespace stlmesh {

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
// Each block is cut into parts read by all cores at once, while the next
// block is read from the file. A part's first lines are kept aside until the
// facet state is the same whichever state the part starts in; from there the
// part builds its own piece of soup. The kept lines are then followed in
// line order, each where the part before left off, and everything is copied
// into place at once, so the soup is the one a single pass gives.
class AsciiStlParser {
public:
    AsciiStlParser(SoupArray<float>& positions, SoupArray<uint32_t>& cornerFacets,
                   std::vector<Float3>& faceNormals, bool keywordsInAnyCase);

    // Parses the file from its current position to its end. Memory beyond
    // the soup is one block (a fraction of expectedBytes, the file's size,
    // within fixed limits) and what its lines hold; a longer line is followed
    // in pieces of a block, its fields taken from its first block.
    void parseFile(std::FILE* file, uint64_t expectedBytes);

    // Takes the facets that are complete, numbered from 0 as a soup of their
    // own, in file order; it may change or empty them. shareParsed is the
    // part of the file parsed so far, for estimates of what is to come.
    using FacetSink = std::function<void(FacetSoup& complete, double shareParsed)>;

    // Parses as above while the soup holds at most heldFacets facets and the
    // text so far promises no more. Past that, the complete facets are
    // handed to takeFacets, those held first, then after each block, and
    // only the facet still open is held, so that the soup never holds the
    // file: the soups handed on, in turn, make the one the whole parse
    // gives, and the caller's arrays are left empty. A file of no more
    // facets that keeps its promise is never handed on, and leaves the whole
    // soup in the caller's arrays.
    void parseFile(std::FILE* file, uint64_t expectedBytes, size_t heldFacets,
                   const FacetSink& takeFacets);

private:
    // Counts of the soup's entries, where a stretch of it starts.
    struct SoupSize {
        size_t positions = 0;
        size_t corners = 0;
        size_t facets = 0;
    };

    // What one thread made of its part of a block.
    struct Part {
        std::vector<KeywordLine> head;  // the lines before the states merge
        bool merged = false;            // whether they merged within the part
        FacetSoup piece;                // from the merge on, facets numbered from 0
        FacetState end;                 // where the piece left the facet state
        FacetSoup headSoup;             // what the head meant, numbered as the soup is
        SoupSize headAt, pieceAt;       // where both go in the soup
    };

    void parseLines(const char* first, const char* last);
    static void reserveForText(Part& part, size_t bytes);
    void readPart(const char* first, const char* last, Part& part) const;
    void placeParts();
    void reserveAhead(const SoupSize& size);
    void copyParts();
    bool holdsTooMany() const;
    void handOnCompleteFacets();
    double shareParsed() const;
    size_t followLongLine(std::FILE* file, std::vector<char>& block);

    SoupArray<float>& positions;
    SoupArray<uint32_t>& cornerFacets;
    std::vector<Float3>& faceNormals;
    FacetSoup soup;
    FacetState state;  // after the lines parsed so far
    uint64_t fileBytes = 0;
    uint64_t bytesParsed = 0;
    std::vector<Part> parts;
    const FacetSink* sink = nullptr;  // the complete facets' taker, if any
    size_t heldFacetLimit = 0;
    bool handingOn = false;
    FacetSoup openFacet;  // kept aside while the others are handed on
    const AsciiLineReader reader;
};

}  // namespace stlmesh

#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "Float3.h"

// Turns the text of an ASCII STL file into a triangle soup, reading the file
// in large blocks and parsing lines where they lie, without copying lines or
// allocating per token.
//
// What it reacts to: lines end at a line feed, a carriage return, or CR LF
// (a last line without an end counts too). Outside a facet, a line
// containing "facet" opens one; its normal is the 3rd, 4th and 5th fields
// when there are at least five, else (0, 0, 1). Inside a facet, a line
// containing "vertex" with at least four fields adds the corner of fields 2,
// 3 and 4; otherwise a line containing "endfacet" closes the facet. A facet
// that closes (or ends the file) without a corner leaves no normal.
// Everything else is skipped. Blanks and tabs separate fields (runs count as
// one). Keywords match in lowercase, or in any case when asked. Numbers
// convert as NumberToken does.
//
// The soup is kept compact: per facet one faceNormals entry; per corner its
// three floats in positions and the number of its facet in cornerFacets (so
// the corner's normal is faceNormals[cornerFacets[q]]).
//
// Each block's lines are read by a few threads at once, each reducing its
// lines to what they could mean; the meaning then follows in line order on
// one thread, so the soup is the one a single pass gives.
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
    // What a line containing one of the words could mean, with its numbers
    // already converted.
    struct KeywordLine {
        bool mentionsFacet;
        bool mentionsVertex;
        bool mentionsEndfacet;
        bool hasCorner;  // at least four fields
        Float3 facetNormal;
        Float3 corner;
    };

    // A field of a line, [begin, end).
    struct Field {
        const char* begin;
        const char* end;
    };

    void parseLines(const char* first, const char* last);
    size_t followLongLine(std::FILE* file, std::vector<char>& block);
    void follow(const KeywordLine& line);
    void closeFacet();
    void readKeywordLines(const char* first, const char* last,
                          std::vector<KeywordLine>& lines) const;
    bool readKeywordLine(const char* first, const char* last, KeywordLine& line) const;
    static void readFields(const char* first, const char* last, KeywordLine& line);
    static int splitFields(const char* first, const char* last, Field* fields, int most);
    bool contains(const char* first, const char* last, const char* word) const;
    static float number(const Field& field);

    std::vector<float>& positions;
    std::vector<uint32_t>& cornerFacets;
    std::vector<Float3>& faceNormals;
    std::vector<std::vector<KeywordLine>> linesPerPart;
    const bool anyCase;
    bool insideFacet = false;
    bool facetHasCorner = false;
};

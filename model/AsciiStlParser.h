#pragma once

#include <cstdint>
#include <vector>

#include "Float3.h"

// Turns the text of an ASCII STL file into a triangle soup, in one pass over
// the text held in memory, without copying lines or allocating per token.
//
// What it reacts to: lines are the characters up to each line feed (a last
// line without one counts too). Outside a facet, a line containing "facet"
// opens one; its normal is the 3rd, 4th and 5th blank-separated fields when
// there are at least five, else (0, 0, 1). Inside a facet, a line containing
// "vertex" with at least four fields adds the corner of fields 2, 3 and 4;
// otherwise a line containing "endfacet" closes the facet. Everything else
// is skipped. Only the blank separates fields (runs of blanks count as one);
// tabs and carriage returns belong to the fields. Numbers convert as
// NumberToken does.
//
// Appends to the four arrays: one faceNormals entry per facet; per corner
// three floats to vertices, the facet normal's three floats to normals, and
// the running corner number to indices.
class AsciiStlParser {
public:
    AsciiStlParser(std::vector<float>& vertices, std::vector<float>& normals,
                   std::vector<uint32_t>& indices, std::vector<Float3>& faceNormals);

    // Parses [first, last); it need not be terminated and nothing outside it
    // is read.
    void parse(const char* first, const char* last);

private:
    // A field of a line, [begin, end).
    struct Field {
        const char* begin;
        const char* end;
    };

    void takeLine(const char* first, const char* last);
    void openFacet(const char* first, const char* last);
    void addCorner(const char* first, const char* last);
    static int splitFields(const char* first, const char* last, Field* fields, int most);
    static bool contains(const char* first, const char* last, const char* word);
    static float number(const Field& field);

    std::vector<float>& vertices;
    std::vector<float>& normals;
    std::vector<uint32_t>& indices;
    std::vector<Float3>& faceNormals;
    bool insideFacet = false;
    Float3 facetNormal{0.0f, 0.0f, 1.0f};
};

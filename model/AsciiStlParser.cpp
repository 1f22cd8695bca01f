/*
 * Cuts the text at line feeds and passes the lines one by one to a small state machine: outside a
 * facet it waits for an opening line, inside one it takes corners until the closing line. That
 * state and the current normal are members, so they carry over from line to line and from one
 * parse call to the next. The results go straight into the caller's arrays, which are held by
 * reference and must outlive the parser.
 */
#include "AsciiStlParser.h"

#include <cstring>
#include <string_view>

#include "NumberToken.h"

AsciiStlParser::AsciiStlParser(std::vector<float>& vertexArray, std::vector<float>& normalArray,
                               std::vector<uint32_t>& indexArray,
                               std::vector<Float3>& faceNormalArray)
    : vertices(vertexArray), normals(normalArray), indices(indexArray), faceNormals(faceNormalArray) {}

void AsciiStlParser::parse(const char* first, const char* last) {
    while (first < last) {
        const void* lineFeed = std::memchr(first, '\n', size_t(last - first));
        const char* lineEnd = lineFeed ? static_cast<const char*>(lineFeed) : last;
        takeLine(first, lineEnd);
        first = lineFeed ? lineEnd + 1 : last;
    }
}

// The "vertex" test comes first, so a line holding both words adds a corner.
void AsciiStlParser::takeLine(const char* first, const char* last) {
    if (!insideFacet) {
        if (contains(first, last, "facet")) openFacet(first, last);
    } else if (contains(first, last, "vertex")) {
        addCorner(first, last);
    } else if (contains(first, last, "endfacet")) {
        insideFacet = false;
    }
}

void AsciiStlParser::openFacet(const char* first, const char* last) {
    Field fields[5];
    facetNormal = splitFields(first, last, fields, 5) == 5
                      ? Float3{number(fields[2]), number(fields[3]), number(fields[4])}
                      : Float3{0.0f, 0.0f, 1.0f};
    faceNormals.push_back(facetNormal);
    insideFacet = true;
}

void AsciiStlParser::addCorner(const char* first, const char* last) {
    Field fields[4];
    // A line with too few fields is dropped before anything is appended, so vertices, normals and
    // indices stay in step.
    if (splitFields(first, last, fields, 4) < 4) return;
    vertices.insert(vertices.end(), {number(fields[1]), number(fields[2]), number(fields[3])});
    normals.insert(normals.end(), {facetNormal.x, facetNormal.y, facetNormal.z});
    // The size is read before the push, so the first corner gets 0 and the next 1. These match the
    // vertex numbers only if the arrays started in step, as empty ones do.
    indices.push_back(uint32_t(indices.size()));
}

// Fills up to `most` fields and returns how many it found (at most `most`).
int AsciiStlParser::splitFields(const char* first, const char* last, Field* fields, int most) {
    int found = 0;
    const char* p = first;
    while (found < most) {
        while (p < last && *p == ' ') ++p;
        // Blanks at the end of a line stop here; without this test they would count as one more,
        // empty field.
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

float AsciiStlParser::number(const Field& field) { return NumberToken::toFloat(field.begin, field.end); }

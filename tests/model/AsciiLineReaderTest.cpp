/*
 * Holds two readings of an ASCII STL line against each other: readLine, which finds the line's end
 * and its meaning in one call, and findLineEnd followed by readByRules, which takes two. The first
 * test sends a table of usual and awkward lines, under four endings and both settings of the
 * reader's case flag, through a helper that compares line end, meaningfulness and content.
 * Agreement alone would miss a mistake shared by both readings, so the second test walks a short
 * text with readLine and checks literal values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "AsciiLineReader.h"

using stlmesh::AsciiLineReader;
using stlmesh::KeywordLine;

namespace {

uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// One string per reading makes a failed comparison print both in full. The normal "0 0 1" becomes
// "normal 0,0,1065353216". The normal counts only with mentionsFacet and the corner only with
// hasCorner, so leftovers in those fields otherwise go uncompared.
std::string describe(const KeywordLine& line) {
    std::string text = std::string(line.mentionsFacet ? "facet " : "") +
                       (line.mentionsVertex ? "vertex " : "") +
                       (line.mentionsEndfacet ? "endfacet " : "");
    if (line.mentionsFacet) {
        text += "normal " + std::to_string(bitsOf(line.facetNormal.x)) + "," +
                std::to_string(bitsOf(line.facetNormal.y)) + "," +
                std::to_string(bitsOf(line.facetNormal.z)) + " ";
    }
    if (line.hasCorner) {
        text += "corner " + std::to_string(bitsOf(line.corner.x)) + "," +
                std::to_string(bitsOf(line.corner.y)) + "," + std::to_string(bitsOf(line.corner.z));
    }
    return text;
}

// What readLine makes of the line, and what the rules make of the same line:
// the one-pass reading of the usual shapes must never change a meaning.
// The text is an exactly sized heap copy, so a read past it is caught by
// AddressSanitizer.
void expectLineMeansWhatTheRulesSay(const std::string& content, const std::string& lineEnd,
                                    bool anyCase) {
    const std::string text = content + lineEnd;
    // An empty content with an empty ending gives an empty range, for which data() may be null;
    // first and last are still equal.
    const std::vector<char> exact(text.begin(), text.end());
    const char* first = exact.data();
    const char* last = first + exact.size();
    const AsciiLineReader reader(anyCase);
    KeywordLine read{}, byRules{};
    bool meaningful = false;
    const char* end = reader.readLine(first, last, read, meaningful);
    const char* ruleEnd = AsciiLineReader::findLineEnd(first, last);
    const bool ruleMeaningful = reader.readByRules(first, ruleEnd, byRules);
    const std::string where = "line \"" + content + "\" ending " + std::to_string(lineEnd.size()) +
                              " bytes, any case " + std::to_string(anyCase);
    EXPECT_EQ(end - first, ruleEnd - first) << where;
    // Being fatal, this leaves only the helper: the caller's loops go on to the next line.
    ASSERT_EQ(meaningful, ruleMeaningful) << where;
    if (meaningful) {
        EXPECT_EQ(describe(read), describe(byRules)) << where;
    }
}

TEST(AsciiLineReader, EveryLineMeansWhatTheRulesSay) {
    const char* const lines[] = {
        // The shapes exporters write, in the spacing they use.
        "  facet normal 1.000000e+00 1.562500e-02 -3.125000e-02",
        "facet normal 0 0 1",
        "    outer loop",
        "      vertex 1.299589e+01 3.266912e-01 0.000000e+00",
        "vertex -0 0 -0.0",
        "vertex .5 5. -.5",
        "    endloop",
        "  endfacet",
        "",
        "   \t ",
        "\tvertex\t1\t2\t3\t",
        "vertex 1 2 3   ",
        "facet  normal   1 2 3",
        // The same shapes with something that changes their meaning or
        // their numbers.
        "vertex 1 2",
        "vertex 1 2 3 4",
        "vertex",
        "vertex1 2 3 4",
        "vertexfacet 1 2 3 4",
        "vertex facet 1 2 3",
        "vertex 1 2 3 endfacet",
        "vertex +1 2 3",
        "vertex 0x1p3 2 3",
        "vertex 1e 2 3",
        "vertex 1e+ 2 3",
        "vertex 1e5x 2 3",
        "vertex 1,5 2 3",
        "vertex inf -nan 3",
        "vertex 1e39 -1e39 1e-46",
        "vertex 1e400 1e-400 7e-46",
        "vertex 1.00000000000000000000001 123456789012345678 0.1234567890123456789",
        "vertex 9007199254740993 1e22 1e23",
        "vertex 1 2 3\v",
        "vertex 1 2 3\f",
        "vertex 1 2 3\x01",
        "vertex - . -.",
        "VERTEX 1 2 3",
        "Vertex 1 2 3",
        "facet normal 1 2",
        "facet normal 1 2 3 4",
        "facetnormal 1 2 3",
        "facet 1 2 3",
        "facet normal 1 2 3vertex",
        "facet normalvertex 1 2 3",
        "surfacet normal 1 2 3",
        "FACET NORMAL 1 2 3",
        "Facet Normal 1E+00 2e-01 3",
        "endfacet x",
        "endfacetvertex 1 2 3",
        "endfacet vertex 1 2 3",
        "ENDFACET",
        "endloop facet",
        "endloopvertex 1 2 3",
        "outer loop vertex 1 2 3",
        "outerloop",
        "outer",
        "endsolid facets",
        "solid vertex",
    };
    for (const char* line : lines) {
        // The last ending is none at all, so the line stops at the end of the data.
        for (const char* lineEnd : {"\n", "\r\n", "\r", ""}) {
            for (bool anyCase : {false, true})
                expectLineMeansWhatTheRulesSay(line, lineEnd, anyCase);
        }
    }
}

TEST(AsciiLineReader, ReadsTheUsualShapesAsTheFormatMeansThem) {
    const AsciiLineReader reader(false);
    const std::string text = "  facet normal 0 -1.5e+00 2\n      vertex 1 2 3\r\n  endfacet";
    const char* first = text.data();
    const char* last = first + text.size();
    KeywordLine line{};
    bool meaningful = false;

    // The returned pointer stands on the line break itself: "  facet normal 0 -1.5e+00 2" has 27
    // characters, so the '\n' is at offset 27. The caller must step over it, hence end + 1 below.
    const char* end = reader.readLine(first, last, line, meaningful);
    ASSERT_TRUE(meaningful);
    EXPECT_EQ(end - first, 27);
    EXPECT_TRUE(line.mentionsFacet && !line.mentionsVertex && !line.mentionsEndfacet);
    EXPECT_EQ(line.facetNormal.y, -1.5f);
    EXPECT_EQ(line.facetNormal.z, 2.0f);

    end = reader.readLine(end + 1, last, line, meaningful);
    ASSERT_TRUE(meaningful);
    EXPECT_EQ(*end, '\r');
    EXPECT_TRUE(line.mentionsVertex && line.hasCorner && !line.mentionsFacet);
    EXPECT_EQ(line.corner.x, 1.0f);
    EXPECT_EQ(line.corner.z, 3.0f);

    // CR LF counts as two line ends. The previous call stopped on '\r', so this one starts on '\n'
    // and finds an empty line, which has no meaning to report.
    end = reader.readLine(end + 1, last, line, meaningful);
    EXPECT_FALSE(meaningful) << "the empty line between CR and LF";
    end = reader.readLine(end + 1, last, line, meaningful);
    ASSERT_TRUE(meaningful);
    EXPECT_EQ(end, last);
    // "endfacet" contains "facet", so both flags are set.
    EXPECT_TRUE(line.mentionsFacet && line.mentionsEndfacet && !line.mentionsVertex);
}

}  // namespace

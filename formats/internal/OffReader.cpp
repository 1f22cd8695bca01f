/*
 * Turns OFF text into the points, normals and triangle corners of a soup. The header fixes how
 * many point and face lines follow; one loop then takes the content lines in order, points first,
 * so that each face can be checked against points already stored. Faces go through a SoupBuilder
 * that writes to the same soup the points are appended to. The parsing steps leave a bare reason
 * in problem, and the entry function puts the scanner's current line number in front of it.
 */
#include "OffReader.h"

#include <string_view>
#include <vector>

#include "SoupBuilder.h"
#include "TextScanner.h"

namespace stlmesh {

namespace {

// The next line with a token on it, its comment cut off.
bool nextContentLine(TextScanner& lines, std::string_view& line) {
    while (lines.nextLine(line)) {
        // Without a '#', find returns npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t\r") != std::string_view::npos) return true;
    }
    return false;
}

class OffParser {
public:
    OffParser(TriangleSoup& target, TextScanner& scanner)
        : soup(target), lines(scanner), builder(target) {}

    bool parse(std::string& problem);

private:
    bool parseHeader(std::string& problem);
    bool parsePoint(std::string_view line, std::string& problem);
    bool parseFace(std::string_view line, std::string& problem);

    TriangleSoup& soup;
    TextScanner& lines;
    SoupBuilder builder;
    bool withNormals = false;
    uint64_t pointCount = 0, faceCount = 0;
    std::vector<uint32_t> face;
};

bool OffParser::parseHeader(std::string& problem) {
    std::string_view line, token;
    if (!nextContentLine(lines, line) || !nextToken(line, token)) {
        problem = "no counts";
        return false;
    }
    // The keyword is optional: a first token that does not end in OFF stays in token and is read
    // as the point count below.
    if (token.size() >= 3 && token.substr(token.size() - 3) == "OFF") {
        const std::string_view prefix = token.substr(0, token.size() - 3);
        if (prefix != "" && prefix != "C" && prefix != "N" && prefix != "CN" && prefix != "NC") {
            problem = "unsupported header \"" + std::string(token) + "\"";
            return false;
        }
        withNormals = prefix.find('N') != std::string_view::npos;
        // The counts may share the keyword's line, as in "OFF 8 6 12"; the next content line is
        // taken only when nothing follows the keyword. Either way token holds the point count
        // afterwards.
        if (!nextToken(line, token)) {
            if (!nextContentLine(lines, line) || !nextToken(line, token)) {
                problem = "no counts";
                return false;
            }
        }
    }
    int64_t points = 0, faces = 0;
    std::string_view second;
    if (!parseIntegerToken(token, points) || !nextToken(line, second) ||
        !parseIntegerToken(second, faces) || points < 0 || faces < 0) {
        problem = "bad counts";
        return false;
    }
    pointCount = uint64_t(points);
    faceCount = uint64_t(faces);
    return true;
}

bool OffParser::parsePoint(std::string_view line, std::string& problem) {
    float values[6] = {};
    for (int i = 0; i < (withNormals ? 6 : 3); ++i) {
        std::string_view token;
        if (!nextToken(line, token) || !parseFloatToken(token, values[i])) {
            problem = withNormals ? "expected six numbers" : "expected three numbers";
            return false;
        }
    }
    // Point and normal are appended together, so entry i of both lists belongs to the same vertex.
    // parseFace relies on this when it passes one index list for both.
    soup.points.push_back(Float3{values[0], values[1], values[2]});
    if (withNormals) soup.normals.push_back(Float3{values[3], values[4], values[5]});
    return true;
}

bool OffParser::parseFace(std::string_view line, std::string& problem) {
    std::string_view token;
    int64_t count = 0;
    if (!nextToken(line, token) || !parseIntegerToken(token, count) || count < 3) {
        problem = "a face needs a corner count of at least three";
        return false;
    }
    face.clear();
    // Nothing is reserved from count, so a huge count on a short line simply fails at the first
    // missing index.
    for (int64_t i = 0; i < count; ++i) {
        int64_t index = 0;
        if (!nextToken(line, token) || !parseIntegerToken(token, index)) {
            problem = "expected " + std::to_string(count) + " indices";
            return false;
        }
        // The points are complete by now, because parse reads all of them before the first face.
        // With 8 points index 7 passes and 8 is refused.
        if (index < 0 || uint64_t(index) >= soup.points.size()) {
            problem = "index " + std::to_string(index) + " names no point (" +
                      std::to_string(soup.points.size()) + " points)";
            return false;
        }
        face.push_back(uint32_t(index));
    }
    builder.addPolygon(face.data(), withNormals ? face.data() : nullptr, face.size());
    return true;
}

bool OffParser::parse(std::string& problem) {
    if (!parseHeader(problem)) return false;
    std::string_view line;
    // With 8 points and 6 faces, i from 0 to 7 reads points and from 8 to 13 reads faces.
    for (uint64_t i = 0; i < pointCount + faceCount; ++i) {
        if (!nextContentLine(lines, line)) {
            // Each earlier line gave one point or one face, so i less the stored points is the
            // number of faces read: at i = 10 with 8 points, 2 faces.
            problem = "the file ends after " + std::to_string(soup.points.size()) + " of " +
                      std::to_string(pointCount) + " points and " +
                      std::to_string(i - soup.points.size()) + " of " + std::to_string(faceCount) +
                      " faces";
            return false;
        }
        if (!(i < pointCount ? parsePoint(line, problem) : parseFace(line, problem))) return false;
    }
    return true;
}

}  // namespace

// The soup has to come in without points, since the file's indices are used unshifted as positions
// in soup.points.
bool readOffSoup(const std::string& text, TriangleSoup& soup, std::string& problem) {
    TextScanner lines(text);
    if (!OffParser(soup, lines).parse(problem)) {
        problem = "Malformed OFF file, line " + std::to_string(lines.lineNumber()) + ": " + problem;
        return false;
    }
    soup.text = true;
    return true;
}

}  // namespace stlmesh

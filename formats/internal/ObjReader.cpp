/*
 * Parses OBJ text line by line into a TriangleSoup. readObjSoup feeds each line to ObjParser,
 * which appends points and normals straight to the soup and hands faces to SoupBuilder as
 * polygons. Indices are resolved against the lists as they stand when the face is met, so lines
 * must be handled in file order. The first bad line stops the reading and its number is put before
 * the problem text; what the soup got until then stays in it.
 */
#include "ObjReader.h"

#include <string_view>
#include <vector>

#include "SoupBuilder.h"
#include "TextScanner.h"

namespace stlmesh {

namespace {

class ObjParser {
public:
    explicit ObjParser(TriangleSoup& target) : soup(target), builder(target) {}

    // One line; false with the problem (without its line number) set.
    bool parseLine(std::string_view line, std::string& problem);

private:
    bool parseVector(std::string_view rest, std::vector<Float3>& list, std::string& problem);
    bool parseFace(std::string_view rest, std::string& problem);
    bool resolveIndex(std::string_view text, size_t listSize, const char* what, uint32_t& index,
                      std::string& problem);

    TriangleSoup& soup;
    SoupBuilder builder;
    // Scratch lists for one face, kept as members so that their memory is reused from face to
    // face.
    std::vector<uint32_t> facePoints, faceNormals;
};

bool ObjParser::parseLine(std::string_view line, std::string& problem) {
    std::string_view keyword;
    // nextToken moves line past the token it takes, so the calls below get only what follows the
    // keyword. A blank line yields no token and passes.
    if (!nextToken(line, keyword) || keyword[0] == '#') return true;
    if (keyword == "v") return parseVector(line, soup.points, problem);
    if (keyword == "vn") return parseVector(line, soup.normals, problem);
    if (keyword == "f") return parseFace(line, problem);
    return true;
}

bool ObjParser::parseVector(std::string_view rest, std::vector<Float3>& list,
                            std::string& problem) {
    float values[3];
    for (float& value : values) {
        std::string_view token;
        if (!nextToken(rest, token) || !parseFloatToken(token, value)) {
            problem = "expected three numbers";
            return false;
        }
    }
    list.push_back(Float3{values[0], values[1], values[2]});
    return true;
}

// A positive index counts from 1, a negative one back from the end of the
// list as the file has given it so far.
bool ObjParser::resolveIndex(std::string_view text, size_t listSize, const char* what,
                             uint32_t& index, std::string& problem) {
    int64_t value = 0;
    if (!parseIntegerToken(text, value) || value == 0) {
        problem = std::string("bad ") + what + " index \"" + std::string(text) + "\"";
        return false;
    }
    // With 5 points so far, 5 and -1 both give 4; 6 gives 5 and -6 gives -1, and the range check
    // refuses both.
    const int64_t resolved = value > 0 ? value - 1 : int64_t(listSize) + value;
    if (resolved < 0 || uint64_t(resolved) >= listSize) {
        problem = std::string(what) + " index " + std::to_string(value) + " names no " + what +
                  " (" + std::to_string(listSize) + " so far)";
        return false;
    }
    index = uint32_t(resolved);
    return true;
}

bool ObjParser::parseFace(std::string_view rest, std::string& problem) {
    facePoints.clear();
    faceNormals.clear();
    bool everyNormal = true;
    for (std::string_view corner; nextToken(rest, corner);) {
        const size_t slash = corner.find('/');
        uint32_t point = 0;
        // Without a slash the length is npos, so substr takes the whole token and a plain "7"
        // works too.
        if (!resolveIndex(corner.substr(0, slash), soup.points.size(), "point", point, problem))
            return false;
        facePoints.push_back(point);
        const size_t secondSlash =
            slash == std::string_view::npos ? slash : corner.find('/', slash + 1);
        // No second slash ("p" or "p/t") or nothing after it ("p//") means a corner without a
        // normal. What stands between the slashes is never parsed.
        if (secondSlash == std::string_view::npos || secondSlash + 1 == corner.size()) {
            everyNormal = false;
            continue;
        }
        uint32_t normal = 0;
        if (!resolveIndex(corner.substr(secondSlash + 1), soup.normals.size(), "normal", normal,
                          problem))
            return false;
        faceNormals.push_back(normal);
    }
    if (facePoints.size() < 3) {
        problem = "a face needs three corners";
        return false;
    }
    // faceNormals lines up with facePoints only if no corner went without a normal. In a mixed
    // face it is shorter, so it is withheld as a whole.
    builder.addPolygon(facePoints.data(), everyNormal ? faceNormals.data() : nullptr,
                       facePoints.size());
    return true;
}

}  // namespace

bool readObjSoup(const std::string& text, TriangleSoup& soup, std::string& problem) {
    ObjParser parser(soup);
    TextScanner lines(text);
    for (std::string_view line; lines.nextLine(line);) {
        if (!parser.parseLine(line, problem)) {
            problem =
                "Malformed OBJ file, line " + std::to_string(lines.lineNumber()) + ": " + problem;
            return false;
        }
    }
    // Set only once the whole text has parsed.
    soup.text = true;
    return true;
}

}  // namespace stlmesh

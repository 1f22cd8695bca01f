/*
 * Turns a file of some mesh format into a welded indexed model, leaving the parsing to a caller's
 * reader. The file is read whole, the reader turns its bytes into a triangle soup, and the soup is
 * bounded in size before its facts are recorded and its corners are welded into vertices, normals
 * and indices. A failed read or parse returns false with the problem text set, before anything is
 * stored in the loaded model.
 */
#include <cctype>
#include <cstring>
#include <new>
#include <stdexcept>

#include <stlmesh/StlModel.h>

#include "CornerWelder.h"
#include "InputFile.h"
#include "RecordStreamWelder.h"
#include "SoupPointCorners.h"

namespace stlmesh {

namespace {

// The article follows the first letter, matched in upper case only: "OBJ" gives "an OBJ file",
// "PLY" gives "a PLY file".
std::string fileOfFormat(const char* formatTitle) {
    return std::string(std::strchr("AEIOU", formatTitle[0]) ? "an " : "a ") + formatTitle + " file";
}

// The file's bytes live only while the reader parses them, not through the
// weld.
bool parseWhole(const InputFile& file, const char* formatTitle, const StlModel::SoupReader& reader,
                TriangleSoup& soup, std::string& problem) {
    std::string bytes;
    if (!file.readWhole(bytes)) {
        problem = "Failed to read " + fileOfFormat(formatTitle);
        return false;
    }
    return reader(bytes, soup, problem);
}

}  // namespace

bool StlModel::readWith(const char* path, const char* formatTitle, const SoupReader& reader) {
    return loadFrom(path, fileOfFormat(formatTitle),
                    [&](const InputFile& file, StlModel& loaded, std::string& problem) {
                        TriangleSoup soup;
                        if (!parseWhole(file, formatTitle, reader, soup, problem)) return false;
                        // Corner numbers are 32-bit, as for the largest binary STL file.
                        if (soup.cornerPoints.size() > 3 * RecordStreamWelder::kMostRecords)
                            throw std::bad_alloc();
                        loaded.facts.ascii = soup.text;
                        loaded.facts.sizeBytes = file.size();
                        loaded.facts.format = formatTitle;
                        // The cast matters because tolower is undefined for negative char values
                        // other than EOF.
                        for (char& c : loaded.facts.format)
                            c = char(std::tolower(static_cast<unsigned char>(c)));
                        loaded.facts.unit = soup.unit;
                        loaded.weldSoup(soup);
                        return true;
                    });
}

// The narrowing to 32 bits loses nothing only because readWith has already bounded the corner
// count.
void StlModel::weldSoup(const TriangleSoup& soup) {
    const uint32_t cornerCount = uint32_t(soup.cornerPoints.size());
    // Division drops an incomplete last triangle: 7 corners give 2 face normals, and 7 - 7 % 3 = 6
    // below.
    faceNormals.resize(cornerCount / 3);
    for (size_t t = 0; t < faceNormals.size(); ++t) {
        // A facet takes the normal of its first corner; the other two are not consulted.
        faceNormals[t] = soup.normals[soup.cornerNormals[3 * t]];
    }
    CornerWelder<SoupPointCorners>::weld(SoupPointCorners(soup), cornerCount,
                                         cornerCount - cornerCount % 3, vertices, normals, indices);
    rebuildInterleavedArray();
    computeBoundingBox();
}

}  // namespace stlmesh

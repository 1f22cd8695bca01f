/*
 * Builds the input meshes for the tool tests and moves raw bytes to and from disk, in binary mode
 * so that comparisons are exact.
 */
#pragma once

// Files for the stltool tests, written into the test's own directory.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CubeFixture.h"
#include "StlEncoder.h"
#include "StlFixtures.h"

namespace toolfixtures {

// The directory must end in a separator. The stream closes on return, so the bytes are out before
// the tool starts.
inline std::string writeIn(const std::string& directory, const std::string& name,
                           const std::string& bytes) {
    const std::string path = directory + name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

// A file that cannot be opened gives an empty string, not an error.
inline std::string readAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The count passed along always matches the facets given.
inline std::string binaryOf(const std::vector<Facet>& facets) {
    return StlEncoder::binary(facets, uint32_t(facets.size()));
}

// A cube whose numbers are not round: every float has all its bits in use.
inline std::vector<Facet> oddCube() {
    std::vector<Facet> facets = fixtures::cubeFacets(0.7f);
    for (Facet& facet : facets) {
        for (stlmesh::Float3& c : facet.corners)
            c = stlmesh::Float3{c.x + 0.1f, c.y * 1.3f - 2.2f, c.z + 10.01f};
    }
    return facets;
}

inline std::vector<Facet> openCube() {
    std::vector<Facet> facets = fixtures::cubeFacets(1.0f);
    // These two facets share an edge, so removing them leaves one hole with 3 + 3 - 2 = 4 boundary
    // edges.
    facets.erase(facets.begin(), facets.begin() + 2);
    return facets;
}

// A final newline adds no empty entry: "a\nb\n" gives two lines.
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) result.push_back(line);
    return result;
}

}  // namespace toolfixtures

#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include <stlmesh/Float3.h>

namespace stlmesh {
class TokenScanner;
}

// StlModel's reading and welding written plainly: the text split
// into lines and TokenScanner for ASCII with atof for numbers, one read per binary record,
// and the welds over ordered trees (a multimap from position to corner, a map
// from corner to representative). Slow but easy to check by eye, it is the
// reference that tests, the benchmark and the fuzzers hold the production
// reader and builds against. Not part of the program.
//
// Only the mesh arrays are kept; the interleaved array and the box follow
// from them (StlModel::setMesh builds both), and the error texts are
// checked by the reading tests.
class ReferenceStlModel {
public:
    bool read(const char* path);
    void buildIndexedMesh();
    void buildSmoothedMesh(float smoothingAngle);

    std::vector<float> vertices;
    std::vector<float> normals;
    std::vector<uint32_t> indices;
    std::vector<stlmesh::Float3> faceNormals;

private:
    using CornerMultimap = std::multimap<stlmesh::Float3, uint32_t, stlmesh::Float3Less>;

    struct PositionRun {
        CornerMultimap::const_iterator first;
        CornerMultimap::const_iterator last;
    };

    bool readAscii(const std::string& text, bool anyCase);
    bool readBinary(const char* path);
    void readFacetBody(const std::vector<std::string>& lines,
                       const std::vector<std::string>& searched, size_t& at,
                       stlmesh::TokenScanner& scanner, stlmesh::Float3 facetNormal);
    void releaseMeshArrays();

    stlmesh::Float3 positionOf(uint32_t vertex) const;
    stlmesh::Float3 normalOf(uint32_t vertex) const;
    void emptyScratch();
    void collectCorners();
    std::vector<PositionRun> listDistinctPositions() const;
    void mapEveryCornerToItself();
    void weldEqualNormalsAt(const PositionRun& run);
    void weldNearSeedAt(const PositionRun& run, float cosLimit);
    void takeFacetNormals();
    void emitWeldedArrays();

    std::vector<stlmesh::Float3> soupVertices;
    std::vector<stlmesh::Float3> soupNormals;
    CornerMultimap cornersByPosition;
    std::map<uint32_t, uint32_t> cornerWeldMap;
};

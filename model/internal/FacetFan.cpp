#include "FacetFan.h"

namespace stlmesh {

namespace {

bool allTriangles(const SoupArray<uint32_t>& cornerFacets, size_t facetCount) {
    if (cornerFacets.size() != 3 * facetCount) return false;
    for (size_t q = 0; q < cornerFacets.size(); ++q) {
        if (cornerFacets[q] != q / 3) return false;
    }
    return true;
}

struct FannedSoup {
    SoupArray<float> positions;
    SoupArray<uint32_t> cornerFacets;
    std::vector<Float3> faceNormals;

    void addCorner(const SoupArray<float>& from, size_t corner) {
        positions.insert(positions.end(), from.begin() + ptrdiff_t(3 * corner),
                         from.begin() + ptrdiff_t(3 * corner + 3));
        cornerFacets.push_back(uint32_t(faceNormals.size() - 1));
    }

    // The facet of corners [first, end) as triangles of its own.
    void addFan(const SoupArray<float>& from, size_t first, size_t end, const Float3& normal) {
        for (size_t k = first + 1; k + 1 < end; ++k) {
            faceNormals.push_back(normal);
            addCorner(from, first);
            addCorner(from, k);
            addCorner(from, k + 1);
        }
    }
};

}  // namespace

uint64_t fanOutFacets(SoupArray<float>& positions, SoupArray<uint32_t>& cornerFacets,
                      std::vector<Float3>& faceNormals) {
    if (allTriangles(cornerFacets, faceNormals.size())) return 0;
    FannedSoup fanned;
    uint64_t malformed = 0;
    for (size_t first = 0; first < cornerFacets.size();) {
        size_t end = first + 1;
        while (end < cornerFacets.size() && cornerFacets[end] == cornerFacets[first]) ++end;
        malformed += end - first != 3;
        fanned.addFan(positions, first, end, faceNormals[cornerFacets[first]]);
        first = end;
    }
    positions.swap(fanned.positions);
    cornerFacets.swap(fanned.cornerFacets);
    faceNormals.swap(fanned.faceNormals);
    return malformed;
}

}  // namespace stlmesh

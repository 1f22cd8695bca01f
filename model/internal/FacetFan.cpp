/*
 * Copies an ASCII soup triangle by triangle into a second one and swaps that in at the end, so the
 * source corners stay readable throughout the pass.
 */
#include "FacetFan.h"

namespace stlmesh {

namespace {

struct FannedSoup {
    SoupArray<float> positions;
    SoupArray<uint32_t> cornerFacets;
    std::vector<Float3> faceNormals;

    void addCorner(const SoupArray<float>& from, size_t corner) {
        positions.insert(positions.end(), from.begin() + ptrdiff_t(3 * corner),
                         from.begin() + ptrdiff_t(3 * corner + 3));
        // The facet's normal must already be pushed, since its corners take the number of the last
        // one.
        cornerFacets.push_back(uint32_t(faceNormals.size() - 1));
    }
};

}  // namespace

bool allTriangles(const SoupArray<uint32_t>& cornerFacets, size_t facetCount) {
    if (cornerFacets.size() != 3 * facetCount) return false;
    // The total alone is not enough: facets of 2 and 4 corners also make six, but corner 2 then
    // names facet 1, not 2 / 3 = 0.
    for (size_t q = 0; q < cornerFacets.size(); ++q) {
        if (cornerFacets[q] != q / 3) return false;
    }
    return true;
}

uint64_t fanOutFacets(SoupArray<float>& positions, SoupArray<uint32_t>& cornerFacets,
                      std::vector<Float3>& faceNormals) {
    if (allTriangles(cornerFacets, faceNormals.size())) return 0;
    FannedSoup fanned;
    const uint64_t malformed =
        forEachFanTriangle(cornerFacets, [&](size_t c0, size_t c1, size_t c2, uint32_t facet) {
            // Repeated for each triangle of a fan: five corners give three normals, two corners
            // none.
            fanned.faceNormals.push_back(faceNormals[facet]);
            for (size_t corner : {c0, c1, c2}) fanned.addCorner(positions, corner);
        });
    positions.swap(fanned.positions);
    cornerFacets.swap(fanned.cornerFacets);
    faceNormals.swap(fanned.faceNormals);
    return malformed;
}

}  // namespace stlmesh

#pragma once

#include <cstdint>
#include <vector>

#include <stlmesh/Float3.h>

#include "SoupArray.h"

namespace stlmesh {

// Makes every facet of an ASCII soup a triangle, so that a facet of another
// corner count never shifts the corners of the facets after it: a facet of
// one or two corners is dropped, and one of n > 3 corners becomes the fan of
// n - 2 triangles (c0, ck, ck+1), each a facet of its own with the file's
// normal. A fan covers a flat convex polygon, as exporters that write one
// mean it, where cutting to three corners would leave a hole.
//
// The soup is as AsciiStlParser leaves it (cornerFacets[q] the facet of
// corner q, facets in order, each with at least one corner). Returns the
// number of facets that had other than three corners; a soup without such a
// facet is left untouched, at the cost of one pass over cornerFacets.
uint64_t fanOutFacets(SoupArray<float>& positions, SoupArray<uint32_t>& cornerFacets,
                      std::vector<Float3>& faceNormals);

// Whether every facet of such a soup has three corners, in order, so that
// it is already the soup fanOutFacets makes.
bool allTriangles(const SoupArray<uint32_t>& cornerFacets, size_t facetCount);

// The triangles fanOutFacets makes, without making them: calls
// triangle(c0, c1, c2, facet) for each, in order, with the soup's corner
// numbers and the facet they come from. Returns the number of facets of
// other than three corners.
template <class Triangle>
uint64_t forEachFanTriangle(const SoupArray<uint32_t>& cornerFacets, Triangle&& triangle) {
    uint64_t malformed = 0;
    for (size_t first = 0; first < cornerFacets.size();) {
        size_t end = first + 1;
        while (end < cornerFacets.size() && cornerFacets[end] == cornerFacets[first]) ++end;
        malformed += end - first != 3;
        for (size_t k = first + 1; k + 1 < end; ++k) triangle(first, k, k + 1, cornerFacets[first]);
        first = end;
    }
    return malformed;
}

}  // namespace stlmesh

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

}  // namespace stlmesh

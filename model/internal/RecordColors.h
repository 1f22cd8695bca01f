#pragma once

#include <cstddef>
#include <vector>

#include <stlmesh/FacetColor.h>

namespace stlmesh {

// The colour scheme an 80-byte binary header announces: materialise with its
// object colour when it holds "COLOR=" and four bytes after it, else
// solidView until the records say otherwise (FacetColor.h).
StlColorScheme colorSchemeOfHeader(const unsigned char* header);

// The colours of `count` records, which are facets firstFacet and on. A file
// without colour costs one look at each record's attribute: under solidView
// `colors` stays empty until a record has bit 15 set, and is then made for
// every facet so far (those before without colour). Under materialise every
// facet has a colour.
void collectRecordColors(const unsigned char* records, size_t count, size_t firstFacet,
                         const StlColorScheme& scheme, std::vector<FacetColor>& colors);

}  // namespace stlmesh

#pragma once

#include <cstdint>

#include "FacetFollower.h"
#include "InputFile.h"

namespace stlmesh {

// Facets spread evenly over the text of an ASCII STL file too large to read
// whole, read with the same lines, keywords and facets as the whole read
// (AsciiLineReader, FacetFollower).
//
// The text from `textStart` to the end is cut into evenly spaced regions,
// each read on its own thread: from the first line that starts in the
// region (past a fixed pseudo-random part of it, where the region holds
// more than room for its share: its run then falls anywhere in it, not in
// step with its neighbours), lines are passed over until one opens a facet ("facet" without
// "endfacet" or "vertex"), and from there whole facets are taken until the
// region's share of `maxFacets` is reached or the next facet would open in
// the following region. A facet cut off by a region's end is finished; one
// cut off by the window's limits is dropped, never taken in part. Memory
// beyond the soup is one bounded piece of text per thread, whatever the
// file's size.
//
// Fills `soup` (numbered from 0, in file order) and returns the spread: the
// text's bytes per byte whose facets were all taken, at least 1.
double sampleAsciiFacets(const InputFile& file, uint64_t textStart, bool keywordsInAnyCase,
                         uint32_t maxFacets, FacetSoup& soup);

}  // namespace stlmesh

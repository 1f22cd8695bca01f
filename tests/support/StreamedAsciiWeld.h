#pragma once

#include <cstddef>
#include <string>

#include <stlmesh/StlModel.h>

// The ASCII read's weld as the parse goes, run from outside the model with
// any number of facets held before the handing on starts (0: every block's
// facets are welded as the block is parsed), for the tests and the fuzzers
// that hold it against the whole read: a read of fewer facets than the model
// holds never takes this path. Returns a description of the first
// difference from `whole`, the model's read of the same ASCII file, in its
// vertices, normals, indices, face normals or malformed count, compared bit
// for bit; empty when there is none.
std::string streamedWeldDifference(const std::string& path, size_t heldFacets,
                                   const stlmesh::StlModel& whole);

// The same weld with nothing kept but the count of its triangles: what the
// read's weld as it parses holds, for the memory tests. Returns why it did
// not run or handed nothing on; empty when it did.
std::string streamedWeldTriangles(const std::string& path, size_t heldFacets, size_t& triangles);

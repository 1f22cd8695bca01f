#pragma once

#include <atomic>
#include <cstdint>

#include <stlmesh/StlModel.h>

// A coarse version of a mesh, to draw while it moves: vertex clustering. The
// box is cut into cubic cells; the vertices in one cell become one, at their
// mean position with the sum of their normals scaled to unit length; a
// triangle whose three corners fall in three different cells is kept, once
// (a triangle of the same cells in the same turning sense is dropped), and
// every other one vanishes. Works on any triangle soup, connected or not,
// in linear time.
//
// Measured against meshoptimizer's simplifiers on a 20M-triangle torus
// (13.5M vertices) to 200k triangles, on one core: see the benchmark's
// simplification rows; the figures are in the code where the choice is made.

// Fills `level` with about `targetTriangles` triangles clustered from
// `model`'s whole triangles (at most twice as many), their vertices numbered
// in order of first use. The cell side starts from the model's surface
// area (each cell of a surface gives about two triangles) and grows while
// the result has too many. Vertices with a coordinate that is not finite
// fall in no cell: their triangles are dropped. Polls `cancelled` as it
// goes. Returns false, with `level` untouched, when cancelled, when memory
// runs out, or when the model has no triangle to keep.
bool clusterVertices(const stlmesh::StlModel& model, uint32_t targetTriangles,
                     const std::atomic<bool>& cancelled, stlmesh::StlModel& level);

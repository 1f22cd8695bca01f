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
// Hand-written because it wins against meshoptimizer's simplifiers
// (bench/SimplifyBenchmark.cpp, one thread each, medians of runs in turn on
// a shared machine): to about 200k triangles from a 20M-triangle torus it
// took 0.70 s against meshopt_simplifySloppy's 1.80 s and meshopt_simplify's
// 29.1 s (positions welded first), from 5M 0.27 s against 0.55 s and 5.9 s;
// drawn at 500 x 500 its picture differs from the full mesh's in 213 pixels
// by more than 4 levels (sloppy 1371, simplify 6457) and in 4 by more than
// 16 (452, 259), with 187k triangles against their 198k and 200k.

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

#pragma once

namespace stlmesh {
class StlModel;
}

// A sample of a file's triangles leaves gaps where the triangles it skipped
// were. Drawn as square points (splats) of this many pixels at the corners of
// the faces turned to the viewer, it covers the model's surface again.

// The splat width for `sample` drawn `pictureHeight` pixels high at the
// viewer's framing (60 degrees of height at twice the radius of its box):
// the sample's mean longest triangle edge in pixels, times the root of
// `spread` (the file's triangles per triangle sampled). From 1 to 8 pixels;
// 1 for an empty sample or a box beyond the float range.
int splatSizeFor(const stlmesh::StlModel& sample, double spread, int pictureHeight);

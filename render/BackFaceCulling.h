#pragma once

namespace stlmesh {
class StlModel;
}

// Whether every back face of the model lies behind a front face for a
// camera outside its bounding sphere, as every picture's camera is: the mesh
// is closed, each edge run along as often one way as the other (corners
// joined by position as the read welds them, -0 equal to +0), its positions
// are finite, and it encloses a positive volume (wound counter-clockwise
// seen from outside). Culling the back faces of such a model leaves its
// picture as it is and halves what the GL draws.
//
// The edges are compared by a 64-bit hash of each run, summed: a closed mesh
// always passes, an open one fails but for odds of about 2^-64 (a file made
// to pass would only show holes in its picture). A closed mesh with a shell
// wound inside out inside a larger volume passes too and shows that shell
// from within. Linear time on a few threads; no memory beyond a hash a
// vertex.
bool backFacesAreHidden(const stlmesh::StlModel& model);

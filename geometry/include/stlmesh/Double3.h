#pragma once

namespace stlmesh {

// Three doubles x, y, z: a point or vector where single precision would lose
// the answer (a centre between two floats, a difference far from the origin).
struct Double3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

}  // namespace stlmesh

#pragma once

#include <vector>

#include "Facet.h"

namespace fixtures {

// The 12 facets of the cube from (-half, -half, -half) to (half, half, half),
// wound counter-clockwise seen from outside, two per face with the face's
// unit normal. Welded it gives 24 vertices: four per face.
inline std::vector<Facet> cubeFacets(float half) {
    std::vector<Facet> facets;
    // Each face: its normal axis and sign, and two in-plane axes chosen so
    // that u x v points along the normal.
    const int faces[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            const int u = faces[axis][1];
            const int v = faces[axis][2];
            auto corner = [&](float a, float b) {
                float p[3];
                p[axis] = sign * half;
                p[u] = a * half;
                p[v] = b * half * sign;
                return stlmesh::Float3{p[0], p[1], p[2]};
            };
            float n[3] = {0.0f, 0.0f, 0.0f};
            n[axis] = sign;
            const stlmesh::Float3 normal{n[0], n[1], n[2]};
            const stlmesh::Float3 a = corner(-1, -1), b = corner(1, -1), c = corner(1, 1),
                                  d = corner(-1, 1);
            facets.push_back({normal, {a, b, c}});
            facets.push_back({normal, {a, c, d}});
        }
    }
    return facets;
}

}  // namespace fixtures

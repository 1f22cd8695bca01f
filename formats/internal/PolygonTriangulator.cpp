/*
 * Cuts a polygon by projecting it onto a coordinate plane and choosing there between a fan and ear
 * clipping. triangulate fills planeX, planeY and ring, which clipEars then reads and shrinks, so
 * it can only run afterwards. The numbers in ring and in the result are positions in corners, not
 * indices of the mesh.
 */
#include "PolygonTriangulator.h"

#include <cmath>

namespace stlmesh {

namespace {

struct Normal {
    double x, y, z;
};

// Newell's method: the polygon's area normal, sound for concave polygons
// and for ones that are not quite planar.
Normal newellNormal(const std::vector<Float3>& corners) {
    Normal n{0, 0, 0};
    for (size_t i = 0; i < corners.size(); ++i) {
        const Float3& a = corners[i];
        const Float3& b = corners[(i + 1) % corners.size()];
        n.x += (double(a.y) - b.y) * (double(a.z) + b.z);
        n.y += (double(a.z) - b.z) * (double(a.x) + b.x);
        n.z += (double(a.x) - b.x) * (double(a.y) + b.y);
    }
    return n;
}

// Twice the signed area of the triangle in the plane (positive: turns left).
double turn(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// The ring 0, 2, 3, 5 gives 0 2 3 and 0 3 5; fewer than three corners give nothing.
void appendFan(const std::vector<uint32_t>& ring, std::vector<uint32_t>& triangles) {
    for (size_t i = 1; i + 1 < ring.size(); ++i) {
        triangles.insert(triangles.end(), {ring[0], ring[i], ring[i + 1]});
    }
}

}  // namespace

void PolygonTriangulator::triangulate(const std::vector<Float3>& corners,
                                      std::vector<uint32_t>& triangles) {
    if (corners.size() < 3) return;
    ring.resize(corners.size());
    for (size_t i = 0; i < ring.size(); ++i) ring[i] = uint32_t(i);
    if (corners.size() == 3) {
        triangles.insert(triangles.end(), {0, 1, 2});
        return;
    }
    // Project along the normal's largest axis, keeping the winding positive.
    const Normal n = newellNormal(corners);
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // Dropping the axis where the normal is largest keeps the projected area as large as possible;
    // ties go to x, then y.
    const int drop = ax >= ay && ax >= az ? 0 : (ay >= az ? 1 : 2);
    const double sign = (drop == 0 ? n.x : drop == 1 ? n.y : n.z) < 0 ? -1.0 : 1.0;
    planeX.resize(corners.size());
    planeY.resize(corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
        const Float3& c = corners[i];
        const double u = drop == 0 ? c.y : c.x;
        const double v = drop == 2 ? c.y : c.z;
        // The axes are (y, z), (z, x) or (x, y), so a positive normal component means left turns.
        // For a negative one sign mirrors planeY: the clockwise square (0,0) (0,1) (1,1) (1,0)
        // becomes (0,0) (0,-1) (1,-1) (1,0), which turns left.
        planeX[i] = drop == 1 ? v : u;
        planeY[i] = (drop == 1 ? u : v) * sign;
    }
    bool convex = true;
    for (size_t i = 0; i < corners.size() && convex; ++i) {
        const size_t j = (i + 1) % corners.size(), k = (i + 2) % corners.size();
        convex = turn(planeX[i], planeY[i], planeX[j], planeY[j], planeX[k], planeY[k]) >= 0;
    }
    if (convex || corners.size() > kMostEarClippedCorners) {
        appendFan(ring, triangles);
        return;
    }
    clipEars(triangles);
}

void PolygonTriangulator::clipEars(std::vector<uint32_t>& triangles) {
    // Counts the corners tried in a row without a cut. Once it reaches the ring's size no corner
    // is an ear and the loop ends; a cut resets it, since the neighbours have changed.
    size_t misses = 0;
    for (size_t at = 0; ring.size() > 3 && misses < ring.size();) {
        const size_t count = ring.size();
        const uint32_t a = ring[(at + count - 1) % count], b = ring[at % count],
                       c = ring[(at + 1) % count];
        bool ear = turn(planeX[a], planeY[a], planeX[b], planeY[b], planeX[c], planeY[c]) > 0;
        for (size_t k = 0; k < count && ear; ++k) {
            const uint32_t p = ring[k];
            if (p == a || p == b || p == c) continue;
            // A corner on the edge of the triangle, with a turn of 0, also blocks the ear.
            ear = !(turn(planeX[a], planeY[a], planeX[b], planeY[b], planeX[p], planeY[p]) >= 0 &&
                    turn(planeX[b], planeY[b], planeX[c], planeY[c], planeX[p], planeY[p]) >= 0 &&
                    turn(planeX[c], planeY[c], planeX[a], planeY[a], planeX[p], planeY[p]) >= 0);
        }
        if (ear) {
            triangles.insert(triangles.end(), {a, b, c});
            // at stays put and so names the corner after the one removed; the modulo below wraps
            // it when that was the last entry.
            ring.erase(ring.begin() + std::ptrdiff_t(at % count));
            misses = 0;
        } else {
            ++at;
            ++misses;
        }
        at %= ring.size();
    }
    // With three corners left this adds the last triangle. Five corners give two ears and this
    // one, n - 2 in all.
    appendFan(ring, triangles);
}

}  // namespace stlmesh

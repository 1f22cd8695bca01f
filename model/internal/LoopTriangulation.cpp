/*
 * Fills a closed loop of corners with triangles by working up from short spans of it to the whole.
 * triangulateLoop gives the loop's own edges zero weight, then has fillSpan settle longer and
 * longer spans i .. j, each built from two shorter ones already in the shared FillTable. The
 * choice stored for the whole loop tells whether a fill exists, and collectFacets follows the
 * choices back down from there to list the facets.
 */
#include "LoopTriangulation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace stlmesh {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Without this margin, rounding in the angles of a flat loop would decide between its fills before
// their areas are compared.
constexpr double kEqualAngle = 1e-4;
// Never a real choice, since a chosen corner lies strictly between i and j.
constexpr uint32_t kNoChoice = UINT32_MAX;

struct Vector {
    double x = 0, y = 0, z = 0;
};

Vector minus(const Float3& a, const Float3& b) {
    return {double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z};
}

// Gives the exact zero vector when the corners have no usable cross product; the negated test also
// catches a NaN length. bend recognises that zero.
Vector unitNormal(const Float3& p, const Float3& q, const Float3& r) {
    const Vector u = minus(q, p), v = minus(r, p);
    const Vector n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (!(length > 0.0) || !std::isfinite(length)) return {};
    return {n.x / length, n.y / length, n.z / length};
}

bool isZero(const Vector& v) {
    return v.x == 0.0 && v.y == 0.0 && v.z == 0.0;
}

// The angle between a new facet's normal and a neighbour's: pi for a new
// facet without a normal, 0 against a neighbour without one.
double bend(const Vector& facet, const Vector& neighbour) {
    if (isZero(facet)) return kPi;
    if (isZero(neighbour)) return 0.0;
    const double cosine = facet.x * neighbour.x + facet.y * neighbour.y + facet.z * neighbour.z;
    // Rounding can carry the product of two unit vectors just past 1, where acos would return NaN.
    return std::acos(std::max(-1.0, std::min(1.0, cosine)));
}

// The infinite defaults mark a span that has no fill; fillSpan skips such spans by their area.
struct Weight {
    double angle = std::numeric_limits<double>::infinity();
    double area = std::numeric_limits<double>::infinity();
};

bool isBetter(const Weight& a, const Weight& b) {
    if (std::fabs(a.angle - b.angle) > kEqualAngle) return a.angle < b.angle;
    return a.area < b.area;
}

// The table over pairs (i, j), i < j: the best fill of the corners i .. j
// closed by the edge from j back to i, the corner it joins to that edge, and
// the normal of the facet on that edge.
class FillTable {
public:
    // The sizes are widened before multiplying, and n must stay declared ahead of the vectors it
    // sizes. A loop of 1000 corners takes a million entries in each.
    explicit FillTable(uint32_t cornerCount)
        : n(cornerCount),
          weights(size_t(n) * n),
          choices(size_t(n) * n, kNoChoice),
          normals(size_t(n) * n) {}

    Weight& weight(uint32_t i, uint32_t j) { return weights[size_t(i) * n + j]; }
    uint32_t& choice(uint32_t i, uint32_t j) { return choices[size_t(i) * n + j]; }
    Vector& normal(uint32_t i, uint32_t j) { return normals[size_t(i) * n + j]; }

private:
    uint32_t n;
    std::vector<Weight> weights;
    std::vector<uint32_t> choices;
    std::vector<Vector> normals;
};

struct Loop {
    const std::vector<Float3>& corners;
    std::vector<Vector> outside;
    const std::function<bool(uint32_t, uint32_t)>& mayJoin;
    uint32_t size() const { return uint32_t(corners.size()); }
};

// The normal of the facet beyond the edge from i to j, seen from the fill of
// i .. j: the outside facet of a loop edge, or the fill's facet on it.
Vector normalBeyond(const Loop& loop, FillTable& table, uint32_t i, uint32_t j) {
    if (j == i + 1) return loop.outside[i];
    return table.normal(i, j);
}

void fillSpan(const Loop& loop, FillTable& table, uint32_t i, uint32_t j) {
    const uint32_t last = loop.size() - 1;
    const bool isLoopEdge = i == 0 && j == last;
    // A refused span keeps its infinite weight, so no longer span can build on it. The span 0 ..
    // last is closed by a loop edge, which needs no permission.
    if (!isLoopEdge && !loop.mayJoin(i, j)) return;
    for (uint32_t k = i + 1; k < j; ++k) {
        const Weight& left = table.weight(i, k);
        const Weight& right = table.weight(k, j);
        if (!std::isfinite(left.area) || !std::isfinite(right.area)) continue;
        const Float3 &p = loop.corners[i], &q = loop.corners[k], &r = loop.corners[j];
        const Vector facet = unitNormal(p, q, r);
        // The worst angle so far covers both halves and the new facet's bend across its edges to
        // k. Its bend across the edge i, j is counted later, by the span that builds on this one.
        double angle =
            std::max({left.angle, right.angle, bend(facet, normalBeyond(loop, table, i, k)),
                      bend(facet, normalBeyond(loop, table, k, j))});
        // The loop's closing edge has its outside facet beyond it, and only the full span meets
        // that edge.
        if (isLoopEdge) angle = std::max(angle, bend(facet, loop.outside[last]));
        const Vector u = minus(q, p), v = minus(r, p);
        const Vector cross{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        const double area =
            left.area + right.area +
            0.5 * std::sqrt(cross.x * cross.x + cross.y * cross.y + cross.z * cross.z);
        const Weight candidate{angle, area};
        if (table.choice(i, j) == kNoChoice || isBetter(candidate, table.weight(i, j))) {
            table.weight(i, j) = candidate;
            table.choice(i, j) = k;
            table.normal(i, j) = facet;
        }
    }
}

// An explicit stack replaces recursion, which could go as deep as the loop is long. With four
// corners and choice(0, 3) = 1, it emits {0, 1, 3}, then from span 1 .. 3 {1, 2, 3}; spans of one
// edge yield nothing.
void collectFacets(FillTable& table, uint32_t last, LoopTriangulation& result) {
    std::vector<std::array<uint32_t, 2>> spans{{0, last}};
    while (!spans.empty()) {
        const auto [i, j] = spans.back();
        spans.pop_back();
        if (j < i + 2) continue;
        const uint32_t k = table.choice(i, j);
        result.facets.push_back({i, k, j});
        spans.push_back({i, k});
        spans.push_back({k, j});
    }
}

}  // namespace

bool triangulateLoop(const std::vector<Float3>& corners, const std::vector<Float3>& outsideNormals,
                     const std::function<bool(uint32_t, uint32_t)>& mayJoin,
                     LoopTriangulation& result) {
    const uint32_t n = uint32_t(corners.size());
    if (n < 3) return false;
    Loop loop{corners, {}, mayJoin};
    for (const Float3& normal : outsideNormals)
        loop.outside.push_back({normal.x, normal.y, normal.z});
    FillTable table(n);
    for (uint32_t i = 0; i + 1 < n; ++i) table.weight(i, i + 1) = Weight{0.0, 0.0};
    // Increasing length ensures that both parts of a span are settled before it is.
    for (uint32_t span = 2; span < n; ++span)
        for (uint32_t i = 0; i + span < n; ++i) fillSpan(loop, table, i, i + span);
    if (table.choice(0, n - 1) == kNoChoice) return false;
    result.facets.clear();
    collectFacets(table, n - 1, result);
    return true;
}

}  // namespace stlmesh

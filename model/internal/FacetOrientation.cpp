#include "FacetOrientation.h"

#include <algorithm>
#include <cmath>

#include "ChunkedPasses.h"

namespace stlmesh {

namespace {

constexpr double kPi = 3.14159265358979323846;

constexpr uint64_t kMostEnclosureWork = uint64_t(1) << 28;

constexpr uint32_t kUsesPerChunk = 3 << 15;

// Room for a few more items than asked, so that an orientation after the
// fills, a little larger, reuses the memory of the one before them rather
// than fresh pages (at 1M triangles the second orientation took 6 fresh huge
// pages for its links, at up to 7 ms each on a loaded machine).
template <class T>
void reserveWithRoom(std::vector<T>& items, size_t count) {
    if (items.capacity() < count) items.reserve(count + count / 32);
}

// For every use of a manifold edge (an edge of two uses), the facet of the
// edge's other use, with kSameWay set when the two run the same way along it
// (then one of the two facets must be reversed to agree); kNoNeighbour for
// the other uses. Triangle numbers are below 2^31 (three uses each fit in 32
// bits), which leaves the top bit free. Found on a few threads, each pair by
// its second use.
constexpr uint32_t kSameWay = uint32_t(1) << 31;
constexpr uint32_t kNoNeighbour = UINT32_MAX;

void findNeighbours(const MeshEdgeMap& map, std::vector<uint32_t>& neighbour) {
    reserveWithRoom(neighbour, map.useCount());
    neighbour.resize(map.useCount());
    auto isSecondUse = [&](uint32_t use) {
        return map.edgeOfUse[use] != use && map.edgeUses(use) == 2;
    };
    visitInChunks(map.useCount(), kUsesPerChunk, [&](uint32_t first, uint32_t last) {
        for (uint32_t use = first; use < last; ++use)
            if (!isSecondUse(use)) neighbour[use] = kNoNeighbour;
    });
    visitInChunks(map.useCount(), kUsesPerChunk, [&](uint32_t first, uint32_t last) {
        for (uint32_t use = first; use < last; ++use) {
            if (!isSecondUse(use)) continue;
            const uint32_t partner = map.edgeOfUse[use];
            const uint32_t way = map.runsUp(use) == map.runsUp(partner) ? kSameWay : 0;
            neighbour[use] = partner / 3 | way;
            neighbour[partner] = use / 3 | way;
        }
    });
}

constexpr uint8_t kUnreached = 2;

// How far down the queue the flood asks for a facet's links before it gets
// there: the queue jumps about the mesh, and a link waits on memory (at 1M
// triangles a flood took 10 ms where it took 16 without).
constexpr size_t kPrefetchAhead = 32;

// Floods one component from `seed`, then keeps the side most of it had.
// result.flip holds kUnreached for a facet not yet reached, else whether it
// is to be reversed. The flood reads only the neighbours and its own marks,
// not the map (at 1M triangles 11-18 ms a flood, where it took 25-35 ms
// reading the map's uses and positions). Each disagreeing edge is met from
// both its facets, so twice.
void floodComponent(uint32_t seed, Orientation& result) {
    const std::vector<uint32_t>& neighbour = result.neighbours;
    std::vector<uint8_t>& flip = result.flip;
    std::vector<uint32_t>& facets = result.components.facets;
    const size_t first = facets.size();
    size_t flipped = 0, disagreements = 0, boundaryUses = 0;
    flip[seed] = 0;
    facets.push_back(seed);
    for (size_t next = first; next < facets.size(); ++next) {
        if (next + kPrefetchAhead < facets.size())
            __builtin_prefetch(&neighbour[3 * size_t(facets[next + kPrefetchAhead])]);
        const uint32_t t = facets[next];
        for (uint32_t use = 3 * t; use < 3 * t + 3; ++use) {
            const uint32_t link = neighbour[use];
            if (link == kNoNeighbour) {
                ++boundaryUses;
                continue;
            }
            const uint32_t n = link & ~kSameWay;
            // Opposite directions agree; the same direction needs one of the
            // two reversed.
            const uint8_t wanted = flip[t] ^ uint8_t(link >> 31);
            if (flip[n] == kUnreached) {
                flip[n] = wanted;
                flipped += wanted;
                facets.push_back(n);
            } else {
                disagreements += flip[n] != wanted;
            }
        }
    }
    if (2 * flipped > facets.size() - first) {
        for (size_t i = first; i < facets.size(); ++i) flip[facets[i]] ^= 1;
    }
    result.unorientableEdges += uint32_t(disagreements / 2);
    result.components.closed.push_back(boundaryUses == 0 && disagreements == 0);
    result.components.start.push_back(uint32_t(facets.size()));
}

struct Box {
    double low[3] = {INFINITY, INFINITY, INFINITY};
    double high[3] = {-INFINITY, -INFINITY, -INFINITY};

    void add(const Float3& p) {
        const double c[3] = {p.x, p.y, p.z};
        for (int i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], c[i]);
            high[i] = std::max(high[i], c[i]);
        }
    }
    bool contains(const double (&p)[3]) const {
        for (int i = 0; i < 3; ++i)
            if (p[i] < low[i] || p[i] > high[i]) return false;
        return true;
    }
};

void differenceOf(const Float3& p, const double (&origin)[3], double (&d)[3]) {
    d[0] = p.x - origin[0];
    d[1] = p.y - origin[1];
    d[2] = p.z - origin[2];
}

double dot3(const double (&a)[3], const double (&b)[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double triple(const double (&a)[3], const double (&b)[3], const double (&c)[3]) {
    return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
           a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// Six times the signed volume of the tetrahedron of a facet and a point.
double volumeTerm(const RepairMesh& mesh, uint32_t facet, const double (&origin)[3]) {
    double a[3], b[3], c[3];
    differenceOf(mesh.corner(facet, 0), origin, a);
    differenceOf(mesh.corner(facet, 1), origin, b);
    differenceOf(mesh.corner(facet, 2), origin, c);
    return triple(a, b, c);
}

constexpr uint32_t kTermsPerChunk = 1 << 14;
constexpr uint32_t kTermsPerBlock = 1 << 17;

// Six times the signed volume, taken about the component's first corner so
// that a part far from the origin keeps its digits. A large part's terms are
// found on a few threads a block at a time, then added in the facets' order:
// the sum is the one a single pass makes, and the facets' corners, met in
// the order of a flood, were waited for one by one (at 5M triangles the sum
// took 22-37 ms where one thread took 50-75).
double signedVolume(const RepairMesh& mesh, const uint32_t* facets, size_t count) {
    const Float3 o = mesh.corner(facets[0], 0);
    const double origin[3] = {o.x, o.y, o.z};
    double volume = 0.0;
    if (count <= kTermsPerChunk) {
        for (size_t i = 0; i < count; ++i) volume += volumeTerm(mesh, facets[i], origin);
        return volume;
    }
    std::vector<double> terms(std::min<size_t>(count, kTermsPerBlock));
    for (size_t done = 0; done < count; done += terms.size()) {
        const uint32_t block = uint32_t(std::min(terms.size(), count - done));
        visitInChunks(block, kTermsPerChunk, [&](uint32_t first, uint32_t last) {
            for (uint32_t i = first; i < last; ++i)
                terms[i] = volumeTerm(mesh, facets[done + i], origin);
        });
        for (uint32_t i = 0; i < block; ++i) volume += terms[i];
    }
    return volume;
}

// How many times the closed surface winds around the point: the solid angles
// of its facets seen from there (Van Oosterom and Strackee), over 4 pi.
double windingNumber(const RepairMesh& mesh, const uint32_t* facets, size_t count,
                     const double (&point)[3]) {
    double total = 0.0;
    for (size_t i = 0; i < count; ++i) {
        double a[3], b[3], c[3];
        differenceOf(mesh.corner(facets[i], 0), point, a);
        differenceOf(mesh.corner(facets[i], 1), point, b);
        differenceOf(mesh.corner(facets[i], 2), point, c);
        const double la = std::sqrt(dot3(a, a)), lb = std::sqrt(dot3(b, b)),
                     lc = std::sqrt(dot3(c, c));
        const double denominator =
            la * lb * lc + dot3(a, b) * lc + dot3(a, c) * lb + dot3(b, c) * la;
        total += 2.0 * std::atan2(triple(a, b, c), denominator);
    }
    return total / (4.0 * kPi);
}

void centroidOf(const RepairMesh& mesh, uint32_t facet, double (&point)[3]) {
    const Float3 p = mesh.corner(facet, 0), q = mesh.corner(facet, 1), r = mesh.corner(facet, 2);
    point[0] = (double(p.x) + q.x + r.x) / 3.0;
    point[1] = (double(p.y) + q.y + r.y) / 3.0;
    point[2] = (double(p.z) + q.z + r.z) / 3.0;
}

}  // namespace

void orientConsistently(const MeshEdgeMap& map, Orientation& result) {
    const uint32_t triangleCount = map.useCount() / 3;
    findNeighbours(map, result.neighbours);
    reserveWithRoom(result.flip, triangleCount);
    result.flip.assign(triangleCount, kUnreached);
    reserveWithRoom(result.components.facets, triangleCount);
    result.components.facets.clear();
    result.components.start.assign(1, 0);
    result.components.closed.clear();
    result.unorientableEdges = 0;
    for (uint32_t t = 0; t < triangleCount; ++t) {
        if (result.flip[t] == kUnreached) floodComponent(t, result);
    }
}

void applyFlips(RepairMesh& mesh, const std::vector<uint8_t>& flip) {
    for (uint32_t t = 0; t < mesh.triangleCount(); ++t)
        if (flip[t]) mesh.flip(t);
}

uint32_t turnClosedComponentsOutward(RepairMesh& mesh, const FacetComponents& components) {
    auto facetsOf = [&](uint32_t c) { return components.facets.data() + components.start[c]; };
    auto sizeOf = [&](uint32_t c) { return size_t(components.start[c + 1] - components.start[c]); };
    std::vector<uint32_t> closed;
    std::vector<uint8_t> insideOut;
    for (uint32_t c = 0; c < components.count(); ++c) {
        if (!components.closed[c]) continue;
        closed.push_back(c);
        insideOut.push_back(signedVolume(mesh, facetsOf(c), sizeOf(c)) < 0.0);
    }
    // The boxes are only for the enclosure tests of inside-out parts.
    if (std::find(insideOut.begin(), insideOut.end(), 1) == insideOut.end()) return 0;
    std::vector<Box> boxes;
    for (uint32_t c : closed) {
        Box box;
        for (size_t i = 0; i < sizeOf(c); ++i)
            for (int k = 0; k < 3; ++k) box.add(mesh.corner(facetsOf(c)[i], k));
        boxes.push_back(box);
    }
    uint32_t turned = 0;
    // Box tests and facets in winding numbers: past this many, a file of
    // countless inside-out parts would take quadratic time, and the parts
    // not yet tested count as enclosed by none.
    uint64_t enclosureWork = 0;
    for (size_t i = 0; i < closed.size(); ++i) {
        const uint32_t c = closed[i];
        if (!insideOut[i]) continue;
        double point[3];
        centroidOf(mesh, facetsOf(c)[0], point);
        bool enclosed = false;
        for (size_t j = 0; j < closed.size() && !enclosed && enclosureWork < kMostEnclosureWork;
             ++j) {
            ++enclosureWork;
            if (j == i || !boxes[j].contains(point)) continue;
            enclosureWork += sizeOf(closed[j]);
            const double winding =
                windingNumber(mesh, facetsOf(closed[j]), sizeOf(closed[j]), point);
            enclosed = std::fabs(winding) > 0.5;
        }
        if (enclosed) continue;
        for (size_t k = 0; k < sizeOf(c); ++k) mesh.flip(facetsOf(c)[k]);
        ++turned;
    }
    return turned;
}

}  // namespace stlmesh

#pragma once

#include <cstdint>
#include <vector>

#include "Facet.h"

// Deterministic triangle soups for tests, benchmarks and fuzz seeds. The same
// arguments give the same soup, bit for bit, on every run.
class MeshGenerator {
public:
    // A closed torus of rings x segments quads, two triangles each, with every
    // grid position computed once (so neighbouring facets share positions
    // bit for bit) and facet normals quantised to a coarse grid (so
    // neighbouring facets often share normals and their corners weld).
    static std::vector<Facet> torus(uint32_t rings, uint32_t segments);

    // A torus with about triangleCount triangles (a multiple of 2).
    static std::vector<Facet> torusOfAbout(uint32_t triangleCount);

    // Random triangles whose corners come from a small pool of positions and
    // whose normals come from a small pool that includes values differing
    // only in the sign of a zero, NaNs with various payloads and infinities;
    // positions also hold NaNs and infinities now and then.
    static std::vector<Facet> randomSoup(uint64_t seed, uint32_t triangleCount);
};

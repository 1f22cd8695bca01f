#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <stlmesh/ParallelFor.h>

namespace stlmesh {

// Passes over the items [0, count) of a mesh (its uses, its triangles),
// chunk by chunk on a few threads: the repair's passes over a large mesh
// each take a few milliseconds this way where one thread took tens.

// visit(first, last) for every chunk [first, last) of perChunk items.
template <class Visit>
void visitInChunks(uint32_t count, uint32_t perChunk, const Visit& visit) {
    parallelFor((size_t(count) + perChunk - 1) / perChunk, [&](size_t chunk) {
        const uint32_t first = uint32_t(chunk * perChunk);
        visit(first, uint32_t(std::min<size_t>(count, size_t(first) + perChunk)));
    });
}

// What visit(item, found) pushes onto found for every item, gathered in the
// order of the items. Throws std::bad_alloc.
template <class Found, class Visit>
std::vector<Found> gatherInOrder(uint32_t count, uint32_t perChunk, const Visit& visit) {
    std::vector<std::vector<Found>> found((size_t(count) + perChunk - 1) / perChunk);
    visitInChunks(count, perChunk, [&](uint32_t first, uint32_t last) {
        std::vector<Found>& some = found[first / perChunk];
        for (uint32_t item = first; item < last; ++item) visit(item, some);
    });
    std::vector<Found> all;
    for (const std::vector<Found>& some : found) all.insert(all.end(), some.begin(), some.end());
    return all;
}

}  // namespace stlmesh

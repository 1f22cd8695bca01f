#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace stlmesh {

// Keys by the position ids of corners, for the hash maps that look edges
// and triangles up.

// An edge's key: the unordered pair of its ends' ids.
inline uint64_t edgeKey(uint32_t a, uint32_t b) {
    return uint64_t(std::min(a, b)) << 32 | std::max(a, b);
}

// A triangle's key: its three ids in ascending order, the same for every
// order and either winding of its corners.
using TriangleKey = std::array<uint32_t, 3>;

inline TriangleKey triangleKey(const uint32_t* cornerIds) {
    TriangleKey ids{cornerIds[0], cornerIds[1], cornerIds[2]};
    std::sort(ids.begin(), ids.end());
    return ids;
}

struct TriangleKeyHash {
    size_t operator()(const TriangleKey& ids) const {
        return size_t((uint64_t(ids[0]) * 0x9E3779B97F4A7C15ull) ^
                      (uint64_t(ids[1]) * 0xC2B2AE3D27D4EB4Full) ^ ids[2]);
    }
};

}  // namespace stlmesh

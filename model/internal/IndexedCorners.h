#pragma once

#include <cstdint>

#include <stlmesh/Float3.h>

#include "WeldKey.h"

namespace stlmesh {

// The corners of a mesh held as arrays, for CornerWelder: corner q is the
// vertex that indices[q] names, with its position and its normal. Every index
// must name a vertex of both arrays; the arrays must outlive the view.
class IndexedCorners {
public:
    using Key = WeldKey<6>;

    IndexedCorners(const float* vertexArray, const float* normalArray, const uint32_t* indexArray)
        : vertices(vertexArray), normals(normalArray), indices(indexArray) {}

    Float3 position(uint32_t corner) const { return at(vertices, corner); }
    Float3 normal(uint32_t corner) const { return at(normals, corner); }

    bool key(uint32_t corner, Key& key) const {
        const float* position = vertices + 3 * size_t(indices[corner]);
        const float* normal = normals + 3 * size_t(indices[corner]);
        const float values[6] = {position[0], position[1], position[2],
                                 normal[0],   normal[1],   normal[2]};
        return key.set(values);
    }

private:
    Float3 at(const float* array, uint32_t corner) const {
        const float* first = array + 3 * size_t(indices[corner]);
        return Float3{first[0], first[1], first[2]};
    }

    const float* vertices;
    const float* normals;
    const uint32_t* indices;
};

}  // namespace stlmesh

/*
 * Adds a polygon to the soup by copying its points to a scratch list, having that triangulated and
 * mapping the resulting positions back to the caller's indices.
 */
#include "SoupBuilder.h"

#include <stlmesh/Float3Math.h>

namespace stlmesh {

void SoupBuilder::addPolygon(const uint32_t* points, const uint32_t* normals, size_t cornerCount) {
    corners.clear();
    triangles.clear();
    for (size_t i = 0; i < cornerCount; ++i) corners.push_back(soup.points[points[i]]);
    triangulator.triangulate(corners, triangles);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const uint32_t* corner = &triangles[t];
        // Without given normals each triangle appends one computed normal, and its three corners
        // share that last entry.
        if (!normals) {
            soup.normals.push_back(
                computeFaceNormal(corners[corner[0]], corners[corner[1]], corners[corner[2]]));
        }
        for (int c = 0; c < 3; ++c) {
            soup.cornerPoints.push_back(points[corner[c]]);
            soup.cornerNormals.push_back(normals ? normals[corner[c]]
                                                 : uint32_t(soup.normals.size() - 1));
        }
    }
}

}  // namespace stlmesh

// Reads the STL file it is given with the embedded library and prints its
// triangle count and the squared length of its bounding box's diagonal,
// computed with the project's own Float3.
#include <cstdio>

#include <stlmesh/BoundingBox.h>
#include <stlmesh/StlModel.h>

#include "Float3.h"

int main(int argc, char** argv) {
    stlmesh::StlModel model;
    if (argc != 2 || !model.read(argv[1])) {
        std::fprintf(stderr, "stlmesh_embedding: %s\n", model.getErrorMessage().c_str());
        return 1;
    }
    const stlmesh::BoundingBox& box = model.bounds();
    const Float3 diagonal{double(box.maxX) - box.minX, double(box.maxY) - box.minY,
                          double(box.maxZ) - box.minZ};
    std::printf("%u triangles, diagonal squared %.3f\n", model.triangleCount(),
                lengthSquared(diagonal));
    return 0;
}

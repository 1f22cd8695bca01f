// A program outside the tree, built against the installed StlMesh package:
// prints the library's version and the triangle count and surface area of
// the STL file it is given.
#include <cstdio>

#include <stlmesh/MeshMeasures.h>
#include <stlmesh/StlModel.h>
#include <stlmesh/Version.h>

int main(int argc, char** argv) {
    stlmesh::StlModel model;
    if (argc != 2 || !model.read(argv[1])) {
        std::fprintf(stderr, "stlmesh_consumer: %s\n", model.getErrorMessage().c_str());
        return 1;
    }
    const double area =
        stlmesh::computeSurfaceArea(model.vertexData(), model.indexData(), model.indexCount());
    std::printf("StlMesh %s: %u triangles, area %.3f\n", stlmesh::stlviewVersion,
                model.triangleCount(), area);
    return 0;
}

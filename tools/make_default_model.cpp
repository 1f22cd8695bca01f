// Writes the viewer's default model, a 50,000-triangle solid of revolution
// with flat and curved regions, as binary STL to the path given.
#include <cstdio>

#include <stlmesh/StlModel.h>

#include "LatheSolid.h"

using stlmesh::StlModel;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_default_model OUTPUT.stl\n");
        return 2;
    }
    const IndexedMesh mesh = buildLatheSolid(defaultModelProfile(), 250);
    const uint32_t vertexCount = uint32_t(mesh.vertices.size() / 3);
    StlModel model;
    model.setMesh(mesh.vertices.data(), vertexCount, mesh.normals.data(), vertexCount,
                  mesh.indices.data(), uint32_t(mesh.indices.size()));
    // Each triangle's first corner carries its quad's normal, which the
    // writer stores as the facet normal.
    if (!model.saveBinary(argv[1], nullptr)) {
        std::fprintf(stderr, "make_default_model: %s\n", model.getErrorMessage().c_str());
        return 1;
    }
    return 0;
}

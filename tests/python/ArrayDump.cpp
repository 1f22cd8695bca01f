// Writes the arrays that the library reads from an STL file, for the Python
// module's tests to compare with its arrays bit for bit:
//   stlview_array_dump IN.stl OUT
// OUT holds, for the vertices, normals, indices, face normals and facet
// colours (4 bytes each) in turn, the element count (uint64, little-endian)
// and then the elements' bytes.
// Exit 1, with the library's message, when the read fails.

#include <cstdint>
#include <cstdio>
#include <vector>

#include <stlmesh/StlModel.h>

using stlmesh::Float3;
using stlmesh::StlModel;

namespace {

template <class Element>
void writeArray(std::FILE* out, const Element* data, uint64_t count) {
    std::fwrite(&count, sizeof count, 1, out);
    if (count > 0) std::fwrite(data, sizeof(Element), count, out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: stlview_array_dump IN.stl OUT\n");
        return 2;
    }
    StlModel model;
    if (!model.read(argv[1])) {
        std::fprintf(stderr, "%s\n", model.getErrorMessage().c_str());
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) return 1;
    const std::vector<Float3>& faceNormals = model.getFaceNormals();
    writeArray(out, model.vertexData(), uint64_t(model.vertexCount()) * 3);
    writeArray(out, model.normalData(), uint64_t(model.normalCount()) * 3);
    writeArray(out, model.indexData(), model.indexCount());
    writeArray(out, reinterpret_cast<const float*>(faceNormals.data()),
               uint64_t(faceNormals.size()) * 3);
    writeArray(out, reinterpret_cast<const uint8_t*>(model.facetColors().data()),
               uint64_t(model.facetColors().size()) * 4);
    return std::fclose(out) == 0 ? 0 : 1;
}

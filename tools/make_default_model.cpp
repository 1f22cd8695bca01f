// Writes the viewer's default model, a 50,000-triangle solid of revolution
// with flat and curved regions, as binary STL to the path given.
#include <cstdio>
#include <cstring>

#include "LatheSolid.h"

namespace {

bool writeBinaryStl(const char* path, const IndexedMesh& mesh) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    // The header must not start with "solid", or readers take it for ASCII.
    char header[80] = {};
    std::strncpy(header, "debugger_50k: default model of the viewer", sizeof header - 1);
    const uint32_t triangles = uint32_t(mesh.indices.size() / 3);
    bool ok = std::fwrite(header, 1, 80, file) == 80 && std::fwrite(&triangles, 4, 1, file) == 1;
    for (uint32_t t = 0; ok && t < triangles; ++t) {
        float record[12];
        std::memcpy(record, &mesh.normals[3 * mesh.indices[3 * t]], 12);
        for (int c = 0; c < 3; ++c) std::memcpy(record + 3 + 3 * c, &mesh.vertices[3 * mesh.indices[3 * t + c]], 12);
        const uint16_t attributes = 0;
        ok = std::fwrite(record, 4, 12, file) == 12 && std::fwrite(&attributes, 2, 1, file) == 1;
    }
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_default_model OUTPUT.stl\n");
        return 2;
    }
    const IndexedMesh mesh = buildLatheSolid(defaultModelProfile(), 250);
    if (!writeBinaryStl(argv[1], mesh)) {
        std::fprintf(stderr, "make_default_model: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

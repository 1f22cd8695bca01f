// Reads arbitrary bytes as an STL file, writes what was read in both
// encodings, and reads each file back. Binary keeps every value: each corner
// of a whole triangle keeps its position (up to the sign of a zero, since the
// second weld may merge it into an earlier corner whose zero has the other
// sign), and each facet takes the bits of its first corner's normal, or,
// where that normal has no direction (zero or not finite, as when a facet of
// the text gave fewer than three corners), the normal of the written
// triangle's corners, as the reader computes it. ASCII rounds numbers, so
// only the counts must survive.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <stlmesh/StlModel.h>

#include "FuzzFile.h"

using stlmesh::Float3;
using stlmesh::StlModel;

namespace {

void failUnless(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "round trip broken: %s\n", what);
    std::abort();
}

bool sameBits(const float* a, const float* b) {
    return std::memcmp(a, b, 3 * sizeof(float)) == 0;
}

bool sameValues(const float* a, const float* b) {
    for (int i = 0; i < 3; ++i) {
        if (!(a[i] == b[i]) && std::memcmp(a + i, b + i, sizeof(float)) != 0) return false;
    }
    return true;
}

Float3 float3At(const float* floats, uint32_t vertex) {
    const float* v = floats + 3 * size_t(vertex);
    return Float3{v[0], v[1], v[2]};
}

bool hasDirection(const Float3& n) {
    return !(n.x == 0 && n.y == 0 && n.z == 0) && std::isfinite(n.x) && std::isfinite(n.y) &&
           std::isfinite(n.z);
}

void checkBinaryRoundTrip(const StlModel& original, const StlModel& reread) {
    const uint32_t triangles = original.triangleCount();
    failUnless(reread.indexCount() == 3 * triangles, "binary: corner count");
    failUnless(reread.getFaceNormals().size() == triangles, "binary: facet count");
    for (uint32_t corner = 0; corner < 3 * triangles; ++corner) {
        failUnless(sameValues(original.vertexData() + 3 * size_t(original.indexData()[corner]),
                              reread.vertexData() + 3 * size_t(reread.indexData()[corner])),
                   "binary: corner position");
    }
    for (uint32_t t = 0; t < triangles; ++t) {
        const Float3 written = float3At(original.normalData(), original.indexData()[3 * t]);
        const Float3 expected =
            hasDirection(written)
                ? written
                : StlModel::computeFaceNormal(
                      float3At(original.vertexData(), original.indexData()[3 * t]),
                      float3At(original.vertexData(), original.indexData()[3 * t + 1]),
                      float3At(original.vertexData(), original.indexData()[3 * t + 2]));
        failUnless(sameBits(&expected.x, &reread.getFaceNormals()[t].x), "binary: facet normal");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = FuzzFile::write(data, size);
    StlModel original;
    if (!original.read(path.c_str())) return 0;
    const std::string written = path + ".written";

    failUnless(original.saveBinary(written.c_str(), nullptr), "binary: save");
    StlModel binary;
    failUnless(binary.read(written.c_str()), "binary: read back");
    checkBinaryRoundTrip(original, binary);

    failUnless(original.saveAscii(written.c_str(), nullptr), "ascii: save");
    StlModel ascii;
    failUnless(ascii.read(written.c_str()), "ascii: read back");
    failUnless(ascii.indexCount() == 3 * original.triangleCount(), "ascii: corner count");
    failUnless(ascii.getFaceNormals().size() == original.triangleCount(), "ascii: facet count");
    std::remove(written.c_str());
    return 0;
}

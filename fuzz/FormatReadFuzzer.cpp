// Reads arbitrary bytes as a mesh file of one format (FUZZ_FORMAT), checks
// the mesh it gives, writes it back in the same format and reads that:
// OBJ and PLY keep every welded array (up to the bits of a NaN, which the
// text forms spell "nan"), OFF every corner's position. 3MF is read and
// checked only: lib3mf writes six decimals and refuses to write values that
// are not finite.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <stlmesh/MeshFileReader.h>
#include <stlmesh/MeshFileWriter.h>
#include <stlmesh/StlModel.h>

#include "FuzzFile.h"

using stlmesh::MeshFormat;
using stlmesh::readMeshFileAs;
using stlmesh::StlModel;
using stlmesh::writeMeshFile;

namespace {

void failUnless(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "format read broken: %s\n", what);
    std::abort();
}

bool sameValue(float a, float b) {
    return a == b ? std::signbit(a) == std::signbit(b) : (a != a && b != b);
}

bool sameFloats(const float* a, const float* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (!sameValue(a[i], b[i])) return false;
    }
    return true;
}

void checkMesh(const StlModel& model) {
    failUnless(model.vertexCount() == model.normalCount(), "vertex and normal counts");
    failUnless(model.indexCount() % 3 == 0, "whole triangles");
    failUnless(model.getFaceNormals().size() == model.triangleCount(), "a normal per facet");
    for (uint32_t q = 0; q < model.indexCount(); ++q) {
        failUnless(model.indexData()[q] < model.vertexCount(), "index in range");
    }
}

// OFF keeps positions only, so the read back takes its normals from the
// winding and may weld corners the original kept apart by their normals; the
// weld counts -0 equal to +0 and keeps its first corner's sign.
bool sameWeldedPosition(const float* a, const float* b) {
    for (int i = 0; i < 3; ++i) {
        if (!(a[i] == b[i] || (a[i] != a[i] && b[i] != b[i]))) return false;
    }
    return true;
}

void checkPositionsPerCorner(const StlModel& a, const StlModel& b) {
    failUnless(a.indexCount() == b.indexCount(), "corner count");
    for (uint32_t q = 0; q < a.indexCount(); ++q) {
        failUnless(sameWeldedPosition(a.vertexData() + 3 * size_t(a.indexData()[q]),
                                      b.vertexData() + 3 * size_t(b.indexData()[q])),
                   "corner position");
    }
}

void checkSameArrays(const StlModel& a, const StlModel& b) {
    failUnless(a.vertexCount() == b.vertexCount(), "vertex count");
    failUnless(sameFloats(a.vertexData(), b.vertexData(), 3 * size_t(a.vertexCount())), "vertices");
    failUnless(sameFloats(a.normalData(), b.normalData(), 3 * size_t(a.vertexCount())), "normals");
    failUnless(a.indexCount() == b.indexCount(), "index count");
    for (uint32_t q = 0; q < a.indexCount(); ++q) {
        failUnless(a.indexData()[q] == b.indexData()[q], "indices");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = FuzzFile::write(data, size);
    StlModel original;
    if (!readMeshFileAs(original, path.c_str(), FUZZ_FORMAT)) return 0;
    checkMesh(original);
    if (FUZZ_FORMAT == MeshFormat::threeMf) return 0;
    const std::string written = path + ".written";
    std::string message;
    failUnless(writeMeshFile(original, written, {FUZZ_FORMAT, false, nullptr}, message), "write");
    StlModel reread;
    failUnless(readMeshFileAs(reread, written.c_str(), FUZZ_FORMAT), "read back");
    checkMesh(reread);
    if (FUZZ_FORMAT == MeshFormat::off) {
        checkPositionsPerCorner(original, reread);
    } else {
        checkSameArrays(original, reread);
    }
    std::remove(written.c_str());
    return 0;
}

// Reads arbitrary bytes as an STL file with the production reader and with
// the reference reader, and stops at the first difference in any output:
// a crash, a sanitizer report or a different bit is a finding. The same
// bytes are read as samples too: one that fits the file must equal the whole
// read, and a small one of a binary file must give the whole read's
// triangles at the places it picks. An ASCII file is also welded as it is
// parsed, as a long one is, which must give the whole read's mesh.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <stlmesh/StlEncoding.h>
#include <stlmesh/StlModel.h>

#include "FuzzFile.h"
#include "ModelComparison.h"
#include "ReferenceStlModel.h"
#include "StreamedAsciiWeld.h"

using stlmesh::detectStlEncoding;
using stlmesh::StlEncoding;
using stlmesh::StlModel;

namespace {

void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

bool isBinary(const std::string& path, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    const bool binary = detectStlEncoding(file, size) == StlEncoding::binary;
    std::fclose(file);
    return binary;
}

// The weld folds -0 into +0, so a corner may take the sign of a zero from
// an earlier corner that the sample skipped; otherwise floats match in
// every bit (NaNs never merge).
bool sameFloats(const float* a, const float* b) {
    for (int i = 0; i < 3; ++i)
        if (!(a[i] == b[i]) && std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return false;
    return true;
}

// Corner k of triangle t as drawn: its position and normal.
bool sameCorner(const StlModel& a, uint32_t t, const StlModel& b, uint32_t u, uint32_t k) {
    const size_t va = a.indexData()[3 * t + k], vb = b.indexData()[3 * u + k];
    return sameFloats(a.vertexData() + 3 * va, b.vertexData() + 3 * vb) &&
           sameFloats(a.normalData() + 3 * va, b.normalData() + 3 * vb);
}

// A sample reads a file whole when it fits: a binary file by its records, an
// ASCII file by its size (sampleWholeTextBytes), since its facets are not
// counted before they are read. No file holds more facets than bytes, so a
// sample of as many triangles as the file has bytes fits whatever the text;
// the facet count (dropped malformed facets included) covers the rest.
uint32_t fittingSampleSize(size_t size, const StlModel& whole) {
    const uint64_t facets = whole.triangleCount() + whole.fileFacts().malformedFacets;
    return uint32_t(std::min<uint64_t>(std::max<uint64_t>(facets + 1, size), UINT32_MAX));
}

void checkSamples(const std::string& path, size_t size, const StlModel& whole) {
    StlModel fitting;
    double spread = 0.0;
    if (!fitting.readSample(path.c_str(), fittingSampleSize(size, whole), spread))
        fail("a fitting sample failed", fitting.getErrorMessage());
    const std::string difference = ModelComparison::firstDifference(fitting, whole);
    if (!difference.empty()) fail("a fitting sample differs from the whole read", difference);

    const uint32_t picked = 1 + uint32_t(size % 5);
    StlModel small;
    if (!small.readSample(path.c_str(), picked, spread))
        fail("a small sample failed", small.getErrorMessage());
    if (!isBinary(path, size) || picked >= whole.triangleCount()) return;
    if (small.triangleCount() != picked) fail("a binary sample's size", std::to_string(picked));
    for (uint32_t i = 0; i < picked; ++i) {
        const uint32_t t = uint32_t(uint64_t(i) * whole.triangleCount() / picked);
        for (uint32_t k = 0; k < 3; ++k)
            if (!sameCorner(small, i, whole, t, k))
                fail("a sampled record differs", std::to_string(t));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = FuzzFile::write(data, size);
    StlModel model;
    ReferenceStlModel reference;
    const bool modelRead = model.read(path.c_str());
    const bool referenceRead = reference.read(path.c_str());
    const std::string difference = ModelComparison::firstDifference(model, reference);
    if (modelRead != referenceRead || !difference.empty())
        fail("fast and reference reads differ", difference);
    if (modelRead) checkSamples(path, size, model);
    if (modelRead && model.fileFacts().ascii) {
        const std::string streamed = streamedWeldDifference(path, 0, model);
        if (!streamed.empty()) fail("the weld as the text is parsed differs", streamed);
    }
    return 0;
}

/*
 * Runs the ASCII parser and the streaming welder on a file and holds the outcome against a
 * finished model. weldFile opens the file and finds its encoding, then weldAsParsed passes the
 * parser's batches of facets to one welder, which fills the arrays of a StreamedWeld. The two
 * public functions compare those arrays or count their triangles. Failures travel as text, an
 * empty string meaning success.
 */
#include "StreamedAsciiWeld.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <stlmesh/StlEncoding.h>

#include "AsciiStlParser.h"
#include "FacetStreamWelder.h"

using stlmesh::AsciiStlParser;
using stlmesh::FacetSoup;
using stlmesh::FacetStreamWelder;
using stlmesh::Float3;
using stlmesh::StlEncoding;
using stlmesh::StlModel;

namespace {

// The welder fills faceNormals and indices in place, so this must outlive it; both callers declare
// it first. vertices stays empty until copied out of the welder.
struct StreamedWeld {
    std::vector<Float3> faceNormals;
    std::vector<uint32_t> indices;
    std::vector<float> vertices;  // six floats each, position then normal
    uint64_t malformed = 0;
    bool handedOn = false;
};

// Parses and welds as StlModel does, with the soup's arrays left to the
// parser where nothing is handed on; the welder, finished, or null when
// nothing was.
std::unique_ptr<FacetStreamWelder> weldAsParsed(std::FILE* file, uint64_t fileBytes, bool anyCase,
                                                size_t heldFacets, StreamedWeld& weld) {
    std::unique_ptr<FacetStreamWelder> welder;
    // Facets that are not handed on stay in here and are dropped on return.
    FacetSoup held;
    AsciiStlParser(held.positions, held.cornerFacets, held.faceNormals, anyCase)
        .parseFile(file, fileBytes, heldFacets, [&](FacetSoup& facets, double share) {
            if (!welder)
                welder = std::make_unique<FacetStreamWelder>(weld.faceNormals, weld.indices);
            welder->weldFacets(facets, share);
        });
    if (!welder) return welder;
    welder->finish();
    weld.handedOn = true;
    weld.malformed = welder->malformedFacets();
    return welder;
}

// Runs weldAsParsed on the file at path: empty when it ran, else why not.
std::string weldFile(const std::string& path, size_t heldFacets, StreamedWeld& weld,
                     std::unique_ptr<FacetStreamWelder>& welder) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return "cannot open " + path;
    std::fseek(file, 0, SEEK_END);
    const uint64_t fileBytes = uint64_t(std::ftell(file));
    const StlEncoding encoding = stlmesh::detectStlEncoding(file, fileBytes);
    // Stands unless the text branch clears it, so both outcomes reach the one fclose.
    std::string failure = "read as binary";
    if (encoding != StlEncoding::binary) {
        welder =
            weldAsParsed(file, fileBytes, encoding == StlEncoding::asciiAnyCase, heldFacets, weld);
        failure.clear();
    }
    std::fclose(file);
    return failure;
}

bool sameBits(const void* a, const void* b, size_t bytes) {
    // memcmp may not be given null even for no bytes, and an empty vector's data may be null.
    // Comparing bits tells -0 from +0 and lets a NaN equal itself.
    return bytes == 0 || std::memcmp(a, b, bytes) == 0;
}

std::string difference(const StreamedWeld& weld, const StlModel& whole) {
    if (weld.malformed != whole.fileFacts().malformedFacets) return "malformed count";
    // Sizes are compared first, so that the byte comparison does not read past the shorter array.
    if (weld.faceNormals.size() != whole.getFaceNormals().size() ||
        !sameBits(weld.faceNormals.data(), whole.getFaceNormals().data(),
                  weld.faceNormals.size() * sizeof(Float3)))
        return "face normals";
    if (weld.indices.size() != whole.indexCount() ||
        !sameBits(weld.indices.data(), whole.indexData(), whole.indexBytes()))
        return "indices";
    if (weld.vertices.size() != 6 * size_t(whole.vertexCount())) return "vertex count";
    for (size_t v = 0; v < whole.vertexCount(); ++v) {
        // Vertices are interleaved here but split in the model: for v = 2, floats 12 to 14 are
        // held against positions 6 to 8, and 15 to 17 against normals 6 to 8.
        if (!sameBits(&weld.vertices[6 * v], whole.vertexData() + 3 * v, 3 * sizeof(float)) ||
            !sameBits(&weld.vertices[6 * v + 3], whole.normalData() + 3 * v, 3 * sizeof(float)))
            return "vertex " + std::to_string(v);
    }
    return "";
}

}  // namespace

std::string streamedWeldDifference(const std::string& path, size_t heldFacets,
                                   const StlModel& whole) {
    StreamedWeld weld;
    std::unique_ptr<FacetStreamWelder> welder;
    const std::string failure = weldFile(path, heldFacets, weld, welder);
    if (!failure.empty()) return failure;
    // With heldFacets 0, a parse that handed nothing on goes on to the comparison, where the empty
    // arrays match only an empty model.
    if (!weld.handedOn && heldFacets != 0) return "nothing handed on";
    if (welder)
        weld.vertices.assign(welder->interleavedVertices(),
                             welder->interleavedVertices() + 6 * size_t(welder->vertexCount()));
    return difference(weld, whole);
}

std::string streamedWeldTriangles(const std::string& path, size_t heldFacets, size_t& triangles) {
    StreamedWeld weld;
    std::unique_ptr<FacetStreamWelder> welder;
    const std::string failure = weldFile(path, heldFacets, weld, welder);
    // A run that failed has left indices empty, so triangles is then 0.
    triangles = weld.indices.size() / 3;
    return failure.empty() && !weld.handedOn ? "nothing handed on" : failure;
}

/*
 * Loads a bench file into the form its format calls for: raw records for binary, parsed arrays for
 * ASCII. visit then hides the difference from positionsAndNormals. A file that can't be opened
 * leaves zero corners.
 */
#include "HeldCorners.h"

#include <cstdio>

#include "AsciiStlParser.h"
#include "BinaryStlLayout.h"

using stlmesh::AsciiStlParser;
using stlmesh::Float3;
using stlmesh::kBinaryRecordBytes;
using stlmesh::kBinaryRecordsOffset;
using stlmesh::RecordCorners;

HeldCorners::HeldCorners(const BenchFile& file) : binary(file.binary) {
    std::FILE* stream = std::fopen(file.path.c_str(), "rb");
    if (!stream) return;
    if (binary) {
        std::fseek(stream, long(kBinaryRecordsOffset), SEEK_SET);
        records.read(stream, size_t(file.triangles) * kBinaryRecordBytes);
        // Counts from the bytes held, not from file.triangles: two records and part of a third
        // give 6 corners.
        corners = uint32_t(3 * (records.size() / kBinaryRecordBytes));
    } else {
        AsciiStlParser(positions, cornerFacets, faceNormals, false).parseFile(stream, file.bytes);
        corners = uint32_t(cornerFacets.size());
    }
    std::fclose(stream);
}

std::vector<float> HeldCorners::positionsAndNormals() const {
    std::vector<float> corner6(6 * size_t(corners));
    // The generic lambda is compiled for each view type, so the format is chosen once, not per
    // corner. Corner 2 fills floats 12 to 17.
    visit([&](const auto& view) {
        for (uint32_t q = 0; q < corners; ++q) {
            const Float3 p = view.position(q), n = view.normal(q);
            float* out = corner6.data() + 6 * size_t(q);
            out[0] = p.x, out[1] = p.y, out[2] = p.z, out[3] = n.x, out[4] = n.y, out[5] = n.z;
        }
    });
    return corner6;
}

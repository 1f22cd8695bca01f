/*
 * Parses one STL file into local arrays and lets them go, with no weld and no result handed back.
 * The binary path reads the records as one block and spreads each into vertices, normals, indices
 * and a facet normal; the text path hands the open stream to AsciiStlParser. Only the binary path
 * uses triangles, and only the text path uses fileBytes. A file that cannot be opened ends the
 * call quietly.
 */
#include "SoupParse.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <stlmesh/Float3.h>

#include "AsciiStlParser.h"
#include "BinaryStlLayout.h"
#include "FileBytes.h"
#include "RecordCorners.h"

using stlmesh::AsciiStlParser;
using stlmesh::Float3;
using stlmesh::kBinaryRecordBytes;
using stlmesh::kBinaryRecordsOffset;
using stlmesh::RecordCorners;
using stlmesh::SoupArray;

void parseSoupOnly(const std::string& path, bool binary, uint32_t triangles, uint64_t fileBytes) {
    std::vector<float> vertices, normals;
    std::vector<uint32_t> indices;
    std::vector<Float3> faceNormals;
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (!stream) return;
    FileBytes bytes;
    if (binary) {
        std::fseek(stream, long(kBinaryRecordsOffset), SEEK_SET);
        bytes.read(stream, size_t(triangles) * kBinaryRecordBytes);
        // Counted from the bytes that arrived, so a short file or a failed allocation gives fewer
        // records, and a partial one at the end is dropped.
        const size_t records = bytes.size() / kBinaryRecordBytes;
        vertices.resize(records * 9);
        normals.resize(records * 9);
        indices.resize(records * 3);
        faceNormals.resize(records);
        for (size_t k = 0; k < records; ++k) {
            const unsigned char* record = bytes.data() + k * kBinaryRecordBytes;
            faceNormals[k] = RecordCorners::float3At(record);
            for (size_t corner = 0; corner < 3; ++corner) {
                // The normal takes the first 12 bytes of a record, so the corners start at 12, 24
                // and 36.
                const Float3 position = RecordCorners::float3At(record + 12 + 12 * corner);
                std::memcpy(&vertices[9 * k + 3 * corner], &position, sizeof position);
                std::memcpy(&normals[9 * k + 3 * corner], &faceNormals[k], sizeof(Float3));
                indices[3 * k + corner] = uint32_t(3 * k + corner);
            }
        }
    } else {
        SoupArray<float> positions;
        SoupArray<uint32_t> cornerFacets;
        AsciiStlParser(positions, cornerFacets, faceNormals, false).parseFile(stream, fileBytes);
    }
    std::fclose(stream);
}

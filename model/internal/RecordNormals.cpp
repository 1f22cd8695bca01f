/*
 * Tests each record's stored facet normal and, where it gives no direction, overwrites it in the
 * record's bytes with one computed from the corners, one record at a time or in parallel ranges.
 */
#include "RecordNormals.h"

#include <algorithm>
#include <cmath>

#include <stlmesh/ParallelFor.h>
#include <stlmesh/StlModel.h>

#include "BinaryStlLayout.h"
#include "RecordCorners.h"

namespace stlmesh {

bool lacksDirection(const Float3& normal) {
    // Negative zero compares equal to 0.0f, so -0 0 0 counts as zero too.
    const bool zero = normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f;
    return zero || !std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z);
}

Float3 directedRecordNormal(unsigned char* record) {
    const Float3 normal = RecordCorners::float3At(record);
    // A usable normal goes back as stored, without being scaled to unit length.
    if (!lacksDirection(normal)) return normal;
    // The corners follow the 12-byte normal, 12 bytes each.
    const Float3 computed = StlModel::computeFaceNormal(RecordCorners::float3At(record + 12),
                                                        RecordCorners::float3At(record + 24),
                                                        RecordCorners::float3At(record + 36));
    writeLittleEndianFloat3(record, computed);
    return computed;
}

// Each facet is written only in its own record and, where normals is given,
// its own normal.
void directRecordNormals(unsigned char* records, size_t recordCount, Float3* normals) {
    constexpr size_t kRecordsPerRange = 1 << 15;
    // Rounds up, so 70000 records make 3 ranges, the last covering 65536 to 69999, and no records
    // make none.
    parallelFor((recordCount + kRecordsPerRange - 1) / kRecordsPerRange, [&](size_t range) {
        const size_t last = std::min(recordCount, (range + 1) * kRecordsPerRange);
        for (size_t k = range * kRecordsPerRange; k < last; ++k) {
            const Float3 normal = directedRecordNormal(records + k * kBinaryRecordBytes);
            if (normals != nullptr) normals[k] = normal;
        }
    });
}

}  // namespace stlmesh

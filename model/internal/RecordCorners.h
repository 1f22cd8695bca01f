#pragma once

#include <cstdint>
#include <cstring>

#include <stlmesh/Float3.h>

#include "BinaryStlLayout.h"
#include "WeldKey.h"

namespace stlmesh {

// The corners of binary STL records as they lie in the file's bytes, for
// CornerWelder: corner q is vertex q % 3 of record q / 3, and its normal is
// that record's facet normal. The bytes must hold every record asked for and
// stay alive while the view is used.
class RecordCorners {
public:
    using Key = WeldKey<6>;

    explicit RecordCorners(const unsigned char* firstRecord) : records(firstRecord) {}

    Float3 position(uint32_t corner) const { return float3At(positionBytes(corner)); }
    Float3 normal(uint32_t corner) const { return float3At(normalBytes(corner)); }
    const void* location(uint32_t corner) const { return normalBytes(corner); }

    // Inlined into the weld's loops, which the compiler left calling it.
    [[gnu::always_inline]] bool key(uint32_t corner, Key& key) const {
        const unsigned char* position = positionBytes(corner);
        const unsigned char* normal = normalBytes(corner);
        const float values[6] = {floatAt(position), floatAt(position + 4), floatAt(position + 8),
                                 floatAt(normal),   floatAt(normal + 4),   floatAt(normal + 8)};
        return key.set(values);
    }

    // STL stores floats little-endian; this compiles to a plain load on
    // little-endian machines.
    static float floatAt(const unsigned char* bytes) {
        const uint32_t bits = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 |
                              uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    static Float3 float3At(const unsigned char* bytes) {
        return Float3{floatAt(bytes), floatAt(bytes + 4), floatAt(bytes + 8)};
    }

private:
    const unsigned char* normalBytes(uint32_t corner) const {
        return records + size_t(corner / 3) * kBinaryRecordBytes + kRecordNormalOffset;
    }
    const unsigned char* positionBytes(uint32_t corner) const {
        return records + size_t(corner / 3) * kBinaryRecordBytes + kRecordCornersOffset +
               12 * (corner % 3);
    }

    const unsigned char* records;
};

}  // namespace stlmesh

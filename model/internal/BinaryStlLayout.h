#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <stlmesh/Float3.h>

namespace stlmesh {

// The binary STL layout, for every reader and writer of it: an 80-byte
// header, the record count as a little-endian unsigned 32-bit number, then
// one 50-byte record per triangle: the facet normal and the three corners as
// little-endian IEEE floats (x, y, z each), then a 16-bit attribute word.
constexpr size_t kBinaryHeaderBytes = 80;
constexpr size_t kBinaryCountBytes = 4;
constexpr size_t kBinaryRecordsOffset = kBinaryHeaderBytes + kBinaryCountBytes;
constexpr size_t kBinaryRecordBytes = 50;
constexpr size_t kRecordNormalOffset = 0;
constexpr size_t kRecordCornersOffset = 12;  // corner c at 12 + 12 c
constexpr size_t kRecordAttributeOffset = 48;

inline uint32_t littleEndianUint32(const unsigned char* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

// On a little-endian machine the bytes are the floats' own.
inline void writeLittleEndianFloats(unsigned char* bytes, const float* floats, size_t count) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(bytes, floats, count * sizeof(float));
#else
    for (size_t i = 0; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &floats[i], sizeof bits);
        for (int b = 0; b < 4; ++b) bytes[4 * i + b] = (unsigned char)(bits >> (8 * b));
    }
#endif
}

inline void writeLittleEndianFloat3(unsigned char* bytes, const Float3& value) {
    const float floats[3] = {value.x, value.y, value.z};
    writeLittleEndianFloats(bytes, floats, 3);
}

inline uint16_t littleEndianUint16(const unsigned char* bytes) {
    return uint16_t(bytes[0] | bytes[1] << 8);
}

// The whole records a file of `fileBytes` bytes holds after its count (a
// partial last record is not one).
constexpr uint64_t binaryRecordsPresent(uint64_t fileBytes) {
    return fileBytes > kBinaryRecordsOffset
               ? (fileBytes - kBinaryRecordsOffset) / kBinaryRecordBytes
               : 0;
}

// The encoding rule: a file of exactly the size its count gives, for a count
// above zero, is binary whatever its header says.
constexpr bool hasExactBinarySize(uint64_t fileBytes, uint32_t count) {
    return count > 0 && fileBytes == kBinaryRecordsOffset + kBinaryRecordBytes * uint64_t(count);
}

// The count a reader takes from the header: zero for one with the top bit
// set, since the format's count is signed and no such file was ever made;
// a reader then takes no more records than binaryRecordsPresent as well.
constexpr uint64_t usableRecordCount(uint32_t count) {
    return count <= uint32_t(INT32_MAX) ? count : 0;
}

}  // namespace stlmesh

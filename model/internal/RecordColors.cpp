#include "RecordColors.h"

#include <cstring>

#include "BinaryStlLayout.h"

namespace stlmesh {

namespace {

const char kColorTag[] = "COLOR=";
constexpr size_t kColorTagLength = sizeof kColorTag - 1;

uint16_t attributeOf(const unsigned char* record) {
    return littleEndianUint16(record + kRecordAttributeOffset);
}

bool anyMarkedColored(const unsigned char* records, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        if ((records[k * kBinaryRecordBytes + kRecordAttributeOffset + 1] & 0x80) != 0) return true;
    }
    return false;
}

}  // namespace

StlColorScheme colorSchemeOfHeader(const unsigned char* header) {
    StlColorScheme scheme;
    scheme.convention = StlColorConvention::solidView;
    for (size_t at = 0; at + kColorTagLength + 4 <= kBinaryHeaderBytes; ++at) {
        if (std::memcmp(header + at, kColorTag, kColorTagLength) != 0) continue;
        const unsigned char* rgba = header + at + kColorTagLength;
        scheme.convention = StlColorConvention::materialise;
        scheme.objectColor = {rgba[0], rgba[1], rgba[2], rgba[3]};
        break;
    }
    return scheme;
}

void collectRecordColors(const unsigned char* records, size_t count, size_t firstFacet,
                         const StlColorScheme& scheme, std::vector<FacetColor>& colors) {
    if (colors.empty() && scheme.convention != StlColorConvention::materialise &&
        !anyMarkedColored(records, count))
        return;
    colors.resize(firstFacet + count);
    for (size_t k = 0; k < count; ++k)
        colors[firstFacet + k] = scheme.decode(attributeOf(records + k * kBinaryRecordBytes));
}

}  // namespace stlmesh

#include "RecordColors.h"

#include <cstring>

#include "RecordCorners.h"

namespace stlmesh {

namespace {

constexpr size_t kHeaderBytes = 80;
constexpr size_t kAttributeOffset = 48;
const char kColorTag[] = "COLOR=";
constexpr size_t kColorTagLength = sizeof kColorTag - 1;

uint16_t attributeOf(const unsigned char* record) {
    return uint16_t(record[kAttributeOffset] | record[kAttributeOffset + 1] << 8);
}

bool anyMarkedColored(const unsigned char* records, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        if ((records[k * RecordCorners::kRecordBytes + kAttributeOffset + 1] & 0x80) != 0)
            return true;
    }
    return false;
}

}  // namespace

StlColorScheme colorSchemeOfHeader(const unsigned char* header) {
    StlColorScheme scheme;
    scheme.convention = StlColorConvention::solidView;
    for (size_t at = 0; at + kColorTagLength + 4 <= kHeaderBytes; ++at) {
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
        colors[firstFacet + k] =
            scheme.decode(attributeOf(records + k * RecordCorners::kRecordBytes));
}

}  // namespace stlmesh

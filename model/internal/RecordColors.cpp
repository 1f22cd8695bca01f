/*
 * Turns the attribute bytes of binary STL records into facet colours. colorSchemeOfHeader chooses
 * the convention from the file's header, and collectRecordColors decodes a run of records by it
 * into the places from firstFacet on. The colour array stays empty until a run needs it.
 */
#include "RecordColors.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <stlmesh/ParallelFor.h>

#include "BinaryStlLayout.h"

namespace stlmesh {

namespace {

const char kColorTag[] = "COLOR=";
constexpr size_t kColorTagLength = sizeof kColorTag - 1;

uint16_t attributeOf(const unsigned char* record) {
    return littleEndianUint16(record + kRecordAttributeOffset);
}

bool anyMarkedColored(const unsigned char* records, size_t first, size_t last) {
    for (size_t k = first; k < last; ++k) {
        // The attribute is little-endian, so its top bit sits in the second byte.
        if ((records[k * kBinaryRecordBytes + kRecordAttributeOffset + 1] & 0x80) != 0) return true;
    }
    return false;
}

// On several threads: a file without colour is looked through to its end,
// which on one thread took 2.5 ms of a 1M-triangle read's 62 ms.
bool anyMarkedColored(const unsigned char* records, size_t count) {
    constexpr size_t kRecordsPerRange = 1 << 15;
    // The flag is only ever raised, so ranges that start after a find skip their scan.
    std::atomic<bool> marked{false};
    parallelFor((count + kRecordsPerRange - 1) / kRecordsPerRange, [&](size_t range) {
        const size_t first = range * kRecordsPerRange;
        if (!marked && anyMarkedColored(records, first, std::min(count, first + kRecordsPerRange)))
            marked = true;
    });
    return marked;
}

}  // namespace

StlColorScheme colorSchemeOfHeader(const unsigned char* header) {
    StlColorScheme scheme;
    scheme.convention = StlColorConvention::solidView;
    // The bound leaves room for the four colour bytes after the tag, so they are read within the
    // header; the first tag found wins.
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
    // Once the array has entries, later runs must be added even if unmarked, to keep one colour
    // per facet.
    if (colors.empty() && scheme.convention != StlColorConvention::materialise &&
        !anyMarkedColored(records, count))
        return;
    // Growing from empty also gives the facets before firstFacet a default FacetColor.
    colors.resize(firstFacet + count);
    for (size_t k = 0; k < count; ++k)
        colors[firstFacet + k] = scheme.decode(attributeOf(records + k * kBinaryRecordBytes));
}

}  // namespace stlmesh

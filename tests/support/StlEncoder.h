#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Facet.h"

// Turns a triangle soup into the bytes of an STL file, written here rather
// than by StlModel so that tests of reading do not depend on writing, and so
// that files can be as odd as real exporters make them.
class StlEncoder {
public:
    // 80-byte header (never starting with "solid"), the count, and one
    // 50-byte little-endian record per triangle with a zero attribute.
    static std::string binary(const std::vector<Facet>& soup);

    // The same records, but the count field claims claimedCount whatever the
    // records are, every record's attribute is `attribute`, and the header is
    // headerText cut or padded with zero bytes to 80 (it may begin with
    // "solid"): files as odd or as broken as exporters write them.
    static std::string binary(const std::vector<Facet>& soup, uint32_t claimedCount,
                              uint16_t attribute = 0,
                              const std::string& headerText = defaultBinaryHeader);

    static const char* const defaultBinaryHeader;

    // The usual ASCII layout, numbers printed with printf's numberFormat
    // (for example "%e" or "%.9g"), lines ended by lineEnd.
    static std::string ascii(const std::vector<Facet>& soup, const char* numberFormat = "%.9g",
                             const char* lineEnd = "\n");

    // An ASCII text that a careless or broken exporter could write: per facet
    // a random choice of odd number tokens ("-0", "+1.5", "1e5x", "0x1p3",
    // "inf", "nan", "1,5"), surplus or short vertex lines, a missing
    // "endfacet", a vertex line outside a facet, a facet line without a
    // normal, tabs, runs of blanks, CR LF,
    // upper-case keywords and keywords inside other words; the last line may
    // lack its line feed. Deterministic in seed.
    static std::string oddAscii(const std::vector<Facet>& soup, uint64_t seed);

    // Throws std::runtime_error when the file cannot be written whole.
    static void writeFile(const std::string& path, const std::string& bytes);

    // The low byteCount bytes of value, least significant first, whatever the
    // host's byte order.
    static void appendLittleEndian(std::string& bytes, uint32_t value, int byteCount);
};

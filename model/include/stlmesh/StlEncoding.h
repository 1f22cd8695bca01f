#pragma once

#include <cstdint>
#include <cstdio>

namespace stlmesh {

// Which of the two STL encodings a file holds, and how its text is matched.
enum class StlEncoding {
    binary,
    // Begins with lowercase "solid" (after an optional byte-order mark and
    // white space): keywords are matched as written, in lowercase.
    asciiLowercase,
    // Begins with "solid" in another case ("SOLID", "Solid"): keywords are
    // matched without regard to case.
    asciiAnyCase,
};

// Decides by the data first: a file of exactly 84 + 50 x count bytes with a
// count above zero (bytes 80-83) is binary whatever its header says, as CAD
// exporters often write "solid <name>" there. A text cannot meet that below
// tens of gigabytes: bytes 80-83 of a text are printable, a count of at least
// 0x20202020. Otherwise a file whose first word, after a UTF-8 byte-order
// mark and white space, is "solid" in any case is ASCII, and anything else
// binary.
//
// Reads from the start of the file and leaves it positioned where its reader
// starts: the start of the file, except for asciiAnyCase, where it is after
// the line that holds "solid" (that name line is not searched for keywords,
// so "SOLID FACETED" opens no facet).
StlEncoding detectStlEncoding(std::FILE* file, uint64_t fileSize);

}  // namespace stlmesh

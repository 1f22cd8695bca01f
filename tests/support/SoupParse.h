#pragma once

#include <cstdint>
#include <string>

// The readers' parsing alone, for the benchmark: the file's facets turned
// into the soup the weld starts from, then dropped; nothing is welded. Binary
// (`triangles` records after the 84-byte head, fewer when the file is
// shorter): one bulk read spread into positions, per-corner normals, running
// indices and facet normals. ASCII (`fileBytes` the file's size): the compact
// soup the ASCII reader welds from, positions and the facet of each corner. A
// file that does not open parses nothing.
void parseSoupOnly(const std::string& path, bool binary, uint32_t triangles, uint64_t fileBytes);

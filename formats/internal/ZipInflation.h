#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace stlmesh {

// What a zip archive's central directory says its entries inflate to, read
// from the bytes without inflating anything. Returns false, with the reason
// in problem, when the bytes are not a zip archive whose directory can be
// read whole (no end record, a directory outside the file, an entry cut
// short). Zip64 sizes are read from their extra field.
bool zipInflatedBytes(std::string_view archive, uint64_t& inflatedBytes, std::string& problem);

}  // namespace stlmesh

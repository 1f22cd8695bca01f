#pragma once

#include <cstdint>
#include <vector>

namespace stlmesh {

// Renumbers the ids that corners name in order of first use, as one pass
// over the corners would: corner 0's id becomes 0, the next id not met
// before becomes 1, and so on. Returns the ids met, by their new number.
// Found on a few threads. Throws std::bad_alloc.
std::vector<uint32_t> numberInOrderOfFirstUse(std::vector<uint32_t>& corners);

}  // namespace stlmesh

#pragma once

#include <cstdint>

namespace stlmesh {

// splitmix64's finaliser: every bit of `value` moves every bit of the
// result, so nearby or patterned inputs give unrelated outputs. For hashes
// and for fixed pseudo-random choices; not for anything secret.
inline uint64_t mixedBits(uint64_t value) {
    value ^= value >> 30;
    value *= 0xbf58476d1ce4e5b9ull;
    value ^= value >> 27;
    value *= 0x94d049bb133111ebull;
    return value ^ (value >> 31);
}

}  // namespace stlmesh

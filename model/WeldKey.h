#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The exact identity of a corner for welding: the bits of some floats (the
// position, or the position and the normal), with -0 folded into +0 so that
// two keys are equal exactly when the floats compare equal. A float that is
// NaN equals nothing, so a key holding one is not formed at all.
template <size_t Words>
struct WeldKey {
    uint32_t words[Words];

    bool operator==(const WeldKey& other) const {
        return std::memcmp(words, other.words, sizeof words) == 0;
    }

    // Stores the float's bits at words[slot]; false when it is NaN.
    bool set(size_t slot, float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        if ((bits & 0x7FFFFFFFu) > 0x7F800000u) return false;
        words[slot] = bits == 0x80000000u ? 0u : bits;
        return true;
    }

    // Well mixed in every bit, so that both the top bits (the bucket) and
    // the low bits (the slot) spread. seed varies per weld, which keeps a
    // crafted file from piling its corners into one bucket.
    uint64_t hash(uint64_t seed) const {
        uint64_t h = seed;
        for (size_t i = 0; i < Words; ++i) {
            h = (h ^ words[i]) * 0x9E3779B97F4A7C15ull;
            h ^= h >> 29;
        }
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 33);
    }
};

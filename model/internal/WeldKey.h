#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace stlmesh {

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

    // Stores the bits of every float, values[i] at words[i]; false when any
    // is NaN, and the words are then of no use. A key is formed for every
    // corner a weld sees, so the floats are taken in straight-line code with
    // one test for them all, not a branch per float: with the binary
    // corners' key inlined, 4% fewer instructions in a binary read.
    bool set(const float (&values)[Words]) {
        bool anyNaN = false;
#pragma GCC unroll 8
        for (size_t i = 0; i < Words; ++i) {
            anyNaN |= isNaN(bitsOf(values[i]));
            words[i] = folded(bitsOf(values[i]));
        }
        return !anyNaN;
    }

    // Well mixed in every bit, so that both the top bits (the bucket) and
    // the low bits (the slot) spread. seed varies per weld, which keeps a
    // crafted file from piling its corners into one bucket. The words are
    // taken in pairs, each pair folded with a multiplier of its own, so the
    // multiplications do not wait on one another.
    uint64_t hash(uint64_t seed) const {
        static_assert(Words <= 2 * kPairMultiplierCount, "a multiplier for every pair");
        uint64_t h = seed;
        for (size_t i = 0; i < Words; i += 2) {
            const uint64_t high = i + 1 < Words ? uint64_t(words[i + 1]) << 32 : 0;
            h ^= fold(seed ^ high ^ words[i], kPairMultipliers[i / 2]);
        }
        return fold(h ^ 0xA0761D6478BD642Full, 0xE7037ED1A0B428DBull);
    }

private:
    static uint32_t bitsOf(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    static bool isNaN(uint32_t bits) {
        return (bits & 0x7FFFFFFFu) > 0x7F800000u;
    }
    // -0 as +0.
    static uint32_t folded(uint32_t bits) {
        return bits == 0x80000000u ? 0u : bits;
    }

    static constexpr size_t kPairMultiplierCount = 4;
    static constexpr uint64_t kPairMultipliers[kPairMultiplierCount] = {
        0x8EBC6AF09C88C6E3ull, 0x589965CC75374CC3ull, 0x1D8E4E27C47D124Full, 0x9E3779B97F4A7C15ull};

    // Both halves of the full product, so every input bit reaches every
    // output bit.
    static uint64_t fold(uint64_t a, uint64_t b) {
        const unsigned __int128 product = (unsigned __int128)a * b;
        return uint64_t(product) ^ uint64_t(product >> 64);
    }
};

}  // namespace stlmesh

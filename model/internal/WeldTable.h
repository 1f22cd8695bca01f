#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace stlmesh {

// Open addressing over the corners of one window (or one bucket) of a weld,
// numbered from 0: the first corner of every key stays, and each later one
// finds it. The table holds no keys: a slot holds a corner's number and the
// low half of its key's hash, which settles most comparisons, and the caller
// compares the keys themselves (sameKey(number) says whether corner number's
// key is the one looked for), wherever it keeps them. Slots of eight bytes
// keep a window's table within a core's second-level cache.
//
// Both welds use it for their windows: the corners of neighbouring facets
// lie near one another in a file, so most corners meet their key again
// within a few thousand corners.
class WeldTable {
public:
    // The corners of a window: its table and the records or keys it
    // compares against still fit in a core's second-level cache.
    static constexpr uint32_t kWindowCorners = 1 << 13;
    static constexpr uint32_t kAbsent = UINT32_MAX;

    // Empties the table for corners numbered from 0 to cornerCount - 1.
    // A table that has room for them is not cleared: a slot holds its
    // number above a base, and the base moves past every number the table
    // has held, which then counts as empty. Clearing a window's table by
    // writing its slots instead took 4-8% more of the whole-file weld's CPU
    // time on one core (a 1M-triangle binary torus, paired runs).
    void reset(size_t cornerCount);

    // The number of the first corner whose key equals that of corner
    // number, which becomes number when there is none; hashLow is the low
    // half of that key's hash. Numbers come in ascending order.
    template <class SameKey>
    uint32_t findOrInsert(uint32_t number, uint32_t hashLow, const SameKey& sameKey);

    // The number of the first corner whose key sameKey finds equal, or
    // kAbsent.
    template <class SameKey>
    uint32_t find(uint32_t hashLow, const SameKey& sameKey) const;

private:
    struct Slot {
        uint32_t numberPlusOne;  // above base: base + number + 1
        uint32_t hashLow;
    };

    bool holds(const Slot& slot) const { return slot.numberPlusOne > base; }
    void grow();

    std::vector<Slot> slots;
    size_t used = 0;
    uint32_t base = 0;
    // Above every number held since the slots were last cleared.
    uint32_t limit = 0;
};

// Room for twice the corners to come: a table holds no more distinct keys
// than corners, so it stays at most half full and never grows, and nearly
// every corner that reaches a bucket of the whole-file weld has a key of
// its own. Only very large tables start smaller and grow.
inline void WeldTable::reset(size_t cornerCount) {
    constexpr size_t kLargestFirstSize = 1 << 15;
    size_t size = 16;
    while (size < 2 * cornerCount && size < kLargestFirstSize) size *= 2;
    used = 0;
    if (slots.size() >= size && cornerCount < UINT32_MAX - limit) {
        base = limit;
    } else {
        slots.assign(size, Slot{0, 0});
        base = 0;
    }
    limit = base + uint32_t(cornerCount);
}

// Inlined into the welds' inner loops, where a call was measured to cost a
// tenth of the weld's CPU time.
template <class SameKey>
[[gnu::always_inline]] inline uint32_t WeldTable::findOrInsert(uint32_t number, uint32_t hashLow,
                                                               const SameKey& sameKey) {
    const size_t mask = slots.size() - 1;
    for (size_t at = hashLow & mask;; at = (at + 1) & mask) {
        Slot& slot = slots[at];
        if (!holds(slot)) {
            slot = Slot{base + number + 1, hashLow};
            if (2 * ++used > slots.size()) grow();
            return number;
        }
        const uint32_t held = slot.numberPlusOne - 1 - base;
        if (slot.hashLow == hashLow && sameKey(held)) return held;
    }
}

template <class SameKey>
[[gnu::always_inline]] inline uint32_t WeldTable::find(uint32_t hashLow,
                                                       const SameKey& sameKey) const {
    const size_t mask = slots.size() - 1;
    for (size_t at = hashLow & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots[at];
        if (!holds(slot)) return kAbsent;
        const uint32_t held = slot.numberPlusOne - 1 - base;
        if (slot.hashLow == hashLow && sameKey(held)) return held;
    }
}

// Kept at most half full, so that probe runs stay short. The low half of the
// hash places a slot in any table up to 2^32 slots.
inline void WeldTable::grow() {
    std::vector<Slot> old(2 * slots.size(), Slot{0, 0});
    old.swap(slots);
    const size_t mask = slots.size() - 1;
    for (const Slot& slot : old) {
        if (!holds(slot)) continue;
        size_t at = slot.hashLow & mask;
        while (slots[at].numberPlusOne != 0) at = (at + 1) & mask;
        slots[at] = slot;
    }
}

}  // namespace stlmesh

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace stlmesh {

// The triangles a removal keeps, told by the ones it removes, which are
// mostly few: a kept triangle's new number is its old one less the removed
// triangles before it, and arrays of a few items per triangle close up in
// place, a run between removed triangles at a time.
class KeptTriangles {
public:
    // keep[t] tells whether triangle t stays.
    explicit KeptTriangles(const std::vector<uint8_t>& keep) : count(uint32_t(keep.size())) {
        for (uint32_t t = 0; t < count; ++t)
            if (!keep[t]) removed.push_back(t);
    }

    bool removesAny() const { return !removed.empty(); }
    uint32_t keptCount() const { return count - uint32_t(removed.size()); }
    const std::vector<uint32_t>& removedTriangles() const { return removed; }

    // The new number of a kept triangle, and of a use (3t + k) of one.
    uint32_t newNumber(uint32_t triangle) const {
        if (removed.empty() || triangle < removed[0]) return triangle;
        return triangle - uint32_t(std::upper_bound(removed.begin(), removed.end(), triangle) -
                                   removed.begin());
    }
    uint32_t newUse(uint32_t use) const { return 3 * newNumber(use / 3) + use % 3; }

    // Drops the removed triangles' items from an array of itemsPerTriangle
    // items a triangle, keeping the rest in order.
    template <class T>
    void closeUp(std::vector<T>& items, size_t itemsPerTriangle) const {
        if (removed.empty()) return;
        size_t to = removed[0] * itemsPerTriangle;
        for (size_t i = 0; i < removed.size(); ++i) {
            const size_t from = (size_t(removed[i]) + 1) * itemsPerTriangle;
            const size_t end = (i + 1 < removed.size() ? size_t(removed[i + 1]) : size_t(count)) *
                               itemsPerTriangle;
            std::move(items.begin() + long(from), items.begin() + long(end),
                      items.begin() + long(to));
            to += end - from;
        }
        items.resize(to);
    }

private:
    uint32_t count;
    std::vector<uint32_t> removed;  // ascending
};

}  // namespace stlmesh

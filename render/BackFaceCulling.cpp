/*
 * Tests whether a mesh is closed and wound outward without building an edge table. Positions are
 * hashed first, and a non-finite one ends the test; then tasks over blocks of triangles each fill
 * their own EdgeBalance from the shared, by then read-only hashes. Only the totals over all tasks
 * decide, since the two triangles at an edge may fall in different tasks.
 */
#include "BackFaceCulling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include <stlmesh/BitMixing.h>
#include <stlmesh/MeshMeasures.h>
#include <stlmesh/ParallelFor.h>
#include <stlmesh/StlModel.h>

using stlmesh::StlModel;

namespace {

// Equal coordinates must give equal bits, yet -0.0f is 0x80000000 and +0.0f is 0, hence the
// addition first.
uint32_t bitsOf(float value) {
    const float zeroFolded = value + 0.0f;  // -0 + 0 is +0
    uint32_t bits = 0;
    std::memcpy(&bits, &zeroFolded, sizeof bits);
    return bits;
}

uint64_t positionHash(const float* p) {
    // x fills the high 32 bits and y the low ones, and they are mixed before z is folded in, so
    // swapping coordinates changes the input of the hash.
    return stlmesh::mixedBits(stlmesh::mixedBits((uint64_t(bitsOf(p[0])) << 32) | bitsOf(p[1])) ^
                              bitsOf(p[2]));
}

// A run from a to b; a different value, almost surely, from b to a.
uint64_t runHash(uint64_t from, uint64_t to) {
    // Multiplying only `from` makes the direction count; a plain sum would be the same both ways,
    // and every edge would cancel itself.
    return stlmesh::mixedBits(from * 0x9e3779b97f4a7c15ull + to);
}

constexpr size_t kItemsPerTask = 65536;

size_t taskCount(size_t items) {
    // Rounds up: 65536 items make one task, 65537 make two and 0 make none.
    return (items + kItemsPerTask - 1) / kItemsPerTask;
}

// The hash of every vertex's position; false for a non-finite one.
bool hashPositions(const StlModel& model, std::vector<uint64_t>& hashes) {
    const float* positions = model.vertexData();
    const size_t count = model.vertexCount();
    hashes.resize(count);
    // One char per task, not vector<bool>, whose packed bits could not be written from several
    // threads at once.
    std::vector<char> finite(taskCount(count), 1);
    stlmesh::parallelFor(finite.size(), [&](size_t task) {
        const size_t end = std::min(count, (task + 1) * kItemsPerTask);
        for (size_t v = task * kItemsPerTask; v < end; ++v) {
            const float* p = positions + 3 * v;
            if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
                finite[task] = 0;
            hashes[v] = positionHash(p);
        }
    });
    for (char isFinite : finite)
        if (!isFinite) return false;
    return true;
}

// Per task: the runs one way less the runs the other way, hashed; and the
// signed volume of its triangles.
struct EdgeBalance {
    // Unsigned, so sums wrap modulo 2^64 and the order of adding and subtracting does not matter.
    uint64_t unmatched = 0;
    double volume = 0.0;
};

}  // namespace

bool backFacesAreHidden(const StlModel& model) {
    const uint32_t triangles = model.triangleCount();
    if (triangles == 0) return false;
    try {
        std::vector<uint64_t> hashes;
        if (!hashPositions(model, hashes)) return false;
        const uint32_t* indices = model.indexData();
        // Shared by all tasks: the signed volumes of pieces of a surface add up to the whole only
        // when measured from one common point.
        const stlmesh::Double3 reference = model.bounds().center();
        std::vector<EdgeBalance> balances(taskCount(triangles));
        stlmesh::parallelFor(balances.size(), [&](size_t task) {
            const size_t first = task * kItemsPerTask;
            const size_t end = std::min(size_t(triangles), first + kItemsPerTask);
            uint64_t unmatched = 0;
            for (size_t t = first; t < end; ++t) {
                const uint64_t a = hashes[indices[3 * t]];
                const uint64_t b = hashes[indices[3 * t + 1]];
                const uint64_t c = hashes[indices[3 * t + 2]];
                // A triangle running a to b adds runHash(a, b) - runHash(b, a); its neighbour
                // running b to a adds the opposite, so the pair leaves 0. A triangle with two
                // corners at one position cancels within itself.
                unmatched += runHash(a, b) + runHash(b, c) + runHash(c, a);
                unmatched -= runHash(b, a) + runHash(c, b) + runHash(a, c);
            }
            balances[task].unmatched = unmatched;
            balances[task].volume = stlmesh::computeVolume(model.vertexData(), indices + 3 * first,
                                                           uint32_t(3 * (end - first)), reference);
        });
        uint64_t unmatched = 0;
        double volume = 0.0;
        for (const EdgeBalance& balance : balances) {
            unmatched += balance.unmatched;
            volume += balance.volume;
        }
        return unmatched == 0 && volume > 0.0;
    } catch (const std::bad_alloc&) {
        // Without memory for the hashes the answer is no, which merely leaves the back faces
        // drawn.
        return false;
    }
}

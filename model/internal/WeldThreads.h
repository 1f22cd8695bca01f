#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <stlmesh/ParallelFor.h>

namespace stlmesh {

// The threads a weld of cornerCount corners in all runs its passes on,
// whether it welds them at once or a chunk at a time: beyond four, one per
// quarter million corners, up to every usable core. A small mesh's passes
// are too short to pay for more, while a 1M-triangle binary read took 41 ms
// on 11 threads against 56 ms on 5, for a tenth more CPU time (a machine
// under load 13, paired in-process runs).
inline size_t weldThreadCount(uint64_t cornerCount) {
    constexpr uint64_t kCornersPerThread = 1 << 18;
    constexpr uint64_t kFewestThreads = 4;
    return size_t(std::min<uint64_t>(usableCoreCount(),
                                     std::max(kFewestThreads, cornerCount / kCornersPerThread)));
}

}  // namespace stlmesh

/*
 * Gives the Linux kernel hints about large buffers: huge pages over a range, page faults taken
 * early on several threads, and huge pages switched off for the life of an object. Where the
 * system headers lack a constant, the matching code does nothing. The results of madvise are
 * ignored, since memory stays usable when a hint is refused.
 */
#include <algorithm>
#include <cstdint>

#include <stlmesh/HugePages.h>
#include <stlmesh/ParallelFor.h>

#if defined(__linux__)
#include <sys/mman.h>
#include <sys/prctl.h>
#endif

namespace stlmesh {

void adviseHugePages(void* data, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHugePageBytes = uintptr_t(2) << 20;
    // Start rounds up and end rounds down, so neighbouring memory is left alone: 3 MB to 9 MB
    // becomes 4 MB to 8 MB. A range without a whole huge page ends with end <= begin.
    const uintptr_t begin = (uintptr_t(data) + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const uintptr_t end = (uintptr_t(data) + bytes) & ~(kHugePageBytes - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void prefaultInParallel(void* data, size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    constexpr uintptr_t kPageBytes = 4096;
    // Below this the threads cost more than the faults.
    constexpr size_t kPieceBytes = size_t(2) << 20;
    const uintptr_t begin = (uintptr_t(data) + kPageBytes - 1) & ~(kPageBytes - 1);
    const uintptr_t end = (uintptr_t(data) + bytes) & ~(kPageBytes - 1);
    if (end <= begin) return;
    const size_t pieces = std::min((end - begin) / kPieceBytes + 1, 2 * parallelWorkerCount());
    const uintptr_t pages = (end - begin) / kPageBytes;
    parallelFor(pieces, [&](size_t piece) {
        // Multiplying before dividing makes the pieces meet without gap or overlap: 10 pages in 3
        // pieces split at pages 0, 3, 6 and 10.
        const uintptr_t from = begin + pages * piece / pieces * kPageBytes;
        const uintptr_t to = begin + pages * (piece + 1) / pieces * kPageBytes;
        if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    });
#else
    (void)data;
    (void)bytes;
#endif
}

SmallPagesOnly::SmallPagesOnly() {
#if defined(__linux__) && defined(PR_SET_THP_DISABLE)
    before = prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0);
    // Only a setting found at 0 is changed and later put back, so nested objects leave the outer
    // one's setting in force.
    if (before == 0) prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
#endif
}

SmallPagesOnly::~SmallPagesOnly() {
#if defined(__linux__) && defined(PR_SET_THP_DISABLE)
    if (before == 0) prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
#endif
}

}  // namespace stlmesh

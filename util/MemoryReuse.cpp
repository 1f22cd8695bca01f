#include <stlmesh/MemoryReuse.h>

// Any C library header tells whether this is glibc.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include <stlmesh/HugePages.h>

#endif

namespace stlmesh {

namespace {

#if defined(__GLIBC__)
const uintptr_t kHugePageBytes = uintptr_t(2) << 20;
// Well below the trim threshold, so freeing the reserve never shrinks the
// heap again.
const uint64_t kLargestReserve = uint64_t(1) << 30;

// Set once freed memory is kept: only then does a block freed here stay
// mapped for the next allocation.
bool keepingFreedMemory = false;

// Grows the heap by `bytes` at once, without touching it, and asks for huge
// pages over it: the big arrays then fault in 2 MB at a time and walk far
// fewer page-table entries. Where the heap cannot grow in place the block
// comes from elsewhere and no advice is given.
void reserveHugePageHeap(size_t bytes) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(sbrk(0));
    void* const block = std::malloc(bytes);
    if (block == nullptr) return;
    const uintptr_t end = reinterpret_cast<uintptr_t>(sbrk(0));
    std::free(block);
    const uintptr_t from = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const uintptr_t to = end & ~(kHugePageBytes - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}
#endif

}  // namespace

void keepFreedMemoryForReuse(uint64_t expectedPeakBytes) {
#if defined(__GLIBC__)
    // Large blocks would otherwise get mappings of their own, unmapped on
    // free. Measured to the first model frame at 5M triangles: 0.88 of the
    // time with the heap alone, 0.81 with the huge pages as well, a fiftieth
    // of the page faults.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    reserveHugePageHeap(size_t(std::min(expectedPeakBytes, kLargestReserve)));
    keepingFreedMemory = true;
#else
    (void)expectedPeakBytes;
#endif
}

void prefaultMemoryForUpload(uint64_t bytes) {
#if defined(__GLIBC__)
    if (!keepingFreedMemory) return;
    void* const block = std::malloc(size_t(bytes));
    if (block == nullptr) return;
    prefaultInParallel(block, size_t(bytes));
    std::free(block);
#else
    (void)bytes;
#endif
}

}  // namespace stlmesh

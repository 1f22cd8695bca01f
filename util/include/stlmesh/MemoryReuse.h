#pragma once

#include <cstdint>

namespace stlmesh {

// For a program's start, before anything large is allocated: memory that
// the work frees (the file's records, the weld's tables, a repair's passes)
// is kept by the allocator and handed out again (in the viewer above all to
// the driver's copies of the buffers), rather than returned to the system
// and taken back as fresh pages, each of them faulted in and zeroed by the
// kernel. The first `expectedPeakBytes` (at most a
// gigabyte) of the heap are set aside at once, untouched, in huge pages. The
// peak grows by at most a huge page; what the process frees after its peak
// stays mapped until reused. Does nothing where the C library offers no such
// control.
void keepFreedMemoryForReuse(uint64_t expectedPeakBytes);

// Just before the upload: maps in, on every core, `bytes` of free memory for
// the allocations about to come (the driver's copies of the buffers and the
// work of its first frame), so that the kernel zeroes those fresh pages in
// parallel rather than one by one inside the driver on the main thread. The
// memory stays free, held for reuse. Does nothing unless
// keepFreedMemoryForReuse has taken effect.
void prefaultMemoryForUpload(uint64_t bytes);

}  // namespace stlmesh

#include "MemoryReuse.h"

// Any C library header tells whether this is glibc.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    // Large blocks would otherwise get mappings of their own, unmapped on
    // free. At 5M triangles this saved about an eighth of the time to the
    // first model frame, nearly all of it kernel time.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

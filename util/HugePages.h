#pragma once

#include <cstddef>

// Asks the system to back the memory [data, data + bytes) with huge pages
// where it can: Linux's transparent huge pages, which a system often grants
// only where asked (madvise mode). Call it before the memory is first
// written: every first touch of a small page costs a trip into the kernel,
// which was measured at about a sixth of the weld's CPU time, and one huge
// page replaces 512 of them. Only the whole huge pages inside the range are
// advised; a hint with no effect on contents, and none where the system has
// no such thing.
void adviseHugePages(void* data, size_t bytes);

#pragma once

namespace stlmesh {

// Asks the processor to start loading the cache line at address, which is
// about to be read; a hint only, with no effect on results. Any address is
// allowed, also one that is not mapped.
inline void prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

}  // namespace stlmesh

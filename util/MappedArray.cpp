/*
 * Hands out, resizes and frees zeroed blocks, using anonymous mappings on Linux and the C heap
 * elsewhere. Both versions throw std::bad_alloc on failure and accept null when freeing. The
 * caller keeps track of the size, which the Linux calls need to resize or unmap.
 */
#include <cstdlib>
#include <cstring>
#include <new>

#include <stlmesh/MappedArray.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace stlmesh {

#if defined(__linux__)

void* mapZeroedBlock(size_t bytes) {
    void* const block =
        mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
    // Over the whole mapping, which stays one mapping for mremap; the pages
    // that grow it later take the advice too.
    madvise(block, bytes, MADV_HUGEPAGE);
#endif
    return block;
}

// mremap can move the pages to a new address without copying their contents, so old pointers into
// the block are invalid afterwards. On failure the old block stays mapped and still belongs to the
// caller.
void* remapBlock(void* block, size_t oldBytes, size_t newBytes) {
    void* const moved = mremap(block, oldBytes, newBytes, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) throw std::bad_alloc();
    return moved;
}

void unmapBlock(void* block, size_t bytes) {
    if (block != nullptr) munmap(block, bytes);
}

#else

void* mapZeroedBlock(size_t bytes) {
    void* const block = std::calloc(1, bytes);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void* remapBlock(void* block, size_t oldBytes, size_t newBytes) {
    void* const moved = std::realloc(block, newBytes);
    if (moved == nullptr) throw std::bad_alloc();
    // realloc leaves the added bytes undefined, while pages added by mremap read as zero; clearing
    // them keeps both versions alike.
    if (newBytes > oldBytes)
        std::memset(static_cast<char*>(moved) + oldBytes, 0, newBytes - oldBytes);
    return moved;
}

void unmapBlock(void* block, size_t) {
    std::free(block);
}

#endif

}  // namespace stlmesh

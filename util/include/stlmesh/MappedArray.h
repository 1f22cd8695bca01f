#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace stlmesh {

// Memory mapped from the system for one block alone, and the system's again
// as soon as the block is released: for a read's large scratch, which the C
// library's heaps would keep once it is freed. A helper thread's heap keeps
// it longest, beside the address space the heap reserves for itself, so a
// block that lived in a heap raised what a read left held and what it needed
// under an address-space limit. A block is on huge pages where the system
// has them (see HugePages.h). The functions throw std::bad_alloc when the
// system refuses the memory. Where the system has no such mapping, the C
// library's allocator stands in.
void* mapZeroedBlock(size_t bytes);
// Grows or shrinks a block from mapZeroedBlock, keeping the first
// min(oldBytes, newBytes) bytes; bytes added are zero. The block may move:
// the old address is no longer valid. Where the system can, the pages are
// moved rather than copied.
void* remapBlock(void* block, size_t oldBytes, size_t newBytes);
// Gives a block back; a null block does nothing.
void unmapBlock(void* block, size_t bytes);

// An array of trivially copyable elements in a block of its own (above):
// zero where not yet written, given back whole when destroyed.
template <class T>
class MappedArray {
    static_assert(std::is_trivially_copyable<T>::value, "elements are moved as bytes");

public:
    MappedArray() = default;
    explicit MappedArray(size_t initialCount) { resize(initialCount); }
    ~MappedArray() { unmapBlock(elements, bytes(count)); }
    MappedArray(const MappedArray&) = delete;
    MappedArray& operator=(const MappedArray&) = delete;

    // Keeps the first min(count, size()) elements; those added are zero
    // bytes. Throws std::bad_alloc, leaving the array as it was, when memory
    // runs out. The elements may move.
    void resize(size_t newCount) {
        if (newCount == count) return;
        if (newCount == 0) {
            unmapBlock(elements, bytes(count));
            elements = nullptr;
        } else if (elements == nullptr) {
            elements = static_cast<T*>(mapZeroedBlock(bytes(newCount)));
        } else {
            elements = static_cast<T*>(remapBlock(elements, bytes(count), bytes(newCount)));
        }
        count = newCount;
    }

    void swap(MappedArray& other) {
        std::swap(elements, other.elements);
        std::swap(count, other.count);
    }

    T* data() { return elements; }
    const T* data() const { return elements; }
    size_t size() const { return count; }
    T& operator[](size_t index) { return elements[index]; }
    const T& operator[](size_t index) const { return elements[index]; }

private:
    static size_t bytes(size_t elementCount) { return elementCount * sizeof(T); }

    T* elements = nullptr;
    size_t count = 0;
};

}  // namespace stlmesh

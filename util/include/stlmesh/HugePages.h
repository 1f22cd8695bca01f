#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace stlmesh {

// Asks the system to back the memory [data, data + bytes) with huge pages
// where it can: Linux's transparent huge pages, which a system often grants
// only where asked (madvise mode). Call it before the memory is first
// written: every first touch of a small page costs a trip into the kernel,
// which was measured at about a sixth of the weld's CPU time, and one huge
// page replaces 512 of them. Only the whole huge pages inside the range are
// advised; a hint with no effect on contents, and none where the system has
// no such thing.
void adviseHugePages(void* data, size_t bytes);

// Maps the pages of [data, data + bytes) in at once, on several threads, as
// a first write would, but without writing: the kernel zeroes every fresh
// page it hands out, and on one thread that zeroing was measured as most of
// the serial time of a chunked read. For memory about to be written whole;
// does nothing where the system offers no such call.
void prefaultInParallel(void* data, size_t bytes);

// While it lives, the process takes no huge pages, whatever is advised
// (Linux's switch for the process; nothing elsewhere); then it takes them as
// it did before. For work whose CPU time counts more than its wall time on a
// machine that may take free memory back: a huge page touched first after
// that costs several times its small pages.
class SmallPagesOnly {
public:
    SmallPagesOnly();
    ~SmallPagesOnly();
    SmallPagesOnly(const SmallPagesOnly&) = delete;
    SmallPagesOnly& operator=(const SmallPagesOnly&) = delete;

private:
    int before = -1;
};

// count elements left uninitialised, on huge pages where the system has
// them: for scratch that is written before it is read. Throws
// std::bad_alloc when memory runs out.
template <class T>
std::unique_ptr<T[]> newOnHugePages(size_t count) {
    std::unique_ptr<T[]> array(new T[count]);
    adviseHugePages(array.get(), count * sizeof(T));
    return array;
}

// Reserves count elements for an array whose reservation is all to be
// written: on huge pages where the system has them, faulted in on several
// threads. Throws std::bad_alloc when memory runs out.
template <class T>
void reserveOnHugePages(std::vector<T>& array, size_t count) {
    array.reserve(count);
    adviseHugePages(array.data(), array.capacity() * sizeof(T));
    prefaultInParallel(array.data(), array.capacity() * sizeof(T));
}

// Resizes array to count elements as resize does, for an array whose
// elements are all to be written anew: storage it lacks is fresh, on huge
// pages where the system has them, faulted in on several threads, and the
// old elements are not kept when it grows. Throws std::bad_alloc when memory
// runs out.
template <class T>
void resizeOnHugePages(std::vector<T>& array, size_t count) {
    if (array.capacity() < count) {
        std::vector<T>().swap(array);
        reserveOnHugePages(array, count);
    }
    array.resize(count);
}

}  // namespace stlmesh

#include "FileBytes.h"

#include <cstring>
#include <new>

size_t FileBytes::read(std::FILE* file, size_t maxBytes) {
    release();
    if (maxBytes == 0 || !grow(maxBytes)) return 0;
    byteCount = std::fread(bytes.get(), 1, maxBytes, file);
    return byteCount;
}

// One byte more than expected is asked for, so the end of the file shows in
// the same read; only a file that grew, or whose size was unknown, goes on.
size_t FileBytes::readToEnd(std::FILE* file, size_t expectedBytes) {
    release();
    for (size_t capacity = expectedBytes + 1; grow(capacity); capacity *= 2) {
        byteCount += std::fread(bytes.get() + byteCount, 1, capacity - byteCount, file);
        if (byteCount < capacity) break;
    }
    return byteCount;
}

// Not value-initialised: every byte kept is overwritten by a read.
bool FileBytes::grow(size_t capacity) {
    std::unique_ptr<unsigned char[]> larger(new (std::nothrow) unsigned char[capacity]);
    if (!larger) return false;
    if (byteCount > 0) std::memcpy(larger.get(), bytes.get(), byteCount);
    bytes = std::move(larger);
    byteCapacity = capacity;
    return true;
}

void FileBytes::release() {
    bytes.reset();
    byteCount = 0;
    byteCapacity = 0;
}

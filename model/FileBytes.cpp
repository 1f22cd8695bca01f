#include "FileBytes.h"

#include <new>

size_t FileBytes::read(std::FILE* file, size_t maxBytes) {
    release();
    // Not value-initialised: every byte kept is overwritten by the read.
    bytes.reset(new (std::nothrow) unsigned char[maxBytes > 0 ? maxBytes : 1]);
    if (!bytes) return 0;
    byteCount = maxBytes > 0 ? std::fread(bytes.get(), 1, maxBytes, file) : 0;
    return byteCount;
}

void FileBytes::release() {
    bytes.reset();
    byteCount = 0;
}

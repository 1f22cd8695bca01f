#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

// A block of a file's bytes held in memory, read with a single read call, so
// that parsing never waits on the file one record at a time.
class FileBytes {
public:
    // Reads at most maxBytes from the file's current position. Holds what
    // was read (fewer bytes at the end of the file, none when the memory
    // cannot be had) and returns that count. The caller bounds maxBytes by
    // the file's size, never by a count written inside the file.
    size_t read(std::FILE* file, size_t maxBytes);

    // Reads from the file's current position to its end, in one read when
    // the file holds expectedBytes (its size when it was opened), in growing
    // steps should it hold more. Returns the count held, which is short when
    // memory runs out.
    size_t readToEnd(std::FILE* file, size_t expectedBytes);

    const unsigned char* data() const { return bytes.get(); }
    const char* text() const { return reinterpret_cast<const char*>(bytes.get()); }
    size_t size() const { return byteCount; }

    // Gives the memory back.
    void release();

private:
    bool grow(size_t capacity);

    std::unique_ptr<unsigned char[]> bytes;
    size_t byteCount = 0;
    size_t byteCapacity = 0;
};

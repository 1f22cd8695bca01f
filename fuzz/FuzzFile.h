#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The file a fuzz target hands to the readers, which only read from paths:
// one per process, in memory-backed storage where there is some.
class FuzzFile {
public:
    // Replaces the file's contents with the bytes and returns its path.
    static const std::string& write(const uint8_t* data, size_t size);
};

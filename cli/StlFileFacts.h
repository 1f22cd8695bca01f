#pragma once

#include <cstdint>
#include <string>

// What the file system says about an STL file before it is read: its size
// and its encoding, told apart as the reader does (detectStlEncoding). Paths
// are UTF-8.
struct StlFileFacts {
    bool ascii = false;
    uint64_t sizeBytes = 0;

    const char* encodingName() const { return ascii ? "ascii" : "binary"; }
};

// The facts of the file at path; a file that cannot be opened gives a binary
// file of size 0 (the read then says why it failed).
StlFileFacts stlFileFacts(const std::string& path);

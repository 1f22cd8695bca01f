#pragma once

// Files the writer tests let the model write, and what ended up in them.

#include <fstream>
#include <iterator>
#include <string>

#include "StlFixtures.h"

// A fresh, empty file in the test's temporary directory, for a writer to
// overwrite.
inline std::string outputPath(const std::string& name) {
    return fixtures::writeFile(name, "");
}

inline std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// In the platform's text mode, as the ASCII writer writes.
inline std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

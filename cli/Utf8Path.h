#pragma once

#include <filesystem>
#include <string>

// Paths are UTF-8 on every platform (on Windows the programs' manifest makes
// UTF-8 the code page that fopen uses), but std::filesystem reads a narrow
// string there in the C locale: it must be told. A byte sequence that is not
// UTF-8 names no file: the empty path.
inline std::filesystem::path utf8Path(const std::string& path) {
    try {
        return std::filesystem::u8path(path);
    } catch (const std::exception&) {
        return {};
    }
}

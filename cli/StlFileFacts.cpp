/*
 * Takes the size from the file system, then hands the open file and that size to
 * detectStlEncoding. A path that is no regular file is not opened and keeps the default facts.
 */
#include "StlFileFacts.h"

#include <cstdio>
#include <filesystem>

#include "StlEncoding.h"
#include "Utf8Path.h"

StlFileFacts stlFileFacts(const std::string& path) {
    StlFileFacts facts;
    std::error_code error;
    const std::filesystem::path fsPath = utf8Path(path);
    if (!std::filesystem::is_regular_file(fsPath, error)) return facts;
    const uintmax_t size = std::filesystem::file_size(fsPath, error);
    // On an error file_size returns the largest uintmax_t, which must not pass for a size.
    facts.sizeBytes = error ? 0 : uint64_t(size);
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        facts.ascii = detectStlEncoding(file, facts.sizeBytes) != StlEncoding::binary;
        std::fclose(file);
    }
    return facts;
}

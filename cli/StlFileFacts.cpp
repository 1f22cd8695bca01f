#include "StlFileFacts.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Utf8Path.h"

StlFileFacts stlFileFacts(const std::string& path) {
    StlFileFacts facts;
    std::error_code error;
    const std::filesystem::path fsPath = utf8Path(path);
    if (!std::filesystem::is_regular_file(fsPath, error)) return facts;
    const uintmax_t size = std::filesystem::file_size(fsPath, error);
    facts.sizeBytes = error ? 0 : uint64_t(size);
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char head[5];
        facts.ascii = std::fread(head, 1, sizeof head, file) == sizeof head &&
                      std::memcmp(head, "solid", sizeof head) == 0;
        std::fclose(file);
    }
    return facts;
}

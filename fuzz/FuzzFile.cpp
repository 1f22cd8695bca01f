/*
 * Keeps one file per process and overwrites it with each input. The path is made on first use and
 * contains the process id, so fuzzers running side by side do not share a file.
 */
#include "FuzzFile.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

const std::string& filePath() {
    static const std::string path =
        std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/stl-fuzz-" +
        std::to_string(getpid()) + ".stl";
    return path;
}

void removeFile() {
    std::remove(filePath().c_str());
}

}  // namespace

const std::string& FuzzFile::write(const uint8_t* data, size_t size) {
    // A static initialiser runs once, so repeated writes register the removal a single time.
    static const bool removedAtExit = std::atexit(removeFile) == 0;
    (void)removedAtExit;
    const std::string& path = filePath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
        if (size > 0) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

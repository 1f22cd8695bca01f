#include "InputFile.h"

#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

InputFile::~InputFile() {
    if (file) std::fclose(file);
}

#ifdef _WIN32

// Windows opens no FIFO by a file path; the programs' manifest makes UTF-8
// the code page that fopen uses.
bool InputFile::open(const std::string& path) {
    std::FILE* opened = std::fopen(path.c_str(), "rb");
    if (!opened) return false;
    struct _stat64 status;
    if (_fstat64(_fileno(opened), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
        std::fclose(opened);
        return false;
    }
    file = opened;
    byteCount = uint64_t(status.st_size);
    return true;
}

#else

// O_NONBLOCK only makes the open itself return at once; a regular file is
// then read with ordinary blocking calls, so the flag is cleared again.
bool InputFile::open(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return false;
    struct stat status;
    const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    const int flags = regular ? ::fcntl(descriptor, F_GETFL) : -1;
    std::FILE* opened = flags >= 0 && ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0
                            ? ::fdopen(descriptor, "rb")
                            : nullptr;
    if (!opened) {
        ::close(descriptor);
        return false;
    }
    file = opened;
    byteCount = uint64_t(status.st_size);
    return true;
}

#endif

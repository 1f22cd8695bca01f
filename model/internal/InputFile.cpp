#include "InputFile.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <io.h>

#include <mutex>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace stlmesh {

InputFile::~InputFile() {
    if (file) std::fclose(file);
}

namespace {

// A directory says so; a FIFO or a device has no reason of its own.
std::string notRegularReason(unsigned mode) {
#ifdef _WIN32
    const bool directory = (mode & _S_IFMT) == _S_IFDIR;
#else
    const bool directory = S_ISDIR(mode);
#endif
    return directory ? std::generic_category().message(EISDIR) : "not a regular file";
}

}  // namespace

#ifdef _WIN32

// Windows opens no FIFO by a file path; the programs' manifest makes UTF-8
// the code page that fopen uses.
bool InputFile::open(const std::string& path) {
    std::FILE* opened = std::fopen(path.c_str(), "rb");
    if (!opened) {
        reason = std::generic_category().message(errno);
        return false;
    }
    struct _stat64 status {};
    if (_fstat64(_fileno(opened), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
        reason = notRegularReason(status.st_mode);
        std::fclose(opened);
        return false;
    }
    file = opened;
    byteCount = uint64_t(status.st_size);
    return true;
}

// The C runtime offers no positioned read on a stream: a seek and a read
// under one lock, with the stream's position restored for its reader.
size_t InputFile::readAt(uint64_t offset, void* bytes, size_t count) const {
    static std::mutex positionedReads;
    const std::lock_guard<std::mutex> lock(positionedReads);
    const int64_t before = _ftelli64(file);
    if (before < 0 || _fseeki64(file, int64_t(offset), SEEK_SET) != 0) return 0;
    const size_t got = std::fread(bytes, 1, count, file);
    std::clearerr(file);
    _fseeki64(file, before, SEEK_SET);
    return got;
}

#else

// O_NONBLOCK only makes the open itself return at once; a regular file is
// then read with ordinary blocking calls, so the flag is cleared again.
bool InputFile::open(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        reason = std::generic_category().message(errno);
        return false;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        reason = notRegularReason(status.st_mode);
        ::close(descriptor);
        return false;
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    std::FILE* opened = flags >= 0 && ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0
                            ? ::fdopen(descriptor, "rb")
                            : nullptr;
    if (!opened) {
        reason = std::generic_category().message(errno);
        ::close(descriptor);
        return false;
    }
    file = opened;
    byteCount = uint64_t(status.st_size);
    return true;
}

size_t InputFile::readAt(uint64_t offset, void* bytes, size_t count) const {
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fileno(file), static_cast<char*>(bytes) + done, count - done,
                                    off_t(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += size_t(got);
    }
    return done;
}

#endif

bool InputFile::readWhole(std::string& bytes) const {
    bytes.resize(size_t(byteCount));
    const size_t got = std::fread(&bytes[0], 1, bytes.size(), file);
    bytes.resize(got);
    return got == byteCount || !std::ferror(file);
}

}  // namespace stlmesh

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#include <stlmesh/AtomicFileWriter.h>

#ifdef _WIN32
#include <process.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#endif

namespace stlmesh {

namespace {

// Unique within the process; the process id makes it unique beside others.
std::string temporaryNameFor(const std::string& target) {
    static std::atomic<unsigned> counter{0};
#ifdef _WIN32
    const long long process = _getpid();
#else
    const long long process = ::getpid();
#endif
    return target + ".tmp-" + std::to_string(process) + "-" + std::to_string(counter++);
}

#ifdef _WIN32

std::filesystem::path filesystemPath(const std::string& path) {
    try {
        return std::filesystem::u8path(path);
    } catch (const std::exception&) {
        return {};
    }
}

bool isPresentButNotRegular(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status =
        std::filesystem::status(filesystemPath(path), error);
    return std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

std::FILE* openInPlace(const std::string& path, AtomicFileWriter::Mode mode) {
    return std::fopen(path.c_str(), mode == AtomicFileWriter::Mode::text ? "w" : "wb");
}

std::FILE* createTemporary(const std::string& path, const std::string& target,
                           AtomicFileWriter::Mode mode) {
    (void)target;
    std::error_code error;
    if (std::filesystem::exists(filesystemPath(path), error)) return nullptr;
    return std::fopen(path.c_str(), mode == AtomicFileWriter::Mode::text ? "w" : "wb");
}

bool replaceTarget(const std::string& temporary, const std::string& target) {
    std::error_code error;
    std::filesystem::rename(filesystemPath(temporary), filesystemPath(target), error);
    return !error;
}

void removeFile(const std::string& path) {
    std::error_code error;
    std::filesystem::remove(filesystemPath(path), error);
}

#else

bool isPresentButNotRegular(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

// O_NONBLOCK makes the open of a FIFO without a reader fail at once (ENXIO)
// instead of waiting; the stream then blocks as usual while it is read.
std::FILE* openInPlace(const std::string& path, AtomicFileWriter::Mode) {
    const int descriptor =
        ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    const int flags = ::fcntl(descriptor, F_GETFL);
    std::FILE* stream = flags >= 0 && ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0
                            ? ::fdopen(descriptor, "wb")
                            : nullptr;
    if (!stream) ::close(descriptor);
    return stream;
}

// Created exclusively with the default permissions (as the umask makes them
// for a new file); a replaced file's own bits are copied over.
std::FILE* createTemporary(const std::string& path, const std::string& target,
                           AtomicFileWriter::Mode) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) return nullptr;
    struct stat status;
    if (::stat(target.c_str(), &status) == 0) ::fchmod(descriptor, status.st_mode & 07777);
    std::FILE* stream = ::fdopen(descriptor, "wb");
    if (!stream) {
        ::close(descriptor);
        ::unlink(path.c_str());
    }
    return stream;
}

bool replaceTarget(const std::string& temporary, const std::string& target) {
    return ::rename(temporary.c_str(), target.c_str()) == 0;
}

void removeFile(const std::string& path) {
    ::unlink(path.c_str());
}

#endif

// A link is replaced at the file it names, so the link itself survives.
std::string resolvedTarget(const std::string& path) {
#ifndef _WIN32
    struct stat status;
    char resolved[PATH_MAX];
    if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode) &&
        ::realpath(path.c_str(), resolved)) {
        return resolved;
    }
#endif
    return path;
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() {
    abandon();
}

bool AtomicFileWriter::open(const std::string& path, Mode mode) {
    abandon();
    failed = false;
    targetPath = resolvedTarget(path);
    if (isPresentButNotRegular(targetPath)) {
        file = openInPlace(targetPath, mode);
        return file != nullptr;
    }
    temporaryPath = temporaryNameFor(targetPath);
    file = createTemporary(temporaryPath, targetPath, mode);
    if (!file) temporaryPath.clear();
    return file != nullptr;
}

bool AtomicFileWriter::write(const void* data, size_t size) {
    if (failed || !file) return false;
    failed = std::fwrite(data, 1, size, file) != size;
    return !failed;
}

// A full disk often shows only when the buffered bytes reach the file, at
// the flush or the close: both are checked.
bool AtomicFileWriter::commit() {
    if (!file) return false;
    const bool flushed = !failed && std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    bool committed = flushed && closed;
    if (!temporaryPath.empty()) {
        committed = committed && replaceTarget(temporaryPath, targetPath);
        if (!committed) removeFile(temporaryPath);
        temporaryPath.clear();
    }
    return committed;
}

void AtomicFileWriter::abandon() {
    if (file) std::fclose(file);
    file = nullptr;
    if (!temporaryPath.empty()) removeFile(temporaryPath);
    temporaryPath.clear();
}

}  // namespace stlmesh

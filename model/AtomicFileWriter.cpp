#include <cerrno>
#include <random>
#include <string>
#include <system_error>

#include <stlmesh/AtomicFileWriter.h>

#include "TemporaryFileRegistry.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#endif

namespace stlmesh {

namespace {

// Short, whatever the target's name, so a name at the file system's length
// limit still has a temporary file beside it; 60 random bits, so nobody can
// guess it ahead (and O_EXCL refuses a name that is already taken).
std::string randomTemporaryName() {
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz012345";
    std::random_device source;
    unsigned long long bits = (static_cast<unsigned long long>(source()) << 32) ^ source();
    std::string name = ".tmp-";
    for (int i = 0; i < 12; ++i, bits >>= 5) name += alphabet[bits & 31u];
    return name;
}

std::string reasonText(int errorNumber) {
    return std::generic_category().message(errorNumber);
}

// "dir/name" gives "dir" and "name"; "name" gives "." and "name"; "/name"
// gives "/" and "name".
void splitPath(const std::string& path, std::string& folder, std::string& name) {
    const size_t separator = path.find_last_of(
#ifdef _WIN32
        "/\\"
#else
        "/"
#endif
    );
    if (separator == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = separator == 0 ? path.substr(0, 1) : path.substr(0, separator);
        name = path.substr(separator + 1);
    }
}

// Enough attempts that only a folder where no file can be made fails.
const int kTemporaryNameAttempts = 100;

}  // namespace

AtomicFileWriter::~AtomicFileWriter() {
    abandon();
}

// Drops any write under way and forgets the last failure.
void AtomicFileWriter::startOver(Existing existing) {
    abandon();
    failed = false;
    reason.clear();
    existingFile = existing;
}

void AtomicFileWriter::fail(const char* step, int errorNumber) {
    if (failed) return;
    failed = true;
    failedStep = step;
    reason = reasonText(errorNumber);
}

std::string AtomicFileWriter::errorText() const {
    return std::string(failedStep) + ": " + reason;
}

bool AtomicFileWriter::write(const void* data, size_t size) {
    if (failed || !file) return false;
    if (std::fwrite(data, 1, size, file) != size) fail("cannot write", errno);
    return !failed;
}

#ifdef _WIN32

namespace {

int windowsErrorNumber() {
    switch (GetLastError()) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_ACCESS_DENIED:
            return EACCES;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_FILE_NOT_FOUND:
            return ENOENT;
        case ERROR_DISK_FULL:
            return ENOSPC;
        default:
            return EIO;
    }
}

bool isPresentButNotRegular(const std::string& path) {
    struct _stat64 status;
    return _stat64(path.c_str(), &status) == 0 && (status.st_mode & _S_IFMT) != _S_IFREG;
}

}  // namespace

// Windows has no descriptors of folders: the temporary file is named by its
// path, and renamed by MoveFileEx, which replaces a file only when asked.
bool AtomicFileWriter::open(const std::string& path, Mode mode, Existing existing) {
    startOver(existing);
    targetPath = path;
    splitPath(targetPath, folderPath, targetName);
    const char* openMode = mode == Mode::text ? "w" : "wb";
    if (existing == Existing::replace && isPresentButNotRegular(targetPath)) {
        inPlace = true;
        file = std::fopen(targetPath.c_str(), openMode);
        if (!file) fail("cannot open for writing", errno);
        return file != nullptr;
    }
    return openTemporary(mode);
}

// Binary in both modes: an STL text has the same "\n" line ends on every
// platform, as its readers everywhere expect.
bool AtomicFileWriter::openTemporary(Mode) {
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const std::string name = randomTemporaryName();
        const int descriptor =
            _open((folderPath + "/" + name).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                  _S_IREAD | _S_IWRITE);
        if (descriptor < 0 && errno == EEXIST) continue;
        if (descriptor < 0) break;
        file = _fdopen(descriptor, "wb");
        if (!file) {
            _close(descriptor);
            _unlink((folderPath + "/" + name).c_str());
            break;
        }
        temporaryName = name;
        return true;
    }
    fail("cannot open for writing", errno);
    return false;
}

void AtomicFileWriter::publishNamedFile() {
    const std::string temporary = folderPath + "/" + temporaryName;
    const DWORD flags = existingFile == Existing::replace ? MOVEFILE_REPLACE_EXISTING : 0;
    if (MoveFileExA(temporary.c_str(), targetPath.c_str(), flags)) return;
    fail(existingFile == Existing::keep ? "cannot create" : "cannot replace the file",
         windowsErrorNumber());
    _unlink(temporary.c_str());
}

bool AtomicFileWriter::commit() {
    if (!file) return false;
    if (!failed && std::fflush(file) != 0) fail("cannot write", errno);
    if (std::fclose(file) != 0) fail("cannot write", errno);
    file = nullptr;
    if (!inPlace) {
        if (failed) {
            _unlink((folderPath + "/" + temporaryName).c_str());
        } else {
            publishNamedFile();
        }
        temporaryName.clear();
    }
    return !failed;
}

void AtomicFileWriter::abandon() {
    if (file) std::fclose(file);
    file = nullptr;
    if (!temporaryName.empty()) _unlink((folderPath + "/" + temporaryName).c_str());
    temporaryName.clear();
    inPlace = false;
}

#else

namespace {

// The file a chain of symbolic links ends at; a link's relative target is
// taken from the link's own folder. A dangling link gives the name it points
// to, so the write creates that file and the link stays.
bool followLinks(const std::string& path, std::string& target, int& errorNumber) {
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status;
        if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
        char link[PATH_MAX];
        const ssize_t length = ::readlink(target.c_str(), link, sizeof link - 1);
        if (length < 0) {
            errorNumber = errno;
            return false;
        }
        const std::string linked(link, size_t(length));
        const size_t separator = target.find_last_of('/');
        target = (!linked.empty() && linked[0] == '/') || separator == std::string::npos
                     ? linked
                     : target.substr(0, separator + 1) + linked;
    }
    errorNumber = ELOOP;
    return false;
}

#ifdef O_PATH
const int kFolderOpenFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
const int kFolderOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// O_NONBLOCK makes the open of a FIFO without a reader fail at once (ENXIO)
// instead of waiting; the stream then blocks as usual while it is written.
int openInPlace(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return -1;
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(descriptor);
        errno = error;
        return -1;
    }
    return descriptor;
}

// O_TMPFILE makes a file without a name, so an interrupted write leaves
// nothing; linkat names it through /proc (or, for a privileged process,
// directly by its descriptor).
bool linkUnnamed(int descriptor, int folder, const std::string& name) {
#ifdef O_TMPFILE
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == EEXIST) return false;
    return ::linkat(descriptor, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
#else
    (void)descriptor;
    (void)folder;
    (void)name;
    errno = ENOTSUP;
    return false;
#endif
}

// Whether an unnamed file could be named once written: through /proc, or
// by a privileged process directly. Without either the temporary file gets
// a name from the start.
bool unnamedFilesCanBeLinked() {
    static const bool linkable = ::access("/proc/self/fd", F_OK) == 0 || ::geteuid() == 0;
    return linkable;
}

}  // namespace

bool AtomicFileWriter::open(const std::string& path, Mode mode, Existing existing) {
    startOver(existing);
    int errorNumber = 0;
    if (existing == Existing::keep) {
        targetPath = path;
    } else if (!followLinks(path, targetPath, errorNumber)) {
        fail("cannot open for writing", errorNumber);
        return false;
    }
    struct stat status;
    targetExisted = existing == Existing::replace && ::stat(targetPath.c_str(), &status) == 0;
    if (targetExisted && !S_ISREG(status.st_mode)) {
        // A device or FIFO swapped for a regular file since the check is
        // written the safe way after all.
        const int descriptor = openInPlace(targetPath);
        if (descriptor < 0) {
            fail("cannot open for writing", errno);
            return false;
        }
        struct stat opened;
        if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            file = ::fdopen(descriptor, "wb");
            if (!file) {
                fail("cannot open for writing", errno);
                ::close(descriptor);
                return false;
            }
            inPlace = true;
            return true;
        }
        ::close(descriptor);
        targetExisted = ::stat(targetPath.c_str(), &status) == 0;
    }
    if (targetExisted) {
        targetMode = unsigned(status.st_mode & 07777);
        targetOwner = status.st_uid;
        targetGroup = status.st_gid;
    }
    splitPath(targetPath, folderPath, targetName);
    if (targetName.empty()) {
        fail("cannot open for writing", EISDIR);
        return false;
    }
    folder = ::open(folderPath.c_str(), kFolderOpenFlags);
    if (folder < 0) {
        fail("cannot open for writing", errno);
        return false;
    }
    return openTemporary(mode);
}

// Made readable by the owner alone while it is written when it replaces a
// file, whose own bits it takes at the commit; a new file gets the default
// bits (0666 less the umask) at once.
bool AtomicFileWriter::openTemporary(Mode) {
    const mode_t bits = targetExisted ? 0600 : 0666;
    int descriptor = -1;
#ifdef O_TMPFILE
    if (unnamedFilesCanBeLinked())
        descriptor = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, bits);
#endif
    for (int attempt = 0; descriptor < 0 && attempt < kTemporaryNameAttempts; ++attempt) {
        const std::string name = randomTemporaryName();
        const int slot = temporaryFiles::hold(folder, name.c_str());
        descriptor = ::openat(folder, name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, bits);
        const int error = errno;
        if (descriptor >= 0) {
            temporaryName = name;
            temporarySlot = slot;
            break;
        }
        temporaryFiles::release(slot);
        if (error != EEXIST) {
            fail("cannot open for writing", error);
            return false;
        }
    }
    if (descriptor < 0) {
        fail("cannot open for writing", EEXIST);
        return false;
    }
    file = ::fdopen(descriptor, "wb");
    if (!file) {
        fail("cannot open for writing", errno);
        ::close(descriptor);
        removeTemporary();
    }
    return file != nullptr;
}

void AtomicFileWriter::removeTemporary() {
    if (!temporaryName.empty()) ::unlinkat(folder, temporaryName.c_str(), 0);
    temporaryFiles::release(temporarySlot);
    temporarySlot = -1;
    temporaryName.clear();
}

// The owner and group first: a change of owner clears the set-ID bits, which
// the mode then sets again only when both were kept.
void AtomicFileWriter::takeTargetAttributes() {
    const int descriptor = ::fileno(file);
    struct stat status;
    if (::fstat(descriptor, &status) != 0) return;
    bool kept = true;
    if (status.st_uid != uid_t(targetOwner) || status.st_gid != gid_t(targetGroup)) {
        if (::fchown(descriptor, uid_t(targetOwner), gid_t(targetGroup)) != 0) {
            kept = ::fchown(descriptor, uid_t(-1), gid_t(targetGroup)) == 0 &&
                   status.st_uid == uid_t(targetOwner);
        }
    }
    const mode_t bits = kept ? mode_t(targetMode) : mode_t(targetMode & ~(S_ISUID | S_ISGID));
    ::fchmod(descriptor, bits);
}

// An unnamed file that is to keep an existing target takes the target's
// name at once (linkat fails on a taken name); one that is to replace gets a
// temporary name first, since only rename replaces in one step. Either way
// it must still be open: it can only be linked by its descriptor.
// Returns true when the file took the target's name.
bool AtomicFileWriter::nameUnnamedFile() {
    const int descriptor = ::fileno(file);
    if (existingFile == Existing::keep) {
        if (linkUnnamed(descriptor, folder, targetName)) return true;
        fail("cannot create", errno);
        return false;
    }
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const std::string name = randomTemporaryName();
        const int slot = temporaryFiles::hold(folder, name.c_str());
        if (linkUnnamed(descriptor, folder, name)) {
            temporaryName = name;
            temporarySlot = slot;
            return false;
        }
        const int error = errno;
        temporaryFiles::release(slot);
        if (error != EEXIST) {
            fail("cannot replace the file", error);
            return false;
        }
    }
    fail("cannot replace the file", EEXIST);
    return false;
}

// Keeping an existing target, the file is linked to its name (which fails
// when the name is taken) and its temporary name removed.
void AtomicFileWriter::publishNamedFile() {
    const bool keep = existingFile == Existing::keep;
    const bool published =
        keep ? ::linkat(folder, temporaryName.c_str(), folder, targetName.c_str(), 0) == 0
             : ::renameat(folder, temporaryName.c_str(), folder, targetName.c_str()) == 0;
    if (!published) {
        fail(keep ? "cannot create" : "cannot replace the file", errno);
    } else if (!keep) {
        temporaryName.clear();  // it is the target now
    }
}

// A full disk often shows only when the buffered bytes reach the file, at
// the flush or the close: both are checked before the file takes the
// target's name. An unnamed file is named while still open.
bool AtomicFileWriter::commit() {
    if (!file) return false;
    if (!failed && std::fflush(file) != 0) fail("cannot write", errno);
    if (!inPlace && !failed && targetExisted) takeTargetAttributes();
    bool named = inPlace;
    if (!named && !failed && temporaryName.empty()) named = nameUnnamedFile();
    if (std::fclose(file) != 0) fail("cannot write", errno);
    file = nullptr;
    if (!named && !failed) publishNamedFile();
    removeTemporary();
    closeFolder();
    inPlace = false;
    return !failed;
}

void AtomicFileWriter::closeFolder() {
    if (folder >= 0) ::close(folder);
    folder = -1;
}

void AtomicFileWriter::abandon() {
    if (file) std::fclose(file);
    file = nullptr;
    removeTemporary();
    closeFolder();
    inPlace = false;
}

#endif

}  // namespace stlmesh

#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace stlmesh {

// Writes a file so that a failure never destroys what the path held, as
// editors and package managers do. Every file the programs make goes
// through it: meshes, pictures, screenshots.
//
// A regular file, or a name that holds nothing yet, is written to a
// temporary file in the same folder, which takes the name only once it was
// written in full without error. On Linux the temporary file has no name
// while it is written (O_TMPFILE), so even a killed process leaves nothing
// behind; elsewhere it has a short random name (so a target name at the
// length limit still works) made with O_EXCL and O_NOFOLLOW, so nobody can
// plant a link at it, and SIGINT, SIGTERM or SIGHUP remove it before the
// process ends as the signal says. A failed or abandoned write leaves the
// target untouched and nothing beside it.
//
// A replaced file keeps its permission bits, and its owner and group where
// the process may set them; where it may not, the set-user-ID and
// set-group-ID bits are dropped. A symbolic link is followed, also a
// dangling one: the file it names is written and the link stays a link.
//
// A target that is not a regular file (a FIFO, a terminal, a device such as
// /dev/stdout) is written in place, never replaced. Opening it never waits:
// a FIFO that no process reads from fails to open rather than blocking.
//
// Paths are UTF-8 on every platform. Not copyable; one write per object.
class AtomicFileWriter {
public:
    enum class Mode { text, binary };
    // What a write does to a file that already has the name: replace it, or
    // keep it and fail ("File exists"). Keeping is decided when the finished
    // file takes its name, in one step, so no other program can slip in
    // between a check and the write; the name is then never followed.
    enum class Existing { replace, keep };

    AtomicFileWriter() = default;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    // Abandons a write that was not committed.
    ~AtomicFileWriter();

    // Returns false when neither the target nor a temporary file beside it
    // can be opened for writing.
    bool open(const std::string& path, Mode mode, Existing existing = Existing::replace);

    // Appends bytes; false once any write has failed (later calls write
    // nothing).
    bool write(const void* data, size_t size);

    // Closes the file and, for a temporary file, gives it the target's name.
    // Returns false when any write, the close or the renaming failed; the
    // temporary file is then removed.
    bool commit();

    // After a failure: the system's reason, such as "Permission denied" or
    // "No space left on device"; empty before any failure.
    const std::string& errorReason() const { return reason; }
    // After a failure: a line for people, without the path: the step that
    // failed and the reason, such as "cannot write: No space left on device".
    std::string errorText() const;

private:
    void startOver(Existing existing);
    void abandon();
    void fail(const char* step, int errorNumber);
    bool openTemporary(Mode mode);
    void takeTargetAttributes();
    bool nameUnnamedFile();
    void publishNamedFile();
    void removeTemporary();
    void closeFolder();

    std::FILE* file = nullptr;
    std::string targetPath;  // the file written: links followed
    std::string folderPath;
    std::string targetName;     // within folderPath
    std::string temporaryName;  // within folderPath; empty while unnamed or in place
    int temporarySlot = -1;     // its place among the files removed on a signal
    bool inPlace = false;
    Existing existingFile = Existing::replace;
    int folder = -1;  // an open descriptor of folderPath (POSIX)
    bool targetExisted = false;
    unsigned targetMode = 0;
    long long targetOwner = -1;
    long long targetGroup = -1;
    bool failed = false;
    const char* failedStep = "";
    std::string reason;
};

}  // namespace stlmesh

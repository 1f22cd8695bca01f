#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace stlmesh {

// Writes a file so that a failure never destroys what the path held, as
// editors and package managers do: when the target is a regular file, or
// does not exist yet, the bytes go to a temporary file in the same folder,
// which replaces the target (by rename) only once it was written and closed
// without error. A failed or abandoned write removes the temporary file and
// leaves the target untouched. A replaced file keeps its permission bits; a
// link is followed and the file it names is replaced.
//
// A target that is not a regular file (a pipe, a terminal, /dev/stdout) is
// written in place, as a stream. Opening it never waits: a FIFO that no
// process reads from fails to open rather than blocking.
//
// Paths are UTF-8 on every platform. Not copyable; one write per object.
class AtomicFileWriter {
public:
    enum class Mode { text, binary };

    AtomicFileWriter() = default;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    // Abandons a write that was not committed.
    ~AtomicFileWriter();

    // Returns false when neither the target nor a temporary file beside it
    // can be opened for writing.
    bool open(const std::string& path, Mode mode);

    // Appends bytes; false once any write has failed (later calls write
    // nothing).
    bool write(const void* data, size_t size);

    // Closes the file and, for a temporary file, renames it over the target.
    // Returns false when any write, the close or the rename failed; the
    // temporary file is then removed.
    bool commit();

private:
    void abandon();

    std::FILE* file = nullptr;
    std::string targetPath;
    std::string temporaryPath;  // empty when writing in place
    bool failed = false;
};

}  // namespace stlmesh

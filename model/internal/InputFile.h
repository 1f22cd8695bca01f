#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace stlmesh {

// A regular file opened once for reading, in binary mode. The type is checked
// on the opened file itself, never on the path before opening: a path swapped
// for a FIFO in between would otherwise block the open for ever. The open
// never waits (a FIFO without a writer, a device), and anything but a regular
// file is refused: a directory holds no bytes, a pipe or device can deliver
// bytes without end.
class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // The path is UTF-8 on every platform. Returns false when it does not
    // open or names no regular file; errorReason() then says why.
    bool open(const std::string& path);

    // The system's reason for a failed open ("No such file or directory",
    // "Is a directory"), or "not a regular file" for a FIFO or a device.
    const std::string& errorReason() const { return reason; }

    // Valid while this object lives; positioned at the start after open.
    std::FILE* stream() const { return file; }
    // The size of the opened file in bytes.
    uint64_t size() const { return byteCount; }

    // Reads up to `count` bytes at `offset` straight from the file, past the
    // stream's buffer and without moving the stream: a far record costs one
    // small read, not a buffer's worth. Safe to call from several threads at
    // once. Returns the bytes read, fewer at the end of the file or on an
    // error.
    size_t readAt(uint64_t offset, void* bytes, size_t count) const;

    // Reads the file whole into bytes, from the stream's position at the
    // start; false when a read fails. Its size is the opened file's, never a
    // count the file claims.
    bool readWhole(std::string& bytes) const;

private:
    std::FILE* file = nullptr;
    uint64_t byteCount = 0;
    std::string reason;
};

}  // namespace stlmesh

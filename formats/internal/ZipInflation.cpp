/*
 * Adds up the inflated sizes that a zip archive's central directory states. The end record is
 * found from the back of the file and leads to the directory, whose entries are then walked one by
 * one. Offsets and lengths come from the file itself, so they are compared with the archive's
 * bounds before anything is read through them.
 */
#include "ZipInflation.h"

namespace stlmesh {

namespace {

constexpr size_t kEndRecordBytes = 22;
constexpr size_t kEntryHeaderBytes = 46;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEntrySignature = 0x02014b50;
constexpr uint16_t kZip64ExtraTag = 0x0001;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr size_t kZip64LocatorBytes = 20;
constexpr size_t kZip64EndBytes = 56;

// Does no bounds check: the caller makes sure that count bytes exist from at on. The bytes 50 4b
// 05 06 give 0x06054b50, the end signature.
uint64_t littleEndian(std::string_view bytes, size_t at, int count) {
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    return value;
}

// The end record is the last thing in the file, before a comment of at most
// 65535 bytes: searched from the end.
bool findEndRecord(std::string_view archive, size_t& at) {
    if (archive.size() < kEndRecordBytes) return false;
    const size_t lowest =
        archive.size() > kEndRecordBytes + 65535 ? archive.size() - kEndRecordBytes - 65535 : 0;
    // Starts one too high because the condition decrements before the body runs. This way lowest
    // itself is tried, and the unsigned counter can stop at 0: an archive of 22 bytes gets exactly
    // one try, at 0.
    for (size_t candidate = archive.size() - kEndRecordBytes + 1; candidate-- > lowest;) {
        if (littleEndian(archive, candidate, 4) == kEndSignature) {
            at = candidate;
            return true;
        }
    }
    return false;
}

// An entry's inflated size: its 32-bit field, or the zip64 extra field's
// first value when that field is 0xFFFFFFFF.
bool entryInflatedBytes(std::string_view archive, size_t entry, uint64_t& bytes) {
    bytes = littleEndian(archive, entry + 24, 4);
    if (bytes != 0xFFFFFFFFu) return true;
    const size_t nameBytes = littleEndian(archive, entry + 28, 2);
    const size_t extraBytes = littleEndian(archive, entry + 30, 2);
    size_t field = entry + kEntryHeaderBytes + nameBytes;
    const size_t extraEnd = field + extraBytes;
    while (field + 4 <= extraEnd) {
        const uint64_t tag = littleEndian(archive, field, 2);
        const size_t fieldBytes = littleEndian(archive, field + 2, 2);
        // The value needs 12 bytes from the start of the field: 2 of tag, 2 of length and 8 of
        // size. Both the field's stated length and the end of the extra area must leave room for
        // it.
        if (tag == kZip64ExtraTag && fieldBytes >= 8 && field + 12 <= extraEnd) {
            bytes = littleEndian(archive, field + 4, 8);
            return true;
        }
        field += 4 + fieldBytes;
    }
    return false;
}

struct Directory {
    uint64_t entries = 0;
    uint64_t bytes = 0;
    uint64_t start = 0;
};

// The directory as the end record gives it, or, where that says its fields
// overflowed, as the zip64 end record (found through its locator just before
// the end record) gives it.
bool readDirectory(std::string_view archive, size_t end, Directory& directory) {
    directory.entries = littleEndian(archive, end + 10, 2);
    directory.bytes = littleEndian(archive, end + 12, 4);
    directory.start = littleEndian(archive, end + 16, 4);
    // One field at its maximum is enough to take all three values from the zip64 record.
    const bool overflowed = directory.entries == 0xFFFF || directory.bytes == 0xFFFFFFFFu ||
                            directory.start == 0xFFFFFFFFu;
    if (!overflowed) return true;
    if (end < kZip64LocatorBytes ||
        littleEndian(archive, end - kZip64LocatorBytes, 4) != kZip64LocatorSignature)
        return false;
    const uint64_t record = littleEndian(archive, end - kZip64LocatorBytes + 8, 8);
    // Testing record against the size first keeps the subtraction from wrapping below zero.
    if (record > archive.size() || archive.size() - record < kZip64EndBytes ||
        littleEndian(archive, size_t(record), 4) != kZip64EndSignature)
        return false;
    directory.entries = littleEndian(archive, size_t(record) + 32, 8);
    directory.bytes = littleEndian(archive, size_t(record) + 40, 8);
    directory.start = littleEndian(archive, size_t(record) + 48, 8);
    return true;
}

}  // namespace

bool zipInflatedBytes(std::string_view archive, uint64_t& inflatedBytes, std::string& problem) {
    size_t end = 0;
    if (!findEndRecord(archive, end)) {
        problem = "not a zip archive (no end of central directory)";
        return false;
    }
    Directory directory;
    if (!readDirectory(archive, end, directory)) {
        problem = "the zip64 end record is missing or cut short";
        return false;
    }
    // Written as a subtraction because start + bytes could overflow with 64-bit values from a
    // zip64 record; the first test keeps end - start from wrapping.
    if (directory.start > end || directory.bytes > end - directory.start) {
        problem = "the zip directory lies outside the file";
        return false;
    }
    inflatedBytes = 0;
    size_t entry = size_t(directory.start);
    // The entry count is only a claim, but each round needs 46 more bytes before the end record,
    // so a huge count fails once the bytes run out.
    for (uint64_t n = 0; n < directory.entries; ++n) {
        if (entry + kEntryHeaderBytes > end || littleEndian(archive, entry, 4) != kEntrySignature) {
            problem = "zip directory entry " + std::to_string(n) + " is cut short";
            return false;
        }
        const size_t variableBytes = littleEndian(archive, entry + 28, 2) +
                                     littleEndian(archive, entry + 30, 2) +
                                     littleEndian(archive, entry + 32, 2);
        // Must come before entryInflatedBytes, which reads the extra field and relies on it lying
        // within the archive.
        if (entry + kEntryHeaderBytes + variableBytes > end) {
            problem = "zip directory entry " + std::to_string(n) + " is cut short";
            return false;
        }
        uint64_t bytes = 0;
        if (!entryInflatedBytes(archive, entry, bytes)) {
            problem = "zip directory entry " + std::to_string(n) + " has no zip64 size";
            return false;
        }
        inflatedBytes += bytes;
        // An unsigned sum that wrapped is smaller than the number just added. It is held at the
        // maximum, so an overflow cannot pass for a small total.
        if (inflatedBytes < bytes) inflatedBytes = UINT64_MAX;
        entry += kEntryHeaderBytes + variableBytes;
    }
    return true;
}

}  // namespace stlmesh
